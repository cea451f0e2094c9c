/*
 * Builds the registration form: logo and heading, the name field, the phone and e-mail boxes from
 * ContactFields, a password field, the Register button and a link back to login. Every field is
 * bound to the auth controller, which holds the values. A click on Register or Enter in any of the
 * four fields calls the same registerAccount. refresh runs once at the end of construction and
 * again on each changed signal, mirroring the contact mode, password visibility and loading state.
 */
#include "account/ui/register_screen.h"

#include "account/auth_controller.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/contact_fields.h"
#include "account/ui/word_capitals.h"
#include "core/ports.h"
#include "widgets/logo.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RegisterScreen::RegisterScreen(AuthController *authController, QWidget *parent)
    : QWidget(parent), m_authController(authController)
{
    setObjectName(QStringLiteral("RegisterScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new TitleBar(QStringLiteral("Register")));
    QVBoxLayout *column = AccountForm::centredColumn(this, page, 420, false);

    column->addWidget(new Logo, 0, Qt::AlignHCenter);
    column->addWidget(AccountForm::heading(QStringLiteral("Tolven"), 26, true));
    column->addWidget(AccountForm::muted(QStringLiteral("Create your account"), 15));
    column->addSpacing(14);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("Enter your name"));
    m_name->setMaxLength(100);
    WordCapitals::install(m_name);
    AccountForm::bind(m_name, authController->nameController());
    column->addWidget(AccountForm::captioned(QStringLiteral("Full Name"), m_name));

    // Both contact boxes are added; refresh hides the one the controller's mode does not use.
    const ContactFields contact = ContactFields::add(column, authController);
    m_phoneBox = contact.phoneBox;
    m_emailBox = contact.emailBox;
    m_phone = contact.phone;
    m_email = contact.email;
    // The hint's length rule is not checked on this screen.
    m_password = addPasswordField(column, authController, QStringLiteral("Minimum 6 characters"));
    column->addSpacing(10);

    m_register = new LoadingButton(QStringLiteral("Register"));
    m_register->setObjectName(QStringLiteral("registerButton"));
    column->addWidget(m_register);

    auto *loginRow = new QHBoxLayout;
    loginRow->addStretch(1);
    auto *question = new QLabel(QStringLiteral("Already have an account? "));
    question->setTextFormat(Qt::PlainText);
    loginRow->addWidget(question);
    m_login = new QPushButton(QStringLiteral("Login"));
    m_login->setProperty("role", QStringLiteral("text"));
    m_login->setCursor(Qt::PointingHandCursor);
    loginRow->addWidget(m_login);
    loginRow->addStretch(1);
    column->addLayout(loginRow);

    // One submit action, shared by the button and by Enter in each field.
    auto submit = [this] { m_authController->registerAccount(); };
    connect(m_register, &QPushButton::clicked, this, submit);
    // The password field is passed as a plain line edit so it joins the same list as the others.
    for (QLineEdit *edit : {m_name, m_phone, m_email, static_cast<QLineEdit *>(m_password)})
        connect(edit, &QLineEdit::returnPressed, this, submit);
    // Login goes back to the previous page rather than opening a new one.
    connect(m_login, &QPushButton::clicked, this, [] { Ports::navigator().back(); });
    connect(authController, &AuthController::changed, this, &RegisterScreen::refresh);
    refresh();
}

void RegisterScreen::refresh()
{
    // Exactly one of the two boxes is visible at a time.
    m_phoneBox->setVisible(m_authController->isPhoneMode());
    m_emailBox->setVisible(!m_authController->isPhoneMode());
    m_password->setPasswordVisible(m_authController->isPasswordVisible());
    m_register->setLoading(m_authController->isLoading());
}
