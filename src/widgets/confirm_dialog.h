#pragma once

#include "core/ports.h"
#include "widgets/overlay_dialog.h"

class QBoxLayout;
class QLabel;
class QPushButton;

// The shared confirmation dialog: an optional round icon badge, the bold title, the message, and
// two pill buttons of equal width (cancel outlined, confirm filled with the request's colour),
// stacked with the confirming one on top when either answer is too long for half the card. Enter
// gives the confirming answer unless the request cancels by default.
class ConfirmDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit ConfirmDialog(const ConfirmRequest &request, QWidget *parent = nullptr);

    // true: confirm; false: cancel; nullopt: dismissed.
    std::optional<bool> answer() const { return m_answer; }
    // Opens the dialog and waits for its answer.
    std::optional<bool> ask();

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    // The icon badge, or nullptr for a dialog without icon.
    QLabel *iconBadge() const { return m_badge; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<bool> m_answer;
    QBoxLayout *m_buttons = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

// The resource path of an icon given by name ("delete" is ":/icons/delete.svg") or by path.
QString shippedIconPath(const QString &icon);
// Renders an icon that ships with the application, given by name or resource path, at `size`,
// tinted with `color`; a null pixmap when no such icon ships.
QPixmap tintedIcon(const QString &icon, const QColor &color, int size);
