/*
 * Draws an animated splash and, after a fixed wait, sends the app to its first real page. The
 * constructor loads the logo, starts a 0-to-1 QVariantAnimation whose every step goes through
 * setProgress, and schedules the sign-in decision. paintEvent derives everything from m_progress
 * alone: the logo frame's drop, and the name's fade and slide in the second half. decide reads the
 * stored sign-in state once and replaces all pages through the navigator.
 */
#include "shell/ui/splash_screen.h"

#include "account/secure_storage.h"
#include "core/app_colors.h"
#include "core/ports.h"
#include "widgets/app_resources.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"

#include <QDebug>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVariantAnimation>

namespace {

// The part of [begin, end] of the whole animation that has passed, 0 to 1.
double interval(double t, double begin, double end)
{
    // Maps t onto a sub-range. With t 0.75 in [0.5, 1.0] the result is 0.5, and any t before 0.5
    // is clamped to 0.
    return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}

} // namespace

// The renderer is parented to the widget, so it is freed with it.
SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent), m_logo(new QSvgRenderer(this))
{
    // Runs before the load below, which reads a ":/" resource path.
    initAppResources();
    m_logo->load(QStringLiteral(":/logo/onlylogow.svg"));
    setObjectName(QStringLiteral("SplashScreen"));
    // paintEvent fills the whole rect with the brand colour, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    initAnimations();
    checkLoginStatus();
}

void SplashScreen::initAnimations()
{
    // Parented to the widget, so it stops and is freed with the page.
    m_animationController = new QVariantAnimation(this);
    m_animationController->setDuration(animationMs);
    m_animationController->setStartValue(0.0);
    m_animationController->setEndValue(1.0);
    connect(m_animationController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toDouble()); });
    m_animationController->start();
}

// The decision runs 800 + 500 = 1300 ms after this call, through the Ports clock rather than the
// animation itself.
void SplashScreen::checkLoginStatus()
{
    // Two waits, as the page first lets its animation finish and then lingers.
    Ports::clock().singleShot(animationMs, this,
                              [this] { Ports::clock().singleShot(settleMs, this, [this] { decide(); }); });
}

void SplashScreen::decide()
{
    // A keychain that cannot be read (a dismissed unlock prompt, a broken service) means signed
    // out for this run, never the end of the process.
    bool loggedIn = false;
    try {
        // isLoggedIn may throw; any std::exception leaves loggedIn false.
        loggedIn = SecureStorage::isLoggedIn();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the sign-in state failed; treated as signed out:" << e.what();
    }
    // offAllNamed replaces the whole page stack, so back cannot return to the splash.
    Ports::navigator().offAllNamed(loggedIn ? QStringLiteral("/") : QStringLiteral("/beforeLogin"));
}

void SplashScreen::setProgress(double progress)
{
    // Values outside 0..1, from tests or the animation, are clamped; update() only schedules a
    // repaint.
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

double SplashScreen::fadeOpacity() const
{
    // Zero for the whole first half. At progress 0.75 the interval is 0.5 and InCubic gives 0.125.
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(interval(m_progress, 0.5, 1.0));
}

double SplashScreen::bounceOffset() const
{
    // Starts 200 px above the resting place at progress 0 and bounces down to 0 at progress 1.
    return -200.0 * (1.0 - QEasingCurve(QEasingCurve::OutBounce).valueForProgress(m_progress));
}

double SplashScreen::textSlideOffset() const
{
    // 30 px low until progress 0.5, then easing up. At 0.75, OutCubic(0.5) is 0.875, so the offset
    // is 3.75 px.
    return 30.0 *
           (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(interval(m_progress, 0.5, 1.0)));
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), AppColors::appBrandColorBackground);

    constexpr int frame = 140;
    constexpr int gap = 28;
    QFont nameFont = AppTheme::font(TextStyle::DisplayLarge);
    nameFont.setPixelSize(44);
    QFont taglineFont = AppTheme::font(TextStyle::BodyLarge);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics taglineMetrics(taglineFont);
    // The logo frame, gap, name, an 8 px spacing and tagline, stacked; this total is what gets
    // centred.
    const int groupHeight = frame + gap + nameMetrics.height() + 8 + taglineMetrics.height();
    // The group stands a little above the centre.
    const double top = (height() - groupHeight) / 2.0 - height() * 0.05;
    const double centreX = width() / 2.0;

    // The logo in its round frame, dropped from above.
    const QRectF frameRect(centreX - frame / 2.0, top + bounceOffset(), frame, frame);
    painter.setPen(QPen(BookTheme::tint(Qt::white, 60), 2));
    painter.setBrush(BookTheme::tint(Qt::white, 28));
    painter.drawEllipse(frameRect);
    // Inset 28 px on each side, so the logo fills an 84 px square inside the 140 px circle.
    m_logo->render(&painter, frameRect.adjusted(28, 28, -28, -28));

    const double opacity = fadeOpacity();
    // Until the fade starts only the background and logo are drawn.
    if (opacity <= 0.0)
        return;
    painter.setOpacity(opacity);

    const QString name = QStringLiteral("Tolven");
    const QRectF nameRect(0, top + frame + gap + textSlideOffset(), width(), nameMetrics.height());
    painter.setFont(nameFont);
    painter.setPen(BookTheme::tint(Qt::black, 70)); // a soft shadow
    // The darker copy, drawn 3 px lower first, shows as a shadow beneath the white name.
    painter.drawText(nameRect.translated(0, 3), Qt::AlignHCenter | Qt::AlignTop, name);
    painter.setPen(Qt::white);
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, name);

    // The tagline uses no slide offset: it only fades, while the name above it rises.
    const QRectF taglineRect(0, top + frame + gap + nameMetrics.height() + 8, width(),
                             taglineMetrics.height());
    painter.setFont(taglineFont);
    painter.setPen(BookTheme::tint(Qt::white, 220));
    painter.drawText(taglineRect, Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Drevi | Zedodi | Dezarera"));
}
