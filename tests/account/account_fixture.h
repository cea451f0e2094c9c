#pragma once

#include "account/auth_controller.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "services/settings_controller.h"
#include "shell/home_fixture.h"
#include "support/confirmed_account.h"
#include "support/local_account_service.h"
#include "support/wait_until.h"

#include <QLineEdit>
#include <QTest>

// Recording ports, a fresh book and the project's account service on a local port, with nobody
// signed in.
class AccountServiceTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        secureStore.clear();
    }

    // Replaces the text of `edit` key by key, as the user types it.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    LocalAccountService server{LocalAccountService::Serve::Accounts};
};

// The sign-in controller registered over the controllers it finds as it starts.
class SignInTest : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        auth = putAuth();
    }

    AuthController *auth = nullptr;
};
