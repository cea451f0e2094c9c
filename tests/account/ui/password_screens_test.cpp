// The password flows through their screens, offscreen, against the project's account service.

#include "account/account_fixture.h"
#include "account/password_controller.h"
#include "account/secure_storage.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/otp_code_field.h"
#include "account/ui/password_screens.h"
#include "app/app_controllers.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each helper works on the service directly through `server`, not through any screen, so it can
// set up or probe an account without touching the forms under test.
class PasswordScreensTest : public AccountServiceTest
{
protected:
    // A confirmed account with `password`; its token is stored when `signedIn`.
    void account(const QString &email, const QString &password, bool signedIn)
    {
        // `registerAccount` yields the new account's token; only when `signedIn` is true is it
        // written under `SecureStorage::tokenKey`, otherwise it is dropped and the flow starts
        // signed out.
        const QString token = registerAccount(server, email, password).token;
        if (signedIn)
            secureStore.write(SecureStorage::tokenKey, token);
    }

    // Whether the service signs `email` in with `password`.
    bool signsIn(const QString &email, const QString &password)
    {
        // The login request is built by hand and passed straight to the service's handler, so
        // checking a password bypasses the screens and the password controller entirely.
        AccountService::Request request{"POST",
                                        QStringLiteral("/auth/login/email"),
                                        {},
                                        {},
                                        "application/json",
                                        QJsonDocument(QJsonObject{{"email", email}, {"password", password}})
                                            .toJson(QJsonDocument::Compact)};
        // Only a 200 status counts as signed in; any refusal or error status reads as false.
        return server.accounts().handle(request).status == 200;
    }
};

TEST_F(PasswordScreensTest, AForgottenPasswordIsResetThroughTheCodeFromTheOutbox)
{
    account(QStringLiteral("rina@example.com"), QStringLiteral("old secret"), false);
    navigator.toNamed(QStringLiteral("/forgot-password"), {});
    // The forgot screen reaches its controller through `AppControllers::freshPassword`, while the
    // reset screen below uses `AppControllers::password`; the reset succeeding with the token from
    // this verification shows both reach the same controller.
    auto forgot = std::make_unique<ForgotPasswordScreen>(&AppControllers::freshPassword);
    PasswordController *controller = forgot->controller();
    // Phone mode is selected at the start, so its button is disabled; clicking the email button
    // switches mode and disables that button instead.
    EXPECT_FALSE(forgot->phoneButton()->isEnabled());
    QTest::mouseClick(forgot->emailButton(), Qt::LeftButton);
    EXPECT_FALSE(forgot->emailButton()->isEnabled());
    // The blanks around the address are typed on purpose: the request body checked below carries
    // the address trimmed.
    type(forgot->contactEdit(), QStringLiteral(" rina@example.com "));
    QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return controller->isOtpSent(); }));
    EXPECT_EQ(notices.lastSuccess(), "OTP sent to your email");
    EXPECT_EQ(server.requests().last().body, R"({"email":"rina@example.com"})");
    // Sending a code swaps the contact stage for the code stage; `isVisibleTo` is used because the
    // screen is never shown.
    EXPECT_TRUE(forgot->codeStage()->isVisibleTo(forgot.get()));
    EXPECT_FALSE(forgot->contactStage()->isVisibleTo(forgot.get()));

    // The code completes the field and is checked at once.
    QTest::keyClicks(forgot->codeField(), server.accounts().lastCodeFor(QStringLiteral("rina@example.com")));
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/reset-password"; }));
    // The route changes before loading ends, so both are awaited before the notice and the reset
    // token are read.
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    EXPECT_EQ(notices.lastSuccess(), "OTP verified! Set your new password.");
    ASSERT_TRUE(controller->resetToken());

    ResetPasswordScreen reset(&AppControllers::password);
    // The trailing blank is kept: the confirmation without it is refused as a mismatch, and later
    // only the password with the blank signs in, so password fields are not trimmed.
    type(reset.passwordEdit(), QStringLiteral("new secret "));
    type(reset.confirmEdit(), QStringLiteral("new secret"));
    QTest::mouseClick(reset.resetButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), "Passwords do not match");
    type(reset.confirmEdit(), QStringLiteral("new secret "));
    QTest::mouseClick(reset.resetButton(), Qt::LeftButton);
    // A successful reset replaces the whole navigator stack, leaving only the before-login route.
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/beforeLogin"; }));
    EXPECT_EQ(notices.lastSuccess(), "Password reset successfully! Please login.");
    EXPECT_EQ(navigator.stack(), QStringList{"/beforeLogin"});
    EXPECT_TRUE(signsIn(QStringLiteral("rina@example.com"), QStringLiteral("new secret ")));
    EXPECT_FALSE(signsIn(QStringLiteral("rina@example.com"), QStringLiteral("old secret")));
    // The reset also empties the contact field of the controller that sent the code.
    EXPECT_TRUE(controller->contactController()->text().isEmpty());
}

// Every refusal here is decided before sending; the service receives no request at all.
TEST_F(PasswordScreensTest, TheForgotScreenChecksItsInputBeforeSending)
{
    navigator.toNamed(QStringLiteral("/forgot-password"), {});
    ForgotPasswordScreen forgot(&AppControllers::freshPassword);
    PasswordController *controller = forgot.controller();
    // Blank-only input counts as empty, and the message names the phone because phone mode is the
    // default.
    type(forgot.contactEdit(), QStringLiteral("   "));
    QTest::mouseClick(forgot.sendButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), "Please enter phone number");
    // Switching to email mode clears whatever was in the contact field.
    QTest::mouseClick(forgot.emailButton(), Qt::LeftButton);
    EXPECT_TRUE(forgot.contactEdit()->text().isEmpty());
    QTest::mouseClick(forgot.sendButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), "Please enter email");

    // Five characters fail the six-digit check, so verification stops before any request.
    controller->codeController()->setText(QStringLiteral("12345"));
    QCoro::waitFor(controller->verifyForgotOtp());
    EXPECT_EQ(notices.lastError(), "Please enter 6-digit OTP");
    EXPECT_TRUE(server.requests().isEmpty());

    // A six-character code with a blank passes the length check and goes trimmed.
    controller->contactController()->setText(QStringLiteral("rina@example.com"));
    // The length check runs on the raw text, where "12345 " has six characters, but the code sent
    // is trimmed to five.
    controller->codeController()->setText(QStringLiteral("12345 "));
    // The task is kept and polled with `isReady` so the event loop keeps running while the reply
    // arrives.
    auto task = controller->verifyForgotOtp();
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(server.requests().last().body, R"({"email":"rina@example.com","otp":"12345"})");
}

TEST_F(PasswordScreensTest, AResetWithoutItsTokenStartsAgain)
{
    navigator.toNamed(QStringLiteral("/forgot-password"), {});
    // No code is verified in this test, so the controller the reset screen reaches holds no reset
    // token.
    ForgotPasswordScreen forgot(&AppControllers::freshPassword);
    navigator.toNamed(QStringLiteral("/reset-password"), {});
    ResetPasswordScreen reset(&AppControllers::password);
    type(reset.passwordEdit(), QStringLiteral("secret1"));
    type(reset.confirmEdit(), QStringLiteral("secret1"));
    // With no reset token, submitting sends nothing and redirects to the forgot screen instead.
    QTest::mouseClick(reset.resetButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), "Session expired. Please start again.");
    // `offNamed` replaces the current route rather than pushing one; the navigator logs each call
    // as text.
    EXPECT_EQ(navigator.log.last(), "offNamed /forgot-password");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PasswordScreensTest, TheSignedInAccountChangesOrSetsItsPassword)
{
    account(QStringLiteral("rina@example.com"), QStringLiteral("secret1"), true);
    navigator.toNamed(QStringLiteral("/profile"), {});
    navigator.toNamed(QStringLiteral("/change-password"), {});
    auto change = std::make_unique<ChangePasswordScreen>(&AppControllers::password);
    EXPECT_FALSE(change->isGoogleUser());
    ASSERT_NE(change->currentEdit(), nullptr);
    struct Case
    {
        // `error` is the notice each row must produce.
        const char *current, *fresh, *confirm, *error;
    };
    // Each row trips a different local check: an empty current password, a new password under six
    // characters, and a confirmation that differs only by a trailing blank.
    const Case refused[] = {
        {"", "secret22", "secret22", "Please enter current password"},
        {"secret1", "12345", "12345", "New password must be at least 6 characters"},
        {"secret1", "secret22", "secret22 ", "Passwords do not match"},
    };
    // All three fields are retyped for every row, so no row depends on what the previous one left.
    for (const Case &c : refused) {
        type(change->currentEdit(), QString::fromUtf8(c.current));
        type(change->newEdit(), QString::fromUtf8(c.fresh));
        type(change->confirmEdit(), QString::fromUtf8(c.confirm));
        QTest::mouseClick(change->submitButton(), Qt::LeftButton);
        EXPECT_EQ(notices.lastError(), c.error) << c.error;
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // The new-password field still holds "secret22" from the last row; only the current password
    // and confirmation are retyped, so this attempt passes the local checks and is refused by the
    // service.
    type(change->currentEdit(), QStringLiteral("wrong one"));
    type(change->confirmEdit(), QStringLiteral("secret22"));
    QTest::mouseClick(change->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !change->controller()->isLoading(); }));
    EXPECT_FALSE(notices.lastError().isEmpty());
    // A refusal from the service leaves the typed new password in place.
    EXPECT_EQ(change->newEdit()->text(), "secret22");

    type(change->currentEdit(), QStringLiteral("secret1"));
    QTest::mouseClick(change->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !change->controller()->isLoading(); }));
    EXPECT_EQ(notices.lastSuccess(), "Password changed successfully");
    // On success the screen returns to the profile route that was pushed before it.
    EXPECT_EQ(navigator.currentRoute(), "/profile");
    EXPECT_TRUE(signsIn(QStringLiteral("rina@example.com"), QStringLiteral("secret22")));
    change.reset();

    // Without a token: "Not logged in", nothing sent.
    secureStore.clear();
    // The request count is taken now so the check at the end proves this attempt sent nothing.
    const int sent = server.requests().size();
    // The `isGoogleUser` route argument puts the screen in set-password mode: no current-password
    // field and a different button label.
    navigator.toNamed(QStringLiteral("/change-password"), {{"isGoogleUser", true}});
    ChangePasswordScreen set(&AppControllers::password);
    EXPECT_TRUE(set.isGoogleUser());
    EXPECT_EQ(set.currentEdit(), nullptr);
    EXPECT_EQ(set.submitButton()->text(), "Set Password");
    type(set.newEdit(), QStringLiteral("secret33"));
    type(set.confirmEdit(), QStringLiteral("secret33"));
    QTest::mouseClick(set.submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !set.controller()->isLoading(); }));
    EXPECT_EQ(notices.lastError(), "Not logged in");
    EXPECT_EQ(server.requests().size(), sent);
}

} // namespace
