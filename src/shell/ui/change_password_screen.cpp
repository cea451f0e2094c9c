/*
 * Shows a fixed "Change Password" title and message through PlaceholderPage, and reads the current
 * route's "isGoogleUser" argument once, at construction.
 */
#include "shell/ui/change_password_screen.h"

#include "core/ports.h"

ChangePasswordScreen::ChangePasswordScreen(QWidget *parent)
    : PlaceholderPage(QStringLiteral("Change Password"),
                      QStringLiteral("Changing the password comes with the account screens."), parent),
      m_isGoogleUser(Ports::navigator().arguments().value(QStringLiteral("isGoogleUser")).toBool())
{
    setObjectName(QStringLiteral("ChangePasswordScreen"));
}
