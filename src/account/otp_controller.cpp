/*
 * Runs the one-time-code screen. It holds the typed code and the contact the code went to, runs a
 * one-second countdown that unlocks resending, and sends verification and resend requests through
 * the repository. Each timer tick is scheduled singly on the port clock and carries a generation
 * number, so a start, stop or close makes ticks already queued do nothing. After a verification
 * succeeds, the token and user are stored. The route arguments given to setRouteArguments then
 * choose the next step: a profile update, a profile verification, or a new sign-in.
 */
#include "account/otp_controller.h"

#include "account/auth_controller.h"
#include "account/secure_storage.h"
#include "account/sms_code_service.h"
#include "core/app_snack_bar.h"
#include "core/guarded_call.h"
#include "core/ports.h"

#include <QDebug>

namespace {

// An absent key and a key holding a null QVariant both give none. A route opened with
// "newProfileImageUrl" set to an empty QVariant therefore passes no image rather than an empty
// string.
std::optional<QString> textArgument(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// True only for a present, non-null value that converts to true. A route with neither profile flag
// therefore takes the sign-in branch.
bool flagArgument(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    return value.isValid() && !value.isNull() && value.toBool();
}

} // namespace

OtpController::OtpController(AuthController *signIn) : m_signIn(signIn)
{
    // The screen removes this controller when it closes; a verification or resend still waiting
    // for the service then ends at once instead of keeping its coroutine alive.
    m_authRepository.setOwner(this);
}

void OtpController::onInit()
{
    getAppSignature();
}

// The generation is bumped and no tick is scheduled. A tick still queued then sees a stale number
// and returns, so the countdown stops emitting once the screen has closed.
void OtpController::onClose()
{
    ++m_timerGeneration;
    m_timerRunning = false;
    m_code.clear();
}

// A failure is only logged. m_appSignature then keeps whatever setContactInfo may have put there.
void OtpController::getAppSignature()
{
    try {
        const auto result = SmsCodeService::instance().getAppSignature();
        if (result.kind == SmsCodeService::Result::Kind::Success && result.value) {
            m_appSignature = result.value;
            qInfo().noquote() << "App Signature: " + *result.value;
        } else {
            qInfo().noquote() << "Failed to get app signature: " + result.error;
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << "Failed to get app signature: " << e.what();
    }
}

void OtpController::setContactInfo(const std::optional<QString> &appSignature,
                                   const std::optional<QString> &email, const std::optional<QString> &phone)
{
    m_phone = phone;
    m_email = email;
    if (appSignature)
        m_appSignature = appSignature;
    emit changed();
}

// The run takes a new generation and schedules its first tick under it. Ticks of an earlier run
// that are still queued then fail to match and are dropped, so two runs never both count down.
void OtpController::startTimer()
{
    m_countdown = countdownStart;
    m_canResend = false;
    m_timerRunning = true;
    const quint64 generation = ++m_timerGeneration;
    scheduleTick(generation);
    emit changed();
}

void OtpController::scheduleTick(quint64 generation)
{
    Ports::clock().singleShot(1000, this, [this, generation] { tick(generation); });
}

// Each tick takes one off the count until it is zero; the next tick unlocks resending. From
// countdownStart 60, ticks one to sixty bring it to 0, and the sixty-first tick sets m_canResend,
// about 61 seconds after the start.
void OtpController::tick(quint64 generation)
{
    if (generation != m_timerGeneration || !m_timerRunning)
        return;
    if (m_countdown <= 0) {
        m_canResend = true;
        m_timerRunning = false;
    } else {
        --m_countdown;
        scheduleTick(generation);
    }
    emit changed();
}

// The count goes back to countdownStart and resending stays locked. resetTimer relies on this
// before it starts again.
void OtpController::stopTimer()
{
    ++m_timerGeneration;
    m_timerRunning = false;
    m_countdown = countdownStart;
    m_canResend = false;
    emit changed();
}

void OtpController::resetTimer()
{
    stopTimer();
    startTimer();
}

// The e-mail wins when both are present. An empty string counts as absent, so an empty e-mail
// falls through to the phone.
QString OtpController::getDisplayContact() const
{
    if (m_email && !m_email->isEmpty())
        return *m_email;
    if (m_phone && !m_phone->isEmpty())
        return *m_phone;
    return {};
}

// Emits only on a real change, so repeated calls with the same value stay quiet.
void OtpController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit changed();
}

QCoro::Task<> OtpController::verifyOtp()
{
    if (m_isLoading)
        co_return;
    // Only the length after trimming is checked here; the service judges the code itself.
    const QString code = m_code.text().trimmed();
    if (code.size() != 6) {
        AppSnackBar::error(QStringLiteral("Please enter 6-digit OTP"));
        co_return;
    }
    // The route arguments are copied before any await. Where this verification leads is therefore
    // fixed at its start.
    const QVariantMap arguments = m_arguments;
    // This handler is shared by the verification and the nested profile update. Only an
    // AccountServiceError clears the code cells; any other failure leaves the typed code in place
    // for another try.
    const auto failed = [this](const std::exception &e) {
        AccountCall::showFailure(e);
        // The service refused the code: the next try starts from an empty first cell.
        if (dynamic_cast<const AccountServiceError *>(&e))
            m_code.clear();
    };
    QCoro::Task<> verifying = GuardedCall::run(
        this, &OtpController::setLoading,
        [this, code] { return m_authRepository.verifyOtp(m_email, m_phone, code); },
        [this, arguments, failed](const AuthResponseModel &response) -> QCoro::Task<> {
            // The token is saved first because the profile-update branch reads it back from
            // storage.
            SecureStorage::saveToken(response.accessToken);
            const UserModel &user = response.user;
            SecureStorage::saveUserData(user.id, user.name, user.phone, user.email, user.isAdmin);
            stopTimer();
            if (flagArgument(arguments, QStringLiteral("isFromProfileUpdate"))) {
                const QString token = SecureStorage::getToken().value_or(QString());
                // The flag stays on from the verification.
                QCoro::Task<> updating = GuardedCall::run(
                    this, nullptr,
                    [this, arguments, token] {
                        // The new name and image come from the route arguments, and the contact
                        // from this controller's phone and e-mail. The returned user is not kept.
                        return m_authRepository.updateProfile(
                            textArgument(arguments, QStringLiteral("newName")), m_email, m_phone,
                            textArgument(arguments, QStringLiteral("newProfileImageUrl")), token);
                    },
                    [this](const UserModel &) {
                        AppSnackBar::success(QStringLiteral("Profile updated successfully!"));
                        setLoading(false);
                        Ports::navigator().offAllNamed(QStringLiteral("/profile"));
                    },
                    failed);
                co_await updating;
                co_return;
            }
            // The update flag is checked first, so a route carrying both flags takes the update
            // branch.
            if (flagArgument(arguments, QStringLiteral("isFromProfile"))) {
                AppSnackBar::success(QStringLiteral("Verification successful!"));
                setLoading(false);
                Ports::navigator().offAllNamed(QStringLiteral("/profile"));
                co_return;
            }
            AppSnackBar::success(QStringLiteral("Account verified successfully!"));
            // The flag is cleared here, before the navigation below that ends this controller.
            setLoading(false);
            // A new sign-in over this book, as a password sign-in is, but without asking for a backup.
            if (m_signIn && !m_signIn->acceptBookOfAnotherAccount(false))
                co_return;
            // Removing every page ends this controller with the code screen.
            Ports::navigator().offAllNamed(QStringLiteral("/"));
        },
        failed);
    co_await verifying;
}

QCoro::Task<> OtpController::resendOtp()
{
    // Resending is possible only after the countdown has run out, and not while a request runs.
    if (!m_canResend || m_isLoading)
        co_return;
    QCoro::Task<> resending = GuardedCall::run(
        this, &OtpController::setLoading,
        [this] { return m_authRepository.resendOtp(m_email, m_phone, m_appSignature); },
        [this](const QJsonObject &answer) {
            // The service's "message" is shown when it is a string; otherwise the default text is.
            AppSnackBar::success(
                answer.value(QStringLiteral("message")).toString(QStringLiteral("OTP resent successfully")));
            // A new countdown starts and resending is locked again, so each resend waits out a
            // full count.
            resetTimer();
            m_code.clear();
        },
        AccountCall::showFailure);
    co_await resending;
}
