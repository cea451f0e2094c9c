#pragma once

#include <QWidget>

class AuthController;
class LoadingButton;
class PasswordField;
class QLineEdit;
class QPushButton;

// "/register": a new account with name, the phone number or e-mail address chosen before, and a
// password; the code that confirms it comes next.
class RegisterScreen : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterScreen(AuthController *authController, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *phoneEdit() const { return m_phone; }
    QLineEdit *emailEdit() const { return m_email; }
    PasswordField *passwordEdit() const { return m_password; }
    LoadingButton *registerButton() const { return m_register; }
    QPushButton *loginButton() const { return m_login; }

private:
    void refresh();

    AuthController *m_authController;
    QWidget *m_phoneBox;
    QWidget *m_emailBox;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    PasswordField *m_password;
    LoadingButton *m_register;
    QPushButton *m_login;
};
