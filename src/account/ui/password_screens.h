#pragma once

#include "core/controller.h"

#include <QWidget>
#include <memory>
#include <vector>

class LoadingButton;
class OtpCodeField;
class PasswordController;
class PasswordField;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SmsRetrieverImpl;

// "/forgot-password": the contact of the account (phone or e-mail), then the code sent there. Each
// opening starts afresh with a controller of its own, which the reset screen above it shares.
class ForgotPasswordScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ForgotPasswordScreen(const MadeFor<PasswordController> &controller, QWidget *parent = nullptr);
    ~ForgotPasswordScreen() override;

    PasswordController *controller() const { return m_controller; }
    QPushButton *phoneButton() const { return m_phoneMode; }
    QPushButton *emailButton() const { return m_emailMode; }
    QLineEdit *contactEdit() const { return m_contact; }
    LoadingButton *sendButton() const { return m_send; }
    OtpCodeField *codeField() const { return m_codeField; }
    LoadingButton *verifyButton() const { return m_verify; }
    QPushButton *changeContactButton() const { return m_changeContact; }
    QWidget *contactStage() const { return m_contactStage; }
    QWidget *codeStage() const { return m_codeStage; }

private:
    // Construction steps, top to bottom.
    void buildContactStage(QVBoxLayout *column);
    void buildCodeStage(QVBoxLayout *column);
    void connectController();

    void refresh();
    void showCodeField();

    PasswordController *m_controller;
    std::vector<std::unique_ptr<SmsRetrieverImpl>> m_smsRetrievers;
    QWidget *m_contactStage;
    QWidget *m_codeStage;
    QPushButton *m_phoneMode;
    QPushButton *m_emailMode;
    QLabel *m_contactCaption;
    QLineEdit *m_contact;
    LoadingButton *m_send;
    QLabel *m_maskedContact;
    QVBoxLayout *m_codeSlot;
    OtpCodeField *m_codeField = nullptr;
    LoadingButton *m_verify;
    QPushButton *m_changeContact;
    bool m_codeStageShown = false;
};

// "/reset-password": the new password, with the reset token of the forgot-password screen below.
class ResetPasswordScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ResetPasswordScreen(const MadeFor<PasswordController> &controller, QWidget *parent = nullptr);
    ~ResetPasswordScreen() override;

    PasswordField *passwordEdit() const { return m_password; }
    PasswordField *confirmEdit() const { return m_confirm; }
    LoadingButton *resetButton() const { return m_reset; }

private:
    void refresh();

    PasswordController *m_controller;
    PasswordField *m_password;
    PasswordField *m_confirm;
    LoadingButton *m_reset;
};

// "/change-password": the signed-in account's password changed, or, with "isGoogleUser", a first
// password set for an account made through Google sign-in.
class ChangePasswordScreen : public QWidget
{
    Q_OBJECT

public:
    // Reads the current route's "isGoogleUser" (false when absent or none).
    explicit ChangePasswordScreen(const MadeFor<PasswordController> &controller, QWidget *parent = nullptr);
    ~ChangePasswordScreen() override;

    bool isGoogleUser() const { return m_isGoogleUser; }
    PasswordController *controller() const { return m_controller; }
    PasswordField *currentEdit() const { return m_current; }
    PasswordField *newEdit() const { return m_new; }
    PasswordField *confirmEdit() const { return m_confirm; }
    LoadingButton *submitButton() const { return m_submit; }

private:
    void refresh();

    bool m_isGoogleUser;
    PasswordController *m_controller;
    PasswordField *m_current = nullptr;
    PasswordField *m_new;
    PasswordField *m_confirm;
    LoadingButton *m_submit;
};
