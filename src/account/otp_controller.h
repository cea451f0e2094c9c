#pragma once

#include "account/auth_repository.h"
#include "account/text_holder.h"
#include "core/controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <optional>

class AuthController;

// The one-time-code verification behind "/verify-otp": the code, the contact it went to, the
// countdown before a new code may be asked for, verification and resend.
class OtpController : public Controller
{
    Q_OBJECT

public:
    static constexpr int countdownStart = 60;

    // `signIn` asks, after a verification that signs an account in, whether it may take the book.
    explicit OtpController(AuthController *signIn = nullptr);

    void onInit() override;
    void onClose() override;

    TextHolder *codeController() { return &m_code; }
    bool isLoading() const { return m_isLoading; }
    int countdown() const { return m_countdown; }
    bool canResend() const { return m_canResend; }
    const std::optional<QString> &phone() const { return m_phone; }
    const std::optional<QString> &email() const { return m_email; }
    const std::optional<QString> &appSignature() const { return m_appSignature; }

    // Phone and e-mail take the given values, none included; the signature only a present one.
    void setContactInfo(const std::optional<QString> &appSignature, const std::optional<QString> &email,
                        const std::optional<QString> &phone);
    // The arguments the route was opened with; they say where a verification leads.
    void setRouteArguments(const QVariantMap &arguments) { m_arguments = arguments; }

    void startTimer();
    void stopTimer();
    void resetTimer();
    bool isTimerRunning() const { return m_timerRunning; }

    QString getDisplayContact() const;

    // Both ignore a new start while one of them runs.
    QCoro::Task<> verifyOtp();
    QCoro::Task<> resendOtp();

    AuthRepository &authRepository() { return m_authRepository; }

signals:
    void changed();

private:
    void getAppSignature();
    void scheduleTick(quint64 generation);
    void tick(quint64 generation);
    void setLoading(bool loading);

    AuthRepository m_authRepository;
    TextHolder m_code;
    bool m_isLoading = false;
    int m_countdown = countdownStart;
    bool m_canResend = false;
    bool m_timerRunning = false;
    // Bumped by every start and stop, so that a tick of an old timer does nothing.
    quint64 m_timerGeneration = 0;
    std::optional<QString> m_phone;
    std::optional<QString> m_email;
    std::optional<QString> m_appSignature;
    QVariantMap m_arguments;
    QPointer<AuthController> m_signIn;
};
