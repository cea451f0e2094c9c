#pragma once

#include <QPointer>
#include <QWidget>

class AuthController;
class QPushButton;

// "/beforeLogin": how to sign in — Google, e-mail or phone — and the way to a forgotten password.
class BeforeLoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit BeforeLoginScreen(AuthController *authController, QWidget *parent = nullptr);

    QPushButton *googleButton() const { return m_google; }
    QPushButton *emailButton() const { return m_email; }
    QPushButton *phoneButton() const { return m_phone; }
    QPushButton *forgotButton() const { return m_forgot; }
    // The progress cover of the Google sign-in, while open.
    QWidget *progressCover() const { return m_cover; }

private:
    void handleGoogleSignIn();

    AuthController *m_authController;
    QPushButton *m_google;
    QPushButton *m_email;
    QPushButton *m_phone;
    QPushButton *m_forgot;
    QPointer<QWidget> m_cover;
};
