#pragma once

#include "account/otp_controller.h"
#include "account/sms_code_service.h"
#include "core/controller.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class LoadingButton;
class OtpCodeField;
class QLabel;
class QPushButton;

// "/verify-otp": the six-digit code sent to a phone or e-mail address, the countdown before a new
// code can be asked for, and the resend. Reads its route arguments itself; holds the controller it
// is handed, which goes with it.
class VerifyOtpScreen : public QWidget
{
    Q_OBJECT

public:
    explicit VerifyOtpScreen(const MadeFor<OtpController> &controller, QWidget *parent = nullptr);
    ~VerifyOtpScreen() override;

    OtpController *controller() const { return m_controller; }
    OtpCodeField *codeField() const { return m_codeField; }
    QLabel *contactLabel() const { return m_contact; }
    LoadingButton *verifyButton() const { return m_verify; }
    QPushButton *resendButton() const { return m_resend; }

private:
    void refresh();

    QPointer<OtpController> m_controller;
    std::unique_ptr<SmsRetrieverImpl> m_smsRetriever;
    OtpCodeField *m_codeField;
    QLabel *m_contact;
    LoadingButton *m_verify;
    QPushButton *m_resend;
    bool m_wasLoading = false;
};
