/*
 * Builds and draws a floating notice bar. colorsFor picks the kind's colours for a light or dark
 * theme, and the constructor styles a badge label and a message label from them. place() fixes the
 * bar's width from the parent's, cuts the message to maxLines at that width, sets the height from
 * the cut text and moves the bar to the parent's bottom centre. An event filter on the parent runs
 * place() again on each of its resizes, so the cut follows the width. paintEvent draws the rounded
 * body, its gradient and its border under the labels.
 */
#include "widgets/snack_bar.h"

#include "core/app_colors.h"
#include "widgets/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int sideMargin = 16;
constexpr int bottomMargin = 24;
constexpr int maxWidth = 560;

QColor withAlpha(QRgb rgb, int alpha)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlpha(alpha);
    return color;
}

// Drawn at `ratio` so the icon stays sharp: at ratio 2 the 18-point pixmap holds 36 physical
// pixels. Success gets a tick; any other kind gets a vertical stroke over a dot.
QPixmap kindIcon(NoticeKind kind, const QColor &color, qreal ratio)
{
    const int size = 18;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QPen mark(ThemeShades::current().onFill, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    if (kind == NoticeKind::Success) {
        p.drawPolyline(QPolygonF({QPointF(5.2, 9.4), QPointF(8, 12.2), QPointF(13, 6.6)}));
    } else {
        p.drawLine(QPointF(9, 5), QPointF(9, 10));
        p.drawPoint(QPointF(9, 13.2));
    }
    return pixmap;
}

} // namespace

SnackBar::Colors SnackBar::colorsFor(NoticeKind kind, bool dark)
{
    const bool error = kind == NoticeKind::Error;
    // Material red / green shades 100, 200, 300, 400, 600, 700.
    const QRgb s100 = error ? 0xFFCDD2 : 0xC8E6C9, s200 = error ? 0xEF9A9A : 0xA5D6A7,
               s300 = error ? 0xE57373 : 0x81C784, s400 = error ? 0xEF5350 : 0x66BB6A,
               s600 = error ? 0xE53935 : 0x43A047, s700 = error ? 0xD32F2F : 0x388E3C;
    // The dark theme takes lighter shades, mostly see-through: alpha 51 of 255 is about a fifth.
    if (dark)
        return {withAlpha(s300, 255), withAlpha(s400, 51), withAlpha(s300, 255),
                withAlpha(s400, 77),  withAlpha(s400, 26), AppColors::bNoticeSurface};
    return {withAlpha(s600, 255), withAlpha(s100, 128), withAlpha(s700, 255),
            withAlpha(s200, 153), withAlpha(s400, 26),  AppColors::wNoticeSurface};
}

SnackBar::SnackBar(NoticeKind kind, const QString &message, bool dark, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_message(message), m_colors(colorsFor(kind, dark)),
      m_badge(new QLabel(this)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("SnackBar"));
    // Clicks pass through the bar to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setFixedSize(badgeSize, badgeSize);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setObjectName(QStringLiteral("snackBadge"));
    m_label->setObjectName(QStringLiteral("snackText"));
    // The badge and the text in the colours of the notice's kind, for the look it was made in.
    setStyleSheet(QStringLiteral("QLabel#snackBadge { background: %1; border-radius: %2px; }\n"
                                 "QLabel#snackText { color: %3; background: transparent; }\n")
                      .arg(m_colors.badge.name(QColor::HexArgb))
                      .arg(badgeSize / 2)
                      .arg(m_colors.text.name()));
    m_badge->setPixmap(kindIcon(kind, m_colors.icon, devicePixelRatioF()));
    // Messages carry user and server text: shown as text, never interpreted as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QFont font = AppTheme::font(TextStyle::BodyMedium);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    // The parent's resizes reach eventFilter(), which places the bar again.
    if (parent)
        parent->installEventFilter(this);
    place();
}

QString SnackBar::shownText() const
{
    return m_label->text();
}

int SnackBar::textWidth() const
{
    // The bar's width less the row's margins (14 and 16), its spacing (12) and the badge (30): a
    // 560-wide bar leaves 488 for text. It is never under 40.
    return std::max(width() - 14 - 16 - 12 - badgeSize, 40);
}

void SnackBar::relayoutText()
{
    m_label->setText(cutToLines(m_message, m_label->font(), textWidth(), maxLines));
}

void SnackBar::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // A 400-wide host gives min(560, 368) = 368. A 100-wide host gives 68, which is raised to 120.
    const int width = std::min(maxWidth, host->width() - 2 * sideMargin);
    setFixedWidth(std::max(width, 120));
    // The width must be fixed first, since the cut and the label's height both depend on
    // textWidth().
    relayoutText();
    // 20 is the row's top and bottom margins; the bar is at least 52 tall even for one short line.
    setFixedHeight(std::max(m_label->heightForWidth(textWidth()) + 20, 52));
    move((host->width() - this->width()) / 2, host->height() - this->height() - bottomMargin);
    raise();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

QString SnackBar::cutToLines(const QString &text, const QFont &font, int width, int lines)
{
    // A hard line break must end a line of the layout as well.
    QString laidOut = text;
    // One character replaces one, so the layout's line starts also index the original `text`.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    // A text that fits is returned as given, with its own newlines.
    if (starts.size() <= lines)
        return text;

    QStringList shown;
    for (int i = 0; i + 1 < lines; ++i)
        shown << text.mid(starts[i], starts[i + 1] - starts[i]).trimmed();
    // The last shown line ends in an ellipsis, shortened to make room for it.
    const QChar ellipsis(0x2026);
    const QFontMetrics metrics(font);
    const QString lastLine = text.mid(starts[lines - 1], starts[lines] - starts[lines - 1]).trimmed();
    // The room for the ellipsis is held back so that one added below still fits. elidedText adds
    // an ellipsis only when the line is too wide, hence the check after it.
    QString last = metrics.elidedText(lastLine, Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
    if (!last.endsWith(ellipsis))
        last += ellipsis;
    shown << last;
    return shown.join(QLatin1Char('\n'));
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border inside the widget and on whole pixels.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 12, 12);
    painter.fillPath(shape, m_colors.background);
    QLinearGradient gradient(area.topLeft(), area.topRight());
    gradient.setColorAt(0, m_colors.gradient);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(m_colors.border, 1));
    painter.drawPath(shape);
}
