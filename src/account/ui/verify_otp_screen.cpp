/*
 * Shows the page where a one-time code is entered. The constructor gives a controller made for
 * this page the current route's arguments and its optional app signature, e-mail and phone, starts
 * the countdown, then builds the icon, the masked contact, the code field and the verify and
 * resend buttons. A completed code or a Verify click calls verifyOtp, and Resend calls resendOtp
 * and returns focus to the code. refresh follows the controller's loading state and countdown. The
 * destructor deletes the field before the members go and cuts the controller off before stopping
 * its timer.
 */
#include "account/ui/verify_otp_screen.h"

#include "account/auth_controller.h"
#include "account/contact_mask.h"
#include "account/otp_controller.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/otp_code_field.h"
#include "core/app_colors.h"
#include "core/ports.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An absent or null argument gives nullopt, so the controller can tell a missing value from one
// that is present; any other value goes through toString, so a number 5 becomes "5".
std::optional<QString> textArgument(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

VerifyOtpScreen::VerifyOtpScreen(const MadeFor<OtpController> &makeController, QWidget *parent)
    : QWidget(parent), m_controller(makeController(this)),
      m_smsRetriever(std::make_unique<SmsRetrieverImpl>())
{
    setObjectName(QStringLiteral("VerifyOtpScreen"));
    // The arguments are read once, at construction; later route changes do not reach this
    // controller.
    const QVariantMap arguments = Ports::navigator().arguments();
    m_controller->setRouteArguments(arguments);
    m_controller->setContactInfo(textArgument(arguments, QStringLiteral("appSignature")),
                                 textArgument(arguments, QStringLiteral("email")),
                                 textArgument(arguments, QStringLiteral("phone")));
    m_controller->startTimer();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new TitleBar(QString()));
    QVBoxLayout *column = AccountForm::centredColumn(this, page, 440, false);
    column->addSpacing(12);

    auto *icon = new QLabel;
    icon->setPixmap(
        AccountForm::icon(AccountForm::Glyph::Message, AppColors::appBrandColor, 80).pixmap(80, 80));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(AccountForm::heading(QStringLiteral("Enter OTP"), 24, true));
    column->addWidget(AccountForm::muted(QStringLiteral("Enter the 6-digit code sent to"), 15));
    // The contact line is formatted once here, and refresh never updates it.
    m_contact = AccountForm::heading(formatContact(m_controller->getDisplayContact()), 16, true);
    m_contact->setObjectName(QStringLiteral("otpContact"));
    column->addWidget(m_contact);
    column->addSpacing(16);

    m_codeField = new OtpCodeField(m_controller->codeController(), m_smsRetriever.get());
    column->addWidget(m_codeField, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    m_verify = new LoadingButton(QStringLiteral("Verify"));
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    column->addWidget(m_verify);
    m_resend = new QPushButton;
    m_resend->setObjectName(QStringLiteral("resendButton"));
    m_resend->setProperty("role", QStringLiteral("text"));
    m_resend->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);

    OtpController *controller = m_controller;
    // Completing the last cell and clicking Verify lead to the same verifyOtp.
    connect(m_codeField, &OtpCodeField::completed, controller, [controller] { controller->verifyOtp(); });
    connect(m_verify, &QPushButton::clicked, controller, [controller] { controller->verifyOtp(); });
    connect(m_resend, &QPushButton::clicked, controller, [controller] { controller->resendOtp(); });
    // The new code goes where the old one went.
    connect(m_resend, &QPushButton::clicked, m_codeField, [this] { m_codeField->setFocus(); });
    connect(controller, &OtpController::changed, this, &VerifyOtpScreen::refresh);
    refresh();
    m_codeField->setFocus();
}

VerifyOtpScreen::~VerifyOtpScreen()
{
    // The field disposes of the SMS source, which goes with this object's members.
    delete m_codeField;
    // The controller goes with this page; the countdown stops first so that no tick reaches a
    // closing screen.
    if (m_controller) {
        // refresh would touch the code field deleted just above, so every controller connection to
        // this screen is cut before stopTimer or anything later can emit changed.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->stopTimer();
    }
}

void VerifyOtpScreen::refresh()
{
    // The field gave up the keys when the code was complete; once a verification or a resend has
    // ended on this screen they go back to it, so that typing and Backspace reach the cells.
    if (m_wasLoading && !m_controller->isLoading())
        m_codeField->setFocus();
    // The previous loading state is kept so that focus returns only on the edge from loading to
    // idle.
    m_wasLoading = m_controller->isLoading();
    m_verify->setLoading(m_controller->isLoading());
    const bool canResend = m_controller->canResend();
    // Resend needs both an idle controller and canResend.
    m_resend->setEnabled(!m_controller->isLoading() && canResend);
    // While waiting, the countdown is shown, e.g. 42 gives "Resend OTP in 42s".
    m_resend->setText(canResend ? QStringLiteral("Resend OTP")
                                : QStringLiteral("Resend OTP in %1s").arg(m_controller->countdown()));
    // The text turns grey while resending is not yet allowed and uses the brand colour once it is.
    StyleLook::set(m_resend, "ink", canResend ? QStringLiteral("brand") : QStringLiteral("grey"));
}
