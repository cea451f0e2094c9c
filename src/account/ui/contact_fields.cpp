/*
 * Builds the contact inputs of the sign-in and registration forms: a phone and an e-mail line
 * edit, each bound both ways to the controller's text holder, wrapped with a caption and added to
 * the column, plus a password field whose eye press goes to the controller's
 * togglePasswordVisibility.
 */
#include "account/ui/contact_fields.h"

#include "account/auth_controller.h"
#include "account/ui/account_form_parts.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The returned struct copies only pointers to widgets already placed in the column; the visible
// box starts from the controller's current mode.
ContactFields ContactFields::add(QVBoxLayout *column, AuthController *controller)
{
    ContactFields fields;
    fields.phone = new QLineEdit;
    fields.phone->setObjectName(QStringLiteral("phoneField"));
    fields.phone->setPlaceholderText(QStringLiteral("01XXXXXXXXX"));
    fields.phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields.phone->setMaxLength(20);
    AccountForm::bind(fields.phone, controller->phoneController());
    fields.email = new QLineEdit;
    fields.email->setObjectName(QStringLiteral("emailField"));
    fields.email->setPlaceholderText(QStringLiteral("example@gmail.com"));
    fields.email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    fields.email->setMaxLength(254);
    AccountForm::bind(fields.email, controller->emailController());
    fields.phoneBox = AccountForm::captioned(QStringLiteral("Phone Number"), fields.phone);
    fields.emailBox = AccountForm::captioned(QStringLiteral("Email"), fields.email);
    column->addWidget(fields.phoneBox);
    column->addWidget(fields.emailBox);
    fields.showMode(controller->isPhoneMode());
    return fields;
}

// Exactly one of the two boxes shows: the phone box in phone mode, the e-mail box otherwise.
void ContactFields::showMode(bool phoneMode) const
{
    phoneBox->setVisible(phoneMode);
    emailBox->setVisible(!phoneMode);
}

PasswordField *addPasswordField(QVBoxLayout *column, AuthController *controller, const QString &hint)
{
    auto *password = new PasswordField;
    password->setObjectName(QStringLiteral("passwordField"));
    password->setPlaceholderText(hint);
    // Up to 128 characters, the same limit as the fields of the password screens.
    password->setMaxLength(128);
    AccountForm::bind(password, controller->passwordController());
    QObject::connect(password, &PasswordField::toggleRequested, controller,
                     &AuthController::togglePasswordVisibility);
    column->addWidget(AccountForm::captioned(QStringLiteral("Password"), password));
    return password;
}
