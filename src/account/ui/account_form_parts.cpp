/*
 * Shared building blocks of the account screens: icons drawn with QPainter, a scrolling centred
 * column, captioned fields and labels, two-way binding of a line edit to a TextHolder, a button
 * that shows a spinner in place of its label, and a password field with a show/hide eye. The icon
 * colour follows the palette through mutedColor, so PasswordField redraws its eye whenever the
 * palette changes. The eye only emits toggleRequested, and the owner then calls
 * setPasswordVisible.
 */
#include "account/ui/account_form_parts.h"

#include "account/text_holder.h"
#include "core/app_colors.h"
#include "widgets/busy_spinner.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace AccountForm {

QColor mutedColor(const QWidget *widget)
{
    // Lightness is 0 to 255, so a window colour of lightness 40 gives grey, and one of 240 gives
    // the muted text colour.
    const bool dark = widget->palette().color(QPalette::Window).lightness() < 128;
    return dark ? AppColors::grey : AppColors::wMutedText;
}

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    // Painted at twice the size with a device pixel ratio of 2, so painter coordinates stay in
    // logical units of size by size. The pen is size/12 wide, about 1.67 for size 20.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPen pen(color, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Mail:
    // Mail and Message share one envelope: a rounded rectangle, with a V flap whose point sits 55%
    // down its height.
    case Glyph::Message: {
        const QRectF r(s * 0.12, s * 0.24, s * 0.76, s * 0.52);
        p.drawRoundedRect(r, s * 0.06, s * 0.06);
        QPainterPath flap;
        flap.moveTo(r.topLeft() + QPointF(s * 0.03, s * 0.04));
        flap.lineTo(QPointF(r.center().x(), r.top() + r.height() * 0.55));
        flap.lineTo(r.topRight() + QPointF(-s * 0.03, s * 0.04));
        p.drawPath(flap);
        break;
    }
    case Glyph::Phone: {
        const QRectF r(s * 0.3, s * 0.1, s * 0.4, s * 0.8);
        p.drawRoundedRect(r, s * 0.08, s * 0.08);
        p.drawLine(QPointF(s * 0.45, s * 0.78), QPointF(s * 0.55, s * 0.78));
        break;
    }
    case Glyph::Eye:
    // EyeOff is the eye with a diagonal stroke across it.
    case Glyph::EyeOff: {
        QPainterPath eye;
        eye.moveTo(s * 0.08, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.08, s * 0.92, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.92, s * 0.08, s * 0.5);
        p.drawPath(eye);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.13, s * 0.13);
        if (glyph == Glyph::EyeOff)
            p.drawLine(QPointF(s * 0.15, s * 0.15), QPointF(s * 0.85, s * 0.85));
        break;
    }
    case Glyph::Person:
        p.drawEllipse(QPointF(s * 0.5, s * 0.34), s * 0.16, s * 0.16);
        // Arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of the
        // ellipse, drawn as the shoulders.
        p.drawArc(QRectF(s * 0.2, s * 0.56, s * 0.6, s * 0.5), 0, 180 * 16);
        break;
    case Glyph::Lock:
        p.drawRoundedRect(QRectF(s * 0.22, s * 0.45, s * 0.56, s * 0.42), s * 0.06, s * 0.06);
        // The same upper half-arc forms the shackle above the lock body.
        p.drawArc(QRectF(s * 0.33, s * 0.16, s * 0.34, s * 0.5), 0, 180 * 16);
        break;
    case Glyph::Check: {
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.38, s * 0.38);
        QPainterPath tick;
        tick.moveTo(s * 0.33, s * 0.52);
        tick.lineTo(s * 0.45, s * 0.64);
        tick.lineTo(s * 0.68, s * 0.38);
        p.drawPath(tick);
        break;
    }
    case Glyph::Copy:
        p.drawRoundedRect(QRectF(s * 0.32, s * 0.3, s * 0.46, s * 0.56), s * 0.06, s * 0.06);
        // A front sheet, plus an L-shaped edge of the sheet behind it.
        p.drawPolyline(QPolygonF(
            {QPointF(s * 0.22, s * 0.7), QPointF(s * 0.22, s * 0.14), QPointF(s * 0.64, s * 0.14)}));
        break;
    }
    return QIcon(pixmap);
}

QVBoxLayout *centredColumn(QWidget *page, QVBoxLayout *pageLayout, int maxWidth, bool centreVertically)
{
    // Horizontal scrolling is off and widgetResizable makes the viewport track the page width, so
    // only vertical scrolling happens.
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *viewport = new QWidget;
    viewport->setObjectName(QStringLiteral("accountViewport"));
    auto *outer = new QHBoxLayout(viewport);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(maxWidth);
    columnWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *vertical = new QVBoxLayout;
    if (centreVertically)
        vertical->addStretch(1);
    vertical->addWidget(columnWidget);
    // The stretch below the column is added in both cases. Without the one above, it pins the
    // column to the top; with it, the two equal stretches centre the column.
    vertical->addStretch(centreVertically ? 1 : 1);
    outer->addStretch(1);
    // Side stretches of 1 against 100 give the column's layout nearly all spare width, up to the
    // column's maximum width; any width beyond that splits evenly and centres it.
    outer->addLayout(vertical, 100);
    outer->addStretch(1);
    // The column grows to maxWidth and no further.
    columnWidget->setMinimumWidth(qMin(maxWidth, 300));
    scroll->setWidget(viewport);
    pageLayout->addWidget(scroll, 1);
    return column;
}

void bind(QLineEdit *edit, TextHolder *holder)
{
    edit->setText(holder->text());
    // textEdited fires only on user edits, not on setText, so a holder change pushed into the edit
    // does not echo back into the holder.
    QObject::connect(edit, &QLineEdit::textEdited, holder,
                     [holder](const QString &text) { holder->setText(text); });
    QObject::connect(holder, &TextHolder::textChanged, edit, [edit](const QString &text) {
        // Skipping equal text keeps the cursor where the user is typing, because the holder
        // reports the user's own edit back here.
        if (edit->text() != text)
            edit->setText(text);
    });
}

QWidget *captioned(const QString &caption, QWidget *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *label = new QLabel(caption);
    // Plain text, so a caption is shown literally and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont medium;
    medium.setWeight(QFont::Medium);
    label->setFont(medium);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

QLabel *heading(const QString &text, int pixelSize, bool bold)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    return label;
}

QLabel *muted(const QString &text, int pixelSize)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    // A dynamic property that a style sheet can match to style muted labels.
    label->setProperty("role", QStringLiteral("muted"));
    QFont font;
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace AccountForm

LoadingButton::LoadingButton(const QString &text, QWidget *parent) : QPushButton(text, parent), m_text(text)
{
    setMinimumHeight(50);
    setCursor(Qt::PointingHandCursor);
    // A child spinner, 20 px and white, kept hidden until setLoading(true).
    m_spinner = new BusySpinner(this, 20, Qt::white);
    m_spinner->hide();
}

void LoadingButton::setLoading(bool loading)
{
    // While loading the button is disabled and its text empty, so the spinner shows alone and
    // further clicks are blocked.
    m_loading = loading;
    setEnabled(!loading);
    setText(loading ? QString() : m_text);
    m_spinner->setVisible(loading);
    // raise puts the spinner above any sibling child widgets.
    if (loading)
        m_spinner->raise();
}

void LoadingButton::setLabel(const QString &text)
{
    // The label is always stored. While loading it stays hidden, and setLoading(false) shows the
    // stored text.
    m_text = text;
    if (!m_loading)
        setText(text);
}

void LoadingButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    const QSize hint = m_spinner->sizeHint();
    // The spinner is centred at its size hint: a 200×50 button with a 20×20 hint places it at (90,
    // 15).
    m_spinner->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                           hint.height());
}

PasswordField::PasswordField(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    m_eye = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    // A click only emits toggleRequested; the echo mode changes only when setPasswordVisible is
    // called.
    connect(m_eye, &QAction::triggered, this, &PasswordField::toggleRequested);
    refreshIcon();
}

void PasswordField::setPasswordVisible(bool visible)
{
    m_visible = visible;
    setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    refreshIcon();
}

void PasswordField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // A palette change can flip mutedColor between its light and dark choice, so the eye is
    // redrawn.
    if (event->type() == QEvent::PaletteChange)
        refreshIcon();
}

void PasswordField::refreshIcon()
{
    m_eye->setIcon(AccountForm::icon(m_visible ? AccountForm::Glyph::Eye : AccountForm::Glyph::EyeOff,
                                     AccountForm::mutedColor(this), 20));
    m_eye->setToolTip(m_visible ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    // The action's text mirrors its tooltip, giving the icon-only action a readable name.
    m_eye->setText(m_eye->toolTip());
}
