#pragma once

#include <QString>

class AuthController;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class PasswordField;

// The phone and e-mail fields of the sign-in and registration forms (one shows, by the mode), and
// their password field, bound to the account controller's shared form.
struct ContactFields
{
    QWidget *phoneBox = nullptr;
    QWidget *emailBox = nullptr;
    QLineEdit *phone = nullptr;
    QLineEdit *email = nullptr;

    static ContactFields add(QVBoxLayout *column, AuthController *controller);
    void showMode(bool phoneMode) const;
};

PasswordField *addPasswordField(QVBoxLayout *column, AuthController *controller, const QString &hint);
