#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class BusySpinner;
class QLabel;
class QVBoxLayout;
class TextHolder;

// Pieces shared by the sign-in, registration and code screens.
namespace AccountForm {

// The icons of these screens, drawn in `color`.
enum class Glyph
{
    Mail,
    Phone,
    Eye,
    EyeOff,
    Message,
    Person,
    Lock,
    Check,
    Copy
};
QIcon icon(Glyph glyph, const QColor &color, int size = 24);
QColor mutedColor(const QWidget *widget);

// A scrolling page whose content column is at most `maxWidth` wide and centred; widgets are added
// to the returned layout.
QVBoxLayout *centredColumn(QWidget *page, QVBoxLayout *pageLayout, int maxWidth = 420,
                           bool centreVertically = false);

// Keeps `edit` and `holder` in step both ways.
void bind(QLineEdit *edit, TextHolder *holder);

// A caption above a field.
QWidget *captioned(const QString &caption, QWidget *field);

QLabel *heading(const QString &text, int pixelSize, bool bold);
QLabel *muted(const QString &text, int pixelSize = 14);

} // namespace AccountForm

// A full-width filled button that, while its operation runs, is disabled and shows a small spinner
// instead of its text.
class LoadingButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LoadingButton(const QString &text, QWidget *parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // The label shown while not loading.
    void setLabel(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    BusySpinner *m_spinner;
    bool m_loading = false;
};

// A password field with an eye button at its end: an open eye while the text shows, a crossed eye
// while it is hidden. The button reports a press; the owner decides the visibility.
class PasswordField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PasswordField(QWidget *parent = nullptr);
    void setPasswordVisible(bool visible);
    QAction *eyeAction() const { return m_eye; }

signals:
    void toggleRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcon();
    QAction *m_eye;
    bool m_visible = false;
};
