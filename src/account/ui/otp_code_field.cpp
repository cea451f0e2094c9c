/*
 * Draws and edits a fixed-length one-time code kept in an outside TextHolder. Keys, input-method
 * commits and pastes go through insert, which strips blanks and non-printable characters and
 * appends only as many as still fit; Backspace drops the last one. Every change, from here or from
 * other users of the holder, repaints and, once the text is full, emits completed and drops the
 * focus. A zero-delay timer asks the SMS source for a code after construction, and the destructor
 * disposes of the source.
 */
#include "account/ui/otp_code_field.h"

#include "account/text_holder.h"
#include "core/app_colors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int cellSize = 50;
constexpr int cellGap = 10;

} // namespace

OtpCodeField::OtpCodeField(TextHolder *text, SmsRetrieverImpl *smsRetriever, QWidget *parent)
    : QWidget(parent), m_text(text), m_smsRetriever(smsRetriever)
{
    setObjectName(QStringLiteral("otpCodeField"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("One-time code"));
    // A code set from anywhere, the SMS source included, reaches completed through this one
    // handler.
    connect(text, &TextHolder::textChanged, this, [this](const QString &code) {
        update();
        if (code.size() == length) {
            emit completed(code);
            clearFocus();
        }
    });
    // The source is asked once, after the field is up.
    QTimer::singleShot(0, this, [this] {
        if (!m_smsRetriever)
            return;
        const auto code = m_smsRetriever->getSmsCode();
        // A code of any other length is ignored rather than cut to fit.
        if (code && code->size() == length)
            setText(*code);
    });
}

OtpCodeField::~OtpCodeField()
{
    if (m_smsRetriever)
        m_smsRetriever->dispose();
}

QString OtpCodeField::text() const
{
    // m_text is a QPointer: once the holder is gone the field reads empty and setText does
    // nothing.
    return m_text ? m_text->text() : QString();
}

QSize OtpCodeField::sizeHint() const
{
    // Six 50-pixel cells and five 10-pixel gaps make 350, plus 4 of slack: 354 by 58.
    return {length * cellSize + (length - 1) * cellGap + 4, cellSize + 8};
}

void OtpCodeField::setText(const QString &text)
{
    if (m_text)
        m_text->setText(text.left(length));
}

// With "12" held, typing or pasting "3 4 5 6 7" cleans to "34567", of which 4 characters fit,
// giving "123456".
void OtpCodeField::insert(const QString &typed)
{
    QString cleaned;
    for (const QChar c : typed)
        if (!c.isSpace() && c.isPrint())
            cleaned += c;
    if (cleaned.isEmpty())
        return;
    const QString current = text();
    if (current.size() >= length)
        return;
    setText(current + cleaned.left(length - current.size()));
}

void OtpCodeField::keyPressEvent(QKeyEvent *event)
{
    // Paste is tested first because Ctrl+V carries the Control modifier, which the branch below
    // would hand to the base class.
    if (event->matches(QKeySequence::Paste)) {
        insert(QGuiApplication::clipboard()->text());
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        QString current = text();
        // chop on an empty string leaves it empty, so Backspace on an empty field changes nothing.
        current.chop(1);
        setText(current);
        return;
    }
    // Focus moves, Return, Escape and Control shortcuts go to the base class so they pass on to
    // the parent widgets.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape ||
        event->modifiers() & Qt::ControlModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->text().isEmpty()) {
        insert(event->text());
        return;
    }
    QWidget::keyPressEvent(event);
}

void OtpCodeField::inputMethodEvent(QInputMethodEvent *event)
{
    insert(event->commitString());
    event->accept();
}

void OtpCodeField::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void OtpCodeField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void OtpCodeField::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void OtpCodeField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString code = text();
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor brand = AppColors::appBrandColor;
    QColor fill = brand;
    fill.setAlpha(dark ? 50 : 28);
    const QColor emptyBorder = dark ? AppColors::bEmptyOutline : AppColors::wEmptyOutline;
    const int total = length * cellSize + (length - 1) * cellGap;
    // The row is centred: at 400 pixels wide the first cell starts at (400 - 350) / 2 = 25.
    const int left = (width() - total) / 2;
    QFont font = this->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    // Cells always run left to right, whatever the layout direction.
    for (int i = 0; i < length; ++i) {
        const QRectF cell(left + i * (cellSize + cellGap) + 0.5, 4.5, cellSize - 1, cellSize - 1);
        const bool filled = i < code.size();
        // The focus mark sits on the next cell to fill, or on the last cell once all six are
        // filled: with "123" it is cell 3, with "123456" cell 5.
        const bool focused = hasFocus() && i == std::min<int>(int(code.size()), length - 1);
        if (filled) {
            p.setBrush(fill);
            p.setPen(QPen(brand, 1.5));
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(focused ? brand : emptyBorder, focused ? 2.5 : 1.2));
        }
        if (focused && filled)
            p.setPen(QPen(brand, 2.5));
        p.drawRoundedRect(cell, 10, 10);
        if (filled) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell, Qt::AlignCenter, code.mid(i, 1));
        }
    }
}
