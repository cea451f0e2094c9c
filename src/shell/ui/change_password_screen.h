#pragma once

// Stand-in until the account and sign-in work lands; the account issue replaces this file.

#include "shell/ui/placeholder_page.h"

class ChangePasswordScreen : public PlaceholderPage
{
    Q_OBJECT

public:
    // Reads the current route's "isGoogleUser" (false when the map or the key is absent).
    explicit ChangePasswordScreen(QWidget *parent = nullptr);

    bool isGoogleUser() const { return m_isGoogleUser; }

private:
    bool m_isGoogleUser;
};
