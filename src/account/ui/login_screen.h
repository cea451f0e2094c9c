#pragma once

#include <QWidget>

class AuthController;
class LoadingButton;
class PasswordField;
class QLineEdit;
class QPushButton;
class QWidget;

// "/login": sign-in with the phone number or e-mail address chosen before, and the password; its
// back arrow returns to the choice of sign-in.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LoginScreen(AuthController *authController, QWidget *parent = nullptr);

    QLineEdit *phoneEdit() const { return m_phone; }
    QLineEdit *emailEdit() const { return m_email; }
    PasswordField *passwordEdit() const { return m_password; }
    LoadingButton *loginButton() const { return m_login; }
    QPushButton *registerButton() const { return m_register; }

private:
    void refresh();

    AuthController *m_authController;
    QWidget *m_phoneBox;
    QWidget *m_emailBox;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    PasswordField *m_password;
    LoadingButton *m_login;
    QPushButton *m_register;
};
