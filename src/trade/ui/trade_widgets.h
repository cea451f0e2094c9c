#pragma once

#include "core/book_icons.h"

#include <QColor>
#include <QFrame>
#include <QModelIndex>
#include <QString>
#include <optional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

// Taps, right clicks and press-and-hold on the rows of a list view: a tap reports `tapped`, a right
// click or a press held for holdMs reports `menuRequested` at the pointer (the release after a hold
// is not a tap).
class RowGestures : public QObject
{
    Q_OBJECT

public:
    static constexpr int holdMs = 500;

    explicit RowGestures(QAbstractItemView *view);

signals:
    void tapped(const QModelIndex &index);
    void menuRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    QTimer *m_hold;
    QPersistentModelIndex m_pressed;
    QPoint m_pressGlobal;
    bool m_held = false;
};

// The picture preview of the product and party forms: it follows an address field once typing has
// paused, fetches through the remote image loader (http and https only, size and time limits),
// and shows the picture cropped to fill, a broken-picture icon when it cannot be loaded.
class ImagePreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int delayMs = 600;

    ImagePreview(QLineEdit *field, const QColor &accent, QWidget *parent = nullptr);
    ~ImagePreview() override;

    void setAccent(const QColor &accent);
    // The address the preview shows (after the typing pause).
    QString address() const { return m_address; }
    // Takes the field's text now, without the pause.
    void follow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_field;
    QColor m_accent;
    QTimer *m_delay;
    QString m_address;
};

// A label that shows its text as it is, never as rich text.
QLabel *plainLabel(const QString &text = {});
// A label above a form field, in the forms' weight.
QLabel *fieldLabel(const QString &text);
// The size in pixels (0 keeps the inherited one) and the weight (0 keeps it) of a widget's text.
void setTextFont(QWidget *widget, int pixelSize, int weight = 0);
// A field of the shop's forms (QLineEdit, QPlainTextEdit, QComboBox), framed in `focus` while typed in.
void setFieldLook(QWidget *field, const QColor &focus);
// A round icon button without fill, washed with `hover` under the mouse.
void setIconLook(QWidget *button, const QColor &hover);
// An optional field's value: none for an empty text.
std::optional<QString> noneWhenEmpty(const QString &text);
// The red message under a field that failed its check; hidden while empty.
QLabel *fieldError();
void showFieldError(QLabel *error, const QString &message);

class EmptyState;
class QPushButton;

// The shared empty state with one of the trade shapes as its icon, grey unless `color` is given.
EmptyState *tradeEmptyState(BookIcon icon, const QString &title, const QString &hint = {},
                            const QColor &color = {});
// The brand "Add" text button at the right of a list's title bar.
QPushButton *titleBarAddButton();
// A text button with an add icon under an empty state's texts ("Add Product").
QPushButton *addEmptyStateButton(EmptyState *empty, const QString &text, const QColor &color);
