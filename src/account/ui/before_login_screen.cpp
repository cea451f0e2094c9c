/*
 * Builds the sign-in choice page: a centred column with the logo, three outlined choice buttons
 * and a text button for a forgotten password. The e-mail and phone buttons set the controller's
 * phone mode before going to "/login", so that screen knows which field to show; the forgot button
 * only navigates. The Google button covers the page with a ProgressCover, runs the controller's
 * Google sign-in as a coroutine, and removes the cover when it finishes, unless a click has closed
 * it already. m_cover is a QPointer, so it reads null once the cover is deleted either way.
 */
#include "account/ui/before_login_screen.h"

#include "account/auth_controller.h"
#include "account/ui/account_form_parts.h"
#include "core/app_colors.h"
#include "core/ports.h"
#include "widgets/app_resources.h"
#include "widgets/busy_spinner.h"
#include "widgets/logo.h"
#include "widgets/theme_shades.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// A dimmed cover over the page with a spinner in the middle; a click anywhere closes it.
class ProgressCover : public QWidget
{
public:
    // Sized to the page at once and then kept so by the event filter installed on the page; the
    // layout centres the 36-pixel spinner.
    explicit ProgressCover(QWidget *page) : QWidget(page)
    {
        setObjectName(QStringLiteral("googleProgress"));
        setGeometry(page->rect());
        auto *spinner = new BusySpinner(this, 36, AppColors::appBrandColor);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        page->installEventFilter(this);
    }

protected:
    // Dims the whole page with the scrim, then draws an 88 by 88 rounded square in the base colour
    // centred under the spinner: its corner sits 44, half its side, left of and above the middle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::scrim);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(QRectF(width() / 2.0 - 44, height() / 2.0 - 44, 88, 88), 16, 16);
    }
    // deleteLater rather than delete, since the cover is still inside its own event handler; the
    // screen's QPointer then reads null.
    void mousePressEvent(QMouseEvent *) override { deleteLater(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Follows the page's resizes so the cover keeps covering it; returning false lets the page
        // handle the resize as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

QPushButton *choiceButton(const QString &text, const QIcon &icon)
{
    auto *button = new QPushButton(text);
    button->setProperty("role", QStringLiteral("outlined"));
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setMinimumHeight(52);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QIcon googleIcon()
{
    initAppResources();
    QSvgRenderer renderer(QStringLiteral(":/icons/googleIcon.svg"));
    // 48 by 48 device pixels at ratio 2 make a 24 by 24 logical icon, so rendering into the 0..24
    // logical rect draws the SVG at double resolution.
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, 24, 24));
    return QIcon(pixmap);
}

} // namespace

BeforeLoginScreen::BeforeLoginScreen(AuthController *authController, QWidget *parent)
    : QWidget(parent), m_authController(authController)
{
    setObjectName(QStringLiteral("BeforeLoginScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = AccountForm::centredColumn(this, page, 420, true);

    auto *logo = new Logo;
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(AccountForm::muted(QStringLiteral("Welcome To"), 18));
    column->addWidget(AccountForm::heading(QStringLiteral("Tolven"), 30, true));
    column->addSpacing(28);

    // The mail and phone glyphs take the theme's text colour; the Google icon keeps the colours
    // drawn in its SVG.
    const QColor text = ThemeShades::current().text;
    m_google = choiceButton(QStringLiteral("Continue with google"), googleIcon());
    m_email = choiceButton(QStringLiteral("Continue With Email"),
                           AccountForm::icon(AccountForm::Glyph::Mail, text));
    m_phone = choiceButton(QStringLiteral("Continue With Phone"),
                           AccountForm::icon(AccountForm::Glyph::Phone, text));
    for (QPushButton *button : {m_google, m_email, m_phone})
        column->addWidget(button);
    column->addSpacing(4);
    m_forgot = new QPushButton(QStringLiteral("Forgot Password"));
    m_forgot->setProperty("role", QStringLiteral("text"));
    m_forgot->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_forgot, 0, Qt::AlignHCenter);

    connect(m_google, &QPushButton::clicked, this, &BeforeLoginScreen::handleGoogleSignIn);
    connect(m_email, &QPushButton::clicked, this, [this] {
        m_authController->setPhoneMode(false);
        Ports::navigator().toNamed(QStringLiteral("/login"));
    });
    connect(m_phone, &QPushButton::clicked, this, [this] {
        m_authController->setPhoneMode(true);
        Ports::navigator().toNamed(QStringLiteral("/login"));
    });
    connect(m_forgot, &QPushButton::clicked, this,
            [] { Ports::navigator().toNamed(QStringLiteral("/forgot-password")); });
}

void BeforeLoginScreen::handleGoogleSignIn()
{
    // A second press while the cover is up reuses it instead of stacking another.
    if (!m_cover) {
        m_cover = new ProgressCover(this);
        m_cover->show();
        m_cover->raise();
    }
    QPointer<BeforeLoginScreen> self(this);
    QPointer<QWidget> cover = m_cover;
    // The lambda captures nothing: the pointers are coroutine parameters, copied into the
    // coroutine frame, so they outlive this call and the temporary closure. The cover is removed
    // only if it still exists, since a click may have closed it first.
    auto run = [](QPointer<BeforeLoginScreen> self, QPointer<QWidget> cover,
                  AuthController *auth) -> QCoro::Task<> {
        co_await auth->handleGoogleSignIn();
        if (cover)
            cover->deleteLater();
        Q_UNUSED(self);
    };
    run(self, cover, m_authController);
}
