/*
 * Builds a confirmation card from a ConfirmRequest, top down: an optional tinted icon badge, the
 * title and the message, then both answer buttons in one box layout. showEvent later decides
 * whether those buttons sit side by side or stacked. A button's click records the answer in
 * m_answer before closing with done(), so ask() can tell a chosen answer from a close by any other
 * way, which leaves m_answer empty. The free helpers turn an icon name into a resource path and
 * render that SVG in a single colour.
 */
#include "widgets/confirm_dialog.h"

#include "core/app_colors.h"
#include "widgets/app_resources.h"
#include "widgets/app_theme.h"
#include "widgets/style_look.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

QString shippedIconPath(const QString &icon)
{
    // A value starting with ':' or '/' is taken as a path as it stands; any other value is a bare
    // name under the icons resource folder.
    if (icon.startsWith(QLatin1Char(':')) || icon.startsWith(QLatin1Char('/')))
        return icon;
    return QStringLiteral(":/icons/%1.svg").arg(icon);
}

QPixmap tintedIcon(const QString &icon, const QColor &color, int size)
{
    // Icons come with the application: a system icon theme may have none of them.
    initAppResources();
    QSvgRenderer renderer(shippedIconPath(icon));
    // A missing or unreadable SVG gives a null pixmap, which the constructor takes to mean "no
    // badge".
    if (!renderer.isValid())
        return {};
    // Rendered at twice `size` with a device pixel ratio of 2, so it lays out at `size` logical
    // pixels and stays sharp on high-DPI screens. For example, 32 gives a 64x64 pixmap shown as
    // 32x32.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(pixmap.rect()));
    // SourceIn keeps only the SVG's alpha and fills it with `color`, turning any multi-coloured
    // icon into a one-colour silhouette.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

ConfirmDialog::ConfirmDialog(const ConfirmRequest &request, QWidget *parent)
    : OverlayDialog(parent), m_title(new QLabel(request.title)), m_message(new QLabel(request.message)),
      m_cancel(new QPushButton(request.cancelText)), m_confirm(new QPushButton(request.confirmText))
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    auto *layout = contentLayout();
    layout->setSpacing(14);
    // An icon that does not ship is left out rather than shown as an empty circle.
    const QPixmap icon = request.icon.isEmpty() ? QPixmap() : tintedIcon(request.icon, request.iconColor, 32);
    if (!icon.isNull()) {
        m_badge = new QLabel;
        // A 64 px square around the 32 px icon.
        m_badge->setFixedSize(64, 64);
        m_badge->setAlignment(Qt::AlignCenter);
        StyleLook::set(m_badge, "look", QStringLiteral("roundBadge"));
        StyleLook::set(m_badge, "tone", StyleLook::toneOf(request.iconColor));
        m_badge->setPixmap(icon);
        layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    }
    for (QLabel *label : {m_title, m_message}) {
        // Callers pass user and server text: never rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    QFont titleFont = AppTheme::font(TextStyle::TitleMedium);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_message->setFont(AppTheme::font(TextStyle::BodyLarge));
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addSpacing(8);

    m_cancel->setProperty("role", QStringLiteral("outlined"));
    StyleLook::set(m_cancel, "look", QStringLiteral("outlinedPill"));
    StyleLook::set(m_confirm, "look", QStringLiteral("filledPill"));
    StyleLook::set(
        m_confirm, "tone",
        StyleLook::toneOf(request.confirmColor.isValid() ? request.confirmColor : AppColors::appBrandColor));
    // This direction is provisional: showEvent sets the final one.
    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_buttons->setSpacing(12);
    // Equal stretch factors give both buttons the same width in either direction.
    m_buttons->addWidget(m_cancel, 1);
    m_buttons->addWidget(m_confirm, 1);
    layout->addLayout(m_buttons);
    (request.cancelByDefault ? m_cancel : m_confirm)->setDefault(true);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Set before done(), because done() ends the exec() that ask() is waiting in.
        m_answer = false;
        done(QDialog::Rejected);
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_answer = true;
        done(QDialog::Accepted);
    });
}

void ConfirmDialog::showEvent(QShowEvent *event)
{
    // The answers' widths are known only once the buttons carry their final font and style.
    const QMargins margins = contentLayout()->contentsMargins();
    // The width each button gets when the two sit side by side. For example, a card width of 360
    // with 24 px margins and spacing 12 gives (360 - 48 - 12) / 2 = 150.
    const int half = (cardWidth() - margins.left() - margins.right() - m_buttons->spacing()) / 2;
    const bool fits = m_cancel->sizeHint().width() <= half && m_confirm->sizeHint().width() <= half;
    // Stacked, the confirming answer comes first (the layout runs from the bottom up).
    m_buttons->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
    // The base is called after the direction is set, so the first layout already uses it.
    OverlayDialog::showEvent(event);
}

std::optional<bool> ConfirmDialog::ask()
{
    // Cleared so a reused dialog does not return an earlier answer when it is closed without one.
    m_answer.reset();
    exec();
    return m_answer;
}
