/*
 * Builds the sign-in page under a title bar: the contact fields and password from ContactFields, a
 * loading Login button and a row linking to registration. The Login button and Return in any of
 * the three fields all call the controller's login. The page keeps no form state of its own: every
 * controller change runs refresh, which reapplies the mode, the password visibility and the
 * loading state.
 */
#include "account/ui/login_screen.h"

#include "account/auth_controller.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/contact_fields.h"
#include "core/ports.h"
#include "widgets/logo.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginScreen::LoginScreen(AuthController *authController, QWidget *parent)
    : QWidget(parent), m_authController(authController)
{
    setObjectName(QStringLiteral("LoginScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The way back to the choice of sign-in (phone, e-mail or Google).
    page->addWidget(new TitleBar(QString()));
    QVBoxLayout *column = AccountForm::centredColumn(this, page, 420, true);

    column->addWidget(new Logo, 0, Qt::AlignHCenter);
    column->addWidget(AccountForm::heading(QStringLiteral("Tolven"), 26, true));
    column->addWidget(AccountForm::muted(QStringLiteral("Login to your account"), 15));
    column->addSpacing(18);

    // Only the pointers are kept; the fields are already in the column and bound to the
    // controller.
    const ContactFields contact = ContactFields::add(column, authController);
    m_phoneBox = contact.phoneBox;
    m_emailBox = contact.emailBox;
    m_phone = contact.phone;
    m_email = contact.email;
    // An empty hint leaves the password field without a placeholder.
    m_password = addPasswordField(column, authController, QString());
    column->addSpacing(10);

    m_login = new LoadingButton(QStringLiteral("Login"));
    m_login->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(m_login);

    auto *registerRow = new QHBoxLayout;
    registerRow->addStretch(1);
    auto *question = new QLabel(QStringLiteral("Don't have an account? "));
    question->setTextFormat(Qt::PlainText);
    registerRow->addWidget(question);
    m_register = new QPushButton(QStringLiteral("Register"));
    m_register->setProperty("role", QStringLiteral("text"));
    m_register->setCursor(Qt::PointingHandCursor);
    registerRow->addWidget(m_register);
    registerRow->addStretch(1);
    column->addLayout(registerRow);

    auto submit = [this] { m_authController->login(); };
    connect(m_login, &QPushButton::clicked, this, submit);
    // The cast gives the initializer list a single element type, QLineEdit *.
    for (QLineEdit *edit : {m_phone, m_email, static_cast<QLineEdit *>(m_password)})
        connect(edit, &QLineEdit::returnPressed, this, submit);
    connect(m_register, &QPushButton::clicked, this,
            [] { Ports::navigator().toNamed(QStringLiteral("/register")); });
    connect(authController, &AuthController::changed, this, &LoginScreen::refresh);
    // Run once here so the page matches the controller before its first change.
    refresh();
}

void LoginScreen::refresh()
{
    // Repeats ContactFields::showMode so that later mode changes on the controller also swap the
    // field.
    m_phoneBox->setVisible(m_authController->isPhoneMode());
    m_emailBox->setVisible(!m_authController->isPhoneMode());
    m_password->setPasswordVisible(m_authController->isPasswordVisible());
    m_login->setLoading(m_authController->isLoading());
}
