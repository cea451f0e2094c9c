// Sign-in, registration and code verification through the real screens, offscreen, against the
// project's account service (or the scripted double where a misbehaving server is needed).

#include "account/account_fixture.h"
#include "account/auth_controller.h"
#include "account/contact_mask.h"
#include "account/otp_controller.h"
#include "account/secure_storage.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/before_login_screen.h"
#include "account/ui/login_screen.h"
#include "account/ui/otp_code_field.h"
#include "account/ui/register_screen.h"
#include "account/ui/verify_otp_screen.h"
#include "app/app_controllers.h"
#include "app/initial_bindings.h"
#include "backup/auto_restore_controller.h"
#include "backup/unified_import_export_controller.h"
#include "core/first_frame_loads.h"
#include "db/app_database.h"
#include "services/settings_controller.h"
#include "shell/ui/backup_status_dialogs.h"
#include "shell/ui/splash_screen.h"
#include "support/cut_off_server.h"
#include "support/local_account_service.h"
#include "support/stubborn_secure_store.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for the screen tests, built on SignInTest. It adds helpers that put accounts and backups
// on the in-process service, and helpers that pump the event loop and the fake clock until a
// condition holds. `token` and `userId` are filled by existingAccount and read by
// serviceHoldsBookWith and by SignOutTest, so existingAccount must run before either of them.
class AccountScreensTest : public SignInTest
{
protected:
    // An account made (and confirmed when `verified`) on the service, as an earlier run of the app
    // would have.
    void existingAccount(const QString &email, const QString &password, bool verified = true)
    {
        // The account is made by calling the service's own registration directly. No screen or
        // controller of the app takes part, so the app's route log and notices stay untouched.
        const ServiceAccount account = registerAccount(server, email, password, verified);
        // Kept so that later helpers can act as this account: the bearer token for direct uploads,
        // and the id for the secure store and the book binding.
        token = account.token;
        userId = account.userId;
    }

    // Puts a backup of a book with one category, `category`, on the service for the account made
    // last, as an upload from another computer would have; the local book stays empty.
    void serviceHoldsBookWith(const QString &category)
    {
        // The category goes into the real local book, and the real export builds the document from
        // it. The fixed seconds value keeps the created time the same on every run.
        db().addCategory({.name = category, .order = 0, .createdAt = Timestamp::fromSecs(1'700'000'000)});
        // The user id is in the secure store only while the document is built. The store is
        // cleared a few lines below, so the test starts without a sign-in.
        secureStore.write(SecureStorage::userIdKey, userId);
        // readAll takes the whole built document as bytes. It is posted to the service unchanged.
        const QByteArray document =
            registry().find<UnifiedImportExportController>()->buildUploadDocument()->readAll();
        // After the build the local book and the secure store are emptied. Only the service then
        // holds the category, which is the state where a sign-in finds a backup the book lacks.
        db().deleteFullDatabase();
        secureStore.clear();
        // The request goes straight to the service's handler with the account's bearer token, not
        // through the app's client. ASSERT_EQ stops the test at once if the service did not answer
        // 200, since every later step depends on the stored backup.
        AccountService::Request upload{
            "POST",  QStringLiteral("/backup/upload"), {}, "Bearer " + token.toUtf8(), "application/json",
            document};
        ASSERT_EQ(server.accounts().handle(upload).status, 200);
    }

    // Names in the order getAllCategories returns them. Tests that only care about which names are
    // present sort the list themselves.
    QStringList categoryNames()
    {
        QStringList names;
        for (const auto &category : db().getAllCategories())
            names << category.name;
        return names;
    }

    // Runs the event loop and the fake clock until the route is `route`, bounded in real time so
    // that a busy machine (the service answers from the same process) gets its turn.
    bool runUntilRoute(const QString &route)
    {
        // Each poll moves the fake clock by 50 ms, so timers in the restore steps fire, while
        // waitUntil gives the event loop and the in-process service their turn. The result is
        // false if the route never matches within waitUntil's real-time bound.
        return waitUntil([&] {
            clock.advance(50);
            return navigator.currentRoute() == route;
        });
    }

    bool idle()
    {
        // True once the auth controller reports no operation running. Unlike runUntilRoute it
        // never moves the fake clock, so a step that waits on a timer does not finish while idle()
        // waits.
        return waitUntil([this] { return !auth->isLoading(); });
    }

    // The sign-in form's fields as the user leaves them, in email mode; the caller signs in.
    void fillEmailSignIn(const QString &email, const QString &password)
    {
        // Writes the controller's text directly, with no screen built. The tests that use this
        // helper call login() themselves.
        auth->setPhoneMode(false);
        auth->emailController()->setText(email);
        auth->passwordController()->setText(password);
    }

    // Bearer token and id of the account made last by existingAccount. Both stay empty until it
    // runs.
    QString token;
    QString userId;
};

TEST_F(AccountScreensTest, ANewUserRegistersByEmailVerifiesTheCodeFromTheOutboxAndLandsHome)
{
    // Email mode is set on the shared controller before the screen is built. The form then shows
    // the email field rather than the phone field.
    auth->setPhoneMode(false);
    RegisterScreen form(auth);
    type(form.nameEdit(), QStringLiteral("Rina Akter"));
    // The trailing blank goes in through the real widget. The route arguments checked below hold
    // the address without it.
    type(form.emailEdit(), QStringLiteral("rina@example.com "));
    type(form.passwordEdit(), QStringLiteral("secret1"));
    QTest::mouseClick(form.registerButton(), Qt::LeftButton);
    // idle() only means the register call ended. The route check right after confirms that the
    // code screen was opened.
    ASSERT_TRUE(idle());

    EXPECT_EQ(notices.lastSuccess(), "OTP sent to your email");
    ASSERT_EQ(navigator.currentRoute(), "/verify-otp");
    const QVariantMap arguments = navigator.arguments();
    // QVariantMap keeps its keys sorted, so comparing the whole list also proves that no other
    // argument, such as appSignature, was passed.
    EXPECT_EQ(arguments.keys(),
              (QStringList{"email", "phone"})); // no app signature from an e-mail registration
    EXPECT_EQ(arguments.value("email").toString(), "rina@example.com");
    EXPECT_TRUE(arguments.value("phone").isNull());
    EXPECT_FALSE(SecureStorage::isLoggedIn()); // registration stores nothing

    // The six-digit code is read from the service's outbox for that address, as the user would
    // read it from their mail.
    const QString code = server.accounts().lastCodeFor(QStringLiteral("rina@example.com"));
    ASSERT_EQ(code.size(), 6);
    VerifyOtpScreen verify(&AppControllers::otp);
    // formatContact masks the address: the first three characters of the part before the @, four
    // stars, then the domain.
    EXPECT_EQ(verify.contactLabel()->text(), "rin****@example.com");
    // Only the digits are typed and no button is clicked. Completing the sixth digit is what
    // starts the verification.
    QTest::keyClicks(verify.codeField(), code);
    // The verification, the storing of the sign-in and the navigation all run asynchronously. The
    // wait ends once the route is home.
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/"; }));

    EXPECT_EQ(navigator.log.last(), "offAllNamed /");
    EXPECT_EQ(notices.lastSuccess(), "Account verified successfully!");
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_EQ(secureStore.read("user_email"), QStringLiteral("rina@example.com"));
    EXPECT_EQ(secureStore.read("user_name"), QStringLiteral("Rina Akter"));
    // Exactly one verify request reached the service. A password sign-in asks for the backup
    // status once; the code path asks zero times.
    EXPECT_EQ(server.count("/auth/verify-otp"), 1);
    // The code path asks for no backup.
    EXPECT_EQ(server.count("/backup/status"), 0);
}

// A code verified after a registration signs the new account in over the book as a sign-in does:
// a book that holds another account's data is asked about first (declined, the new account is
// signed out again and the book stays theirs), and the book is bound to the account that keeps it,
// so that a later sign-in of another account asks in turn. Still no backup is asked for.
TEST_F(AccountScreensTest, ACodeVerifiedOverAnotherAccountsBookAsksBeforeTheBookChangesHands)
{
    // Each case sets who owns the book (the last-user preference, empty for none), whether the
    // book holds data, and the answer queued for the confirmation. std::nullopt means no question
    // is expected.
    const struct
    {
        const char *name;
        QString bookOwner;
        bool bookHoldsData;
        std::optional<bool> answer;
    } cases[] = {
        {"a fresh book", QString(), false, std::nullopt},
        {"an emptied book of another account", QStringLiteral("someone-else"), false, std::nullopt},
        {"another account's book, kept", QStringLiteral("someone-else"), true, false},
        {"another account's book, taken over", QStringLiteral("someone-else"), true, true},
    };
    // Numbers the cases so that each registers a new address, which the service would otherwise
    // already hold from an earlier case.
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString email = QStringLiteral("rina%1@example.com").arg(++made);
        // An empty owner removes the key rather than storing an empty string, which is how a book
        // with no account looks.
        if (c.bookOwner.isEmpty())
            preferences.remove(AuthController::lastUserIdKey);
        else
            preferences.setString(AuthController::lastUserIdKey, c.bookOwner);
        // Only cases with data get a category. An emptied book of another account therefore has an
        // owner but no rows, and is not asked about.
        if (c.bookHoldsData)
            db().addCategory({.name = QStringLiteral("তাদের"),
                              .order = 0,
                              .createdAt = Timestamp::fromSecs(1'700'000'000)});
        // The dialog double hands out queued answers in order. The answer must be queued before
        // registerAccount runs the flow.
        if (c.answer)
            dialogs.confirmAnswers.enqueue(*c.answer);
        // dialogs.confirms collects the questions of every case, so each case counts only what it
        // added.
        const qsizetype askedBefore = dialogs.confirms.size();

        auth->setPhoneMode(false);
        auth->nameController()->setText(QStringLiteral("Rina Akter"));
        auth->emailController()->setText(email);
        auth->passwordController()->setText(QStringLiteral("secret1"));
        // registerAccount is called on the controller without a screen. idle() then waits for the
        // register request to finish.
        auth->registerAccount();
        ASSERT_TRUE(idle());
        ASSERT_EQ(navigator.currentRoute(), "/verify-otp");
        VerifyOtpScreen verify(&AppControllers::otp);
        QTest::keyClicks(verify.codeField(), server.accounts().lastCodeFor(email));
        // Only a declined question ends on the choice screen. A fresh book, an emptied book and an
        // accepted take-over all land home.
        const QString landing = c.answer == std::optional<bool>(false) ? "/beforeLogin" : "/";
        ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == landing; }));
        // The route can change before the controller's operation ends. Waiting for loading to stop
        // means the checks below see the final stored state.
        ASSERT_TRUE(waitUntil([&] { return !verify.controller()->isLoading(); }));

        // Exactly one question when an answer was queued, and none otherwise.
        EXPECT_EQ(dialogs.confirms.size() - askedBefore, c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(dialogs.confirms.last().title, "This book belongs to another account");
        }
        // kept is true for std::nullopt and for true; only a declined question signs the new
        // account out.
        const bool kept = c.answer != std::optional<bool>(false);
        EXPECT_EQ(SecureStorage::isLoggedIn(), kept);
        const QString newAccount = kept ? SecureStorage::getUserId().value_or(QString()) : QString();
        // When the sign-in is kept, the book is bound to the new account's id. When declined, the
        // earlier owner stays recorded; for the fresh book that recorded owner is the removed key,
        // read back as an empty string.
        EXPECT_EQ(preferences.getString(AuthController::lastUserIdKey).value_or(QString()),
                  kept ? newAccount : c.bookOwner);
        // No case removes or downloads rows: the book's category stays only where the case put
        // one, even after a take-over.
        EXPECT_EQ(categoryNames(), c.bookHoldsData ? QStringList{"তাদের"} : QStringList());
        EXPECT_EQ(server.count("/backup/status"), 0);

        // Sign-in and book are reset for the next case. The owner preference is rewritten at the
        // top of each loop.
        secureStore.clear();
        db().deleteFullDatabase();
    }
}

TEST_F(AccountScreensTest, TheNameFieldStartsEveryTypedWordWithACapital)
{
    // The register screen is built on the shared auth controller, so the name typed here also
    // shows in nameController.
    RegisterScreen form(auth);
    QLineEdit *name = form.nameEdit();
    // Only the first letter of each word is changed to a capital, and other letters stay as typed.
    // So "ANIK" keeps its capitals, a double blank still starts just one word, and letters after
    // an apostrophe or a hyphen stay lower case.
    const QList<std::pair<QString, QString>> cases = {
        {"rina akter", "Rina Akter"},
        {"mc  donald o'neil-khan", "Mc  Donald O'neil-khan"},
        {"ANIK roy", "ANIK Roy"},
    };
    for (const auto &[typed, shown] : cases) {
        // type is the fixture's helper. The checks after it show that the widget and the
        // controller's text stay in step.
        type(name, typed);
        EXPECT_EQ(name->text(), shown) << typed.toStdString();
        EXPECT_EQ(auth->nameController()->text(), shown) << "the form's value follows";
    }

    // Scripts without capitals pass unchanged.
    name->clear();
    for (const QString &letter : {QStringLiteral("র"), QStringLiteral(" "), QStringLiteral("আ")}) {
        // Each letter arrives as a key press that carries only text and no Qt key code. Letters
        // with no upper case pass through unchanged.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
        QCoreApplication::sendEvent(name, &press);
    }
    EXPECT_EQ(name->text(), QStringLiteral("র আ"));

    // A letter typed after the user moved back into a word stays as typed; pasted text too.
    type(name, QStringLiteral("rina"));
    // The cursor sits after the first letter, so the x goes inside a word and is not turned into a
    // capital.
    name->setCursorPosition(1);
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), "Rxina");
    name->clear();
    // insert() puts text in without key events, so the pasted words keep their lower case.
    name->insert(QStringLiteral("pasted name"));
    EXPECT_EQ(name->text(), "pasted name");
}

TEST_F(AccountScreensTest, ASignInStoresTheAccountAndGoesHomeWhenTheServiceHoldsNoBackup)
{
    // The account's password has blanks at both ends, and the same text is typed below. The
    // address is typed with blanks before it, and the sign-in must still succeed.
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("  spaced pw  "));
    auth->setPhoneMode(false);
    LoginScreen login(auth);
    // isVisibleTo checks visibility relative to the screen without showing it. In email mode the
    // phone field is hidden.
    EXPECT_FALSE(login.phoneEdit()->isVisibleTo(&login));
    type(login.emailEdit(), QStringLiteral("  rina@example.com"));
    type(login.passwordEdit(), QStringLiteral("  spaced pw  "));
    // Return in the password field submits the form; no button is clicked.
    QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
    ASSERT_TRUE(idle());

    // Comparing with an empty list makes any error notice, not just the last one, fail the test.
    EXPECT_EQ(notices.errors(), QStringList());
    EXPECT_EQ(notices.lastSuccess(), "Login successful!");
    EXPECT_TRUE(auth->isLoggedIn());
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    // A password sign-in asks the backup status once. With no backup held it goes straight home
    // rather than to the restore screen.
    EXPECT_EQ(server.count("/backup/status"), 1);
    EXPECT_EQ(navigator.log.last(), "offAllNamed /");
    // The form keeps its text.
    EXPECT_EQ(auth->emailController()->text(), "  rina@example.com");
}

TEST_F(AccountScreensTest, ASignInWithABackupOnTheServiceRunsTheRestoreStepsAndEndsHomeWithTheBook)
{
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
    // The service holds a backup with one category while the local book is empty. That is the
    // state in which the sign-in goes to the restore screen.
    serviceHoldsBookWith(QStringLiteral("ভাড়া"));
    ASSERT_TRUE(categoryNames().isEmpty());

    QStringList steps;
    fillEmailSignIn(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
    auth->login();
    // The route changes as soon as the restore screen is opened, so the status is still the first
    // one. The connection made next records every later step.
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/auto-restore"; }));
    auto *progress = auth->restoreProgress();
    EXPECT_EQ(progress->restoreStatus(), "Initializing...");
    // The lambda appends status and progress on each change signal. Because the progress object is
    // the context, the connection ends when that object goes.
    QObject::connect(progress, &AutoRestoreController::changed, progress, [&] {
        steps << QStringLiteral("%1 %2").arg(progress->restoreStatus()).arg(progress->restoreProgress());
    });
    // The restore steps run on the fake clock, which runUntilRoute moves until home is reached.
    ASSERT_TRUE(runUntilRoute(QStringLiteral("/")));
    ASSERT_TRUE(idle());
    // The list is compared whole, so a missing, extra or reordered step fails the test. arg() of
    // the final 1.0 prints "1".
    EXPECT_EQ(steps,
              (QStringList{"Connecting to server... 0.1", "Downloading backup... 0.15",
                           "Processing data... 0.25", "Verifying data... 0.35", "Preparing import... 0.45",
                           "Finalizing... 0.92", "Updating settings... 0.96", "Completed! 1"}));
    // The last two navigations, taken from the end of the log: the restore screen, then home.
    EXPECT_EQ(navigator.log.mid(navigator.log.size() - 2),
              (QStringList{"offAllNamed /auto-restore", "offAllNamed /"}));
    EXPECT_EQ(categoryNames(), QStringList{"ভাড়া"});
    // Once the restored book matches the service's backup, automatic uploads are not held.
    EXPECT_FALSE(registry().find<OnlineBackupService>()->automaticUploadsHeld());
}

TEST_F(AccountScreensTest, AFailedRestoreAfterSignInSaysSoInsteadOfCompletedAndGoesHome)
{
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
    // The document carries a backup_type the import does not take. The service stores it anyway,
    // so the download succeeds and the import refuses it.
    AccountService::Request upload{"POST",
                                   QStringLiteral("/backup/upload"),
                                   {},
                                   "Bearer " + token.toUtf8(),
                                   "application/json",
                                   R"({"backup_type":"something else"})"};
    // ASSERT_EQ stops the test if the service did not keep this document, since the failure being
    // tested needs it held there.
    ASSERT_EQ(server.accounts().handle(upload).status, 200);
    fillEmailSignIn(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
    auth->login();
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/auto-restore"; }));
    auto *progress = auth->restoreProgress();
    QStringList statuses;
    QObject::connect(progress, &AutoRestoreController::changed, progress,
                     [&] { statuses << progress->restoreStatus(); });
    ASSERT_TRUE(runUntilRoute(QStringLiteral("/")));
    ASSERT_TRUE(idle());
    // The last status shown is the controller's failure text, and "Completed!" never appears at
    // any step.
    EXPECT_EQ(statuses.last(), AuthController::restoreFailedText);
    EXPECT_FALSE(statuses.contains("Completed!"));
    // The notice is the import's own text for a backup it cannot read.
    EXPECT_EQ(notices.lastError(), UnifiedImportExportController::invalidBackupText);
    // The backup never reached this book: no automatic upload may replace it.
    EXPECT_TRUE(registry().find<OnlineBackupService>()->automaticUploadsHeld());
    // Both gates stay closed: uploads are held, and the known status does not allow an automatic
    // upload.
    EXPECT_FALSE(registry().find<OnlineBackupService>()->statusAllowsAutomaticUpload());
}

// A sign-in whose status call fails cannot know whether the service holds a backup: automatic
// uploads wait until a later status read says there is none, and a backup found then is never
// replaced by the book that lacks it.
TEST_F(AccountScreensTest, ASignInThatCouldNotReadTheBackupStatusLetsNoUploadReplaceABackupFoundLater)
{
    // One case where the service holds a backup and one where it holds none, each with its own
    // account.
    struct Case
    {
        const char *email;
        bool serviceHoldsBackup;
    };
    // Each case signs in a different address, so one account's status answers cannot leak into the
    // other case.
    const Case cases[] = {{"rina@example.com", true}, {"mitu@example.com", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email);
        existingAccount(QString::fromLatin1(c.email), QStringLiteral("secret1"));
        if (c.serviceHoldsBackup)
            serviceHoldsBookWith(QStringLiteral("ভাড়া"));
        // Every status read for this sign-in answers 503, so the app cannot tell whether a backup
        // exists.
        server.answer("GET", QStringLiteral("/backup/status"), 503, {});
        fillEmailSignIn(QString::fromLatin1(c.email), QStringLiteral("secret1"));
        auth->login();
        ASSERT_TRUE(idle());
        // The sign-in still ends home, and the restore screen is never opened.
        EXPECT_EQ(navigator.log.last(), "offAllNamed /");
        EXPECT_FALSE(navigator.log.contains("offAllNamed /auto-restore"));
        auto *service = registry().find<OnlineBackupService>();
        EXPECT_TRUE(service->automaticUploadsHeld());
        EXPECT_FALSE(service->statusAllowsAutomaticUpload());

        // The service answers again: the next status read learns what it holds.
        server.answer("GET", QStringLiteral("/backup/status"), 200,
                      {{"has_backup", c.serviceHoldsBackup},
                       {"last_updated", "2026-01-01T10:00:00"},
                       {"file_size", 1024}});
        // Moving the fake clock by the controller's retry interval lets its next status read run,
        // now answered 200.
        clock.advance(AuthController::statusRetryMs);
        ASSERT_TRUE(waitUntil([&] { return service->isBackupStatusKnown(); }));
        // The hold follows what the service holds: it stays when a backup exists and is lifted
        // when none does.
        ASSERT_TRUE(waitUntil([&] { return service->automaticUploadsHeld() == c.serviceHoldsBackup; }));
        EXPECT_EQ(service->statusAllowsAutomaticUpload(), !c.serviceHoldsBackup);
        // Even when a backup is found later, nothing downloads it on this path. The book simply
        // keeps its uploads held.
        EXPECT_EQ(server.count("/backup/download"), 0);

        // The hold is lifted by hand, because it would otherwise carry into the next case through
        // the shared service object.
        secureStore.clear();
        service->holdAutomaticUploads(false);
        db().deleteFullDatabase();
    }
}

TEST_F(AccountScreensTest, AnotherAccountOverABookWithDataIsAskedBeforeItsBackupMerges)
{
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
    serviceHoldsBookWith(QStringLiteral("ভাড়া"));
    // This computer's book is another account's.
    preferences.setString(AuthController::lastUserIdKey, QStringLiteral("someone-else"));
    // The book holds data of another account. With a backup also on the service, the sign-in must
    // ask before merging.
    db().addCategory(
        {.name = QStringLiteral("Theirs"), .order = 0, .createdAt = Timestamp::fromSecs(1'700'000'000)});
    fillEmailSignIn(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));

    // The first answer declines, which stands for the "Cancel sign-in" button.
    dialogs.confirmAnswers.enqueue(false);
    auth->login();
    ASSERT_TRUE(idle());
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].confirmText, "Merge");
    EXPECT_EQ(dialogs.confirms[0].cancelText, "Cancel sign-in");
    // Declining signs the account out again and goes to the choice screen. The book keeps only its
    // own rows, and no download is made.
    EXPECT_EQ(navigator.log.last(), "offAllNamed /beforeLogin");
    EXPECT_FALSE(auth->isLoggedIn());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    EXPECT_EQ(categoryNames(), QStringList{"Theirs"});
    EXPECT_EQ(server.count("/backup/download"), 0);

    // The second sign-in of the same account accepts the question, so the restore runs and merges
    // the backup into the book.
    dialogs.confirmAnswers.enqueue(true);
    auth->login();
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/auto-restore"; }));
    ASSERT_TRUE(runUntilRoute(QStringLiteral("/")));
    ASSERT_TRUE(idle());
    // The sort makes the check independent of the order in which getAllCategories returns the two
    // names.
    QStringList names = categoryNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Theirs", "ভাড়া"}));
    // After the merge the book is bound to the account that signed in.
    EXPECT_EQ(preferences.getString(AuthController::lastUserIdKey), userId);
}

// Starts signed in, with token and id in the secure store, and a book holding invoice settings and
// one category. The backup status is read once, so the service's state is known before any
// sign-out.
class SignOutTest : public AccountScreensTest
{
protected:
    void SetUp() override
    {
        AccountScreensTest::SetUp();
        existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
        secureStore.write(SecureStorage::tokenKey, token);
        secureStore.write(SecureStorage::userIdKey, userId);
        db().updateInvoiceSettings({.companyName = QStringLiteral("দোকান")});
        db().addCategory(
            {.name = QStringLiteral("খাবার"), .order = 0, .createdAt = Timestamp::fromSecs(1'700'000'000)});
        // QCoro::waitFor runs the event loop until the status check ends.
        QCoro::waitFor(registry().find<OnlineBackupService>()->checkBackupStatus());
    }

    // Polls until the logout task is ready, so waitUntil's bound applies, then takes its result.
    // The result is true when the user ended signed out and false when they stayed signed in.
    bool signOut()
    {
        auto task = auth->logout();
        EXPECT_TRUE(waitUntil([&] { return task.isReady(); }));
        return QCoro::waitFor(std::move(task));
    }
};

TEST_F(SignOutTest, AKeychainThatKeepsTheSignInIsToldAndTheNextStartIsSignedOut)
{
    // A separate store that can refuse. It is given the sign-in first, so the refusal applies to
    // real values. The fixture's own store is put back at the end.
    StubbornSecureStore keychain;
    keychain.write(SecureStorage::tokenKey, token);
    keychain.write(SecureStorage::userIdKey, userId);
    Ports::setSecureStore(&keychain);
    keychain.refuse = true;
    // The sign-out counts as done even though the keychain kept the token, and it still goes to
    // the choice screen.
    ASSERT_TRUE(signOut());
    EXPECT_EQ(navigator.log.last(), "offAllNamed /beforeLogin");
    // The user is told by an error notice that the keychain kept the sign-in.
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Signed out, but the system keychain")));
    EXPECT_TRUE(keychain.values().contains(SecureStorage::tokenKey));
    EXPECT_FALSE(SecureStorage::isLoggedIn()) << "the next start must not sign back in with it";
    keychain.refuse = false;
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    EXPECT_TRUE(keychain.values().isEmpty()) << "the waiting sign-out is finished once the keychain lets go";
    Ports::setSecureStore(&secureStore);
}

TEST_F(SignOutTest, WithTheServiceUpTheBookIsUploadedThenEmptiedThenTheChoiceShows)
{
    // The form still holds what the user signed in with.
    auth->emailController()->setText(QStringLiteral("rina@example.com"));
    // A password in the form lets the test check that sign-out clears it.
    auth->passwordController()->setText(QStringLiteral("secret1"));
    ASSERT_TRUE(signOut());
    // One upload was sent, and its body holds the category name, so the book was sent before it
    // was emptied.
    EXPECT_EQ(server.count("/backup/upload"), 1);
    EXPECT_TRUE(server.requests().last().body.contains("খাবার"));
    EXPECT_TRUE(categoryNames().isEmpty());
    EXPECT_TRUE(db().getInvoiceSettings() == std::nullopt);
    // Both notices, in this order: the upload finished before the book was deleted.
    EXPECT_EQ(notices.successes(), (QStringList{UnifiedImportExportController::onlineBackupDoneText,
                                                "Database deleted successfully"}));
    EXPECT_EQ(navigator.log.last(), "offAllNamed /beforeLogin");
    EXPECT_FALSE(auth->isLoggedIn());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    // No question is asked when the service confirmed the upload.
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    EXPECT_EQ(auth->emailController()->text(), "rina@example.com")
        << "the address stays for the next sign-in";
    EXPECT_TRUE(auth->passwordController()->text().isEmpty()) << "the password leaves with the user";
}

TEST_F(SignOutTest, WithTheServiceDownTheUserChoosesAndEveryRowStays)
{
    // Every upload now answers 503.
    server.answer("POST", "/backup/upload", 503, QJsonObject{});
    // Dismissed: stays signed in.
    EXPECT_FALSE(signOut());
    // No answer was queued, so the question was dismissed and the user stays signed in with every
    // row.
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].cancelText, "Stay signed in");
    EXPECT_TRUE(dialogs.confirms[0].message.contains("did not accept"));
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_EQ(categoryNames(), QStringList{"খাবার"});
    // The log may be empty; otherwise its last entry must not be the sign-out navigation.
    EXPECT_TRUE(navigator.log.isEmpty() || navigator.log.last() != "offAllNamed /beforeLogin");

    // Sign out, keeping the book.
    auth->passwordController()->setText(QStringLiteral("secret1"));
    // Confirming signs out without an upload. Rows and invoice settings stay, and the password is
    // still cleared.
    dialogs.confirmAnswers.enqueue(true);
    EXPECT_TRUE(signOut());
    EXPECT_TRUE(auth->passwordController()->text().isEmpty());
    EXPECT_EQ(categoryNames(), QStringList{"খাবার"});
    EXPECT_TRUE(db().getInvoiceSettings().has_value());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    EXPECT_EQ(navigator.log.last(), "offAllNamed /beforeLogin");
}

TEST_F(SignOutTest, AnUploadAnsweredByAPageOrCutOffEmptiesNothing)
{
    // Each upload is answered 200, and none of them stored the book.
    server.answer(
        "POST", "/backup/upload",
        {200, "<html><body>Sign in to the hotel Wi-Fi</body></html>", {{"Content-Type", "text/html"}}});
    // The HTML page came with status 200, yet it does not count as a stored backup.
    EXPECT_FALSE(signOut()) << "an HTML page";
    EXPECT_EQ(server.count("/backup/upload"), 1);
    // A local server that answers with a length header and then resets the connection right after
    // the status line. The base-URL environment variable points the app at it for the second
    // sign-out.
    CutOffServer cutOff(CutOffServer::Framing::Length, CutOffServer::Drop::Reset);
    qputenv("TOLVEN_API_BASE_URL", cutOff.baseUrl().toString().toUtf8());
    EXPECT_FALSE(signOut()) << "reset after the status line";
    // It answered once, so the second sign-out's request did reach it.
    EXPECT_EQ(cutOff.answers(), 1);

    // Both failures asked the same question, with cancel as the default, so Enter keeps the user
    // signed in.
    ASSERT_EQ(dialogs.confirms.size(), 2);
    for (const ConfirmRequest &asked : dialogs.confirms) {
        EXPECT_EQ(asked.title, "Online backup failed");
        EXPECT_TRUE(asked.cancelByDefault) << "Enter stays signed in";
    }
    // Neither upload produced the success notice, and nothing was emptied.
    EXPECT_FALSE(notices.successes().contains(UnifiedImportExportController::onlineBackupDoneText));
    EXPECT_EQ(categoryNames(), QStringList{"খাবার"});
    EXPECT_TRUE(db().getInvoiceSettings().has_value());
    EXPECT_TRUE(SecureStorage::isLoggedIn());
}

// A 200 counts as an upload done, but only an answer that names the stored backup (a time that
// reads as one, or a size above nothing) and carries no error lets the sign-out empty the book: the
// service's refusals come back as 200 with a word of their own too.
TEST_F(SignOutTest, OnlyAnAnswerThatNamesTheStoredBackupLetsTheBookGo)
{
    // Any "error" key refuses the upload, even beside a valid time. last_updated must be text that
    // parses as a time, with or without a zone; "never" and the empty string do not. file_size
    // must be a number above zero; the text "4096" does not count.
    const struct
    {
        const char *name;
        QJsonObject answer;
        bool emptied;
    } cases[] = {
        {"a refusal in a 200", {{"error", "quota exceeded"}}, false},
        {"an empty object", {}, false},
        {"a time that is no text", {{"last_updated", 1714557600}}, false},
        {"a size that is no number", {{"file_size", "4096"}}, false},
        {"a refusal beside a time",
         {{"error", "quota exceeded"}, {"last_updated", "2024-05-01T10:00:00Z"}},
         false},
        {"a refusal beside a word", {{"error", "quota exceeded"}, {"last_updated", "never"}}, false},
        {"a time that reads as none", {{"last_updated", "never"}}, false},
        {"an empty time", {{"last_updated", ""}}, false},
        {"a size of nothing", {{"file_size", 0}}, false},
        {"a size below nothing", {{"file_size", -1}}, false},
        {"a time without its zone", {{"last_updated", "2024-05-01T10:00:00"}}, true},
        {"the time alone", {{"last_updated", "2024-05-01T10:00:00Z"}}, true},
        {"the size alone", {{"file_size", 4096}}, true},
    };
    // Each case writes the sign-in back. After a case that emptied the book it also refills the
    // rows, so every case starts from the same state.
    for (const auto &c : cases) {
        secureStore.write(SecureStorage::tokenKey, token);
        secureStore.write(SecureStorage::userIdKey, userId);
        if (categoryNames().isEmpty()) {
            db().updateInvoiceSettings({.companyName = QStringLiteral("দোকান")});
            db().addCategory({.name = QStringLiteral("খাবার"),
                              .order = 0,
                              .createdAt = Timestamp::fromSecs(1'700'000'000)});
        }
        // Only this case's questions are counted.
        dialogs.confirms.clear();
        // Every upload in this case is answered 200 with the case's object as its body.
        server.answer("POST", "/backup/upload", 200, c.answer);
        // A kept book stays signed in: the failure's question is dismissed.
        EXPECT_EQ(signOut(), c.emptied) << c.name;
        // Rows leave only when the answer names the stored backup; otherwise they stay.
        EXPECT_EQ(categoryNames().isEmpty(), c.emptied) << c.name;
        EXPECT_EQ(SecureStorage::isLoggedIn(), !c.emptied) << c.name;
        if (c.emptied) {
            EXPECT_TRUE(dialogs.confirms.isEmpty()) << c.name;
        } else {
            // A refused answer asks one question, whose text says the service answered without
            // saying it stored the backup.
            ASSERT_EQ(dialogs.confirms.size(), 1) << c.name;
            EXPECT_EQ(dialogs.confirms[0].title, "Online backup failed") << c.name;
            EXPECT_EQ(dialogs.confirms[0].cancelText, "Stay signed in") << c.name;
            EXPECT_TRUE(dialogs.confirms[0].message.contains("without saying that it stored")) << c.name;
        }
    }
}

TEST_F(SignOutTest, TheSettingsEntryAsksFirstAndABookWithoutItsBackupIsNotUploadedOverIt)
{
    // No answer is queued, so the logout question is dismissed and nothing is uploaded.
    EXPECT_FALSE(QCoro::waitFor(auth->confirmLogout()));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, "Logout");
    EXPECT_EQ(dialogs.confirms[0].message,
              "Are you sure you want to logout?\nYour book will be saved to your online backup and then "
              "removed from this computer. You will need to sign in again to access your account.");
    // Cancel is the default button, because confirming removes the book from this computer.
    EXPECT_TRUE(dialogs.confirms[0].cancelByDefault) << "the book leaves this computer";
    EXPECT_EQ(server.count("/backup/upload"), 0);

    // The hold stands for a book whose backup was not restored. The confirmed logout then refuses
    // to upload over that backup and keeps the book.
    registry().find<OnlineBackupService>()->holdAutomaticUploads(true);
    dialogs.confirmAnswers.enqueue(true);
    auto task = auth->confirmLogout();
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    // The logout returns false: the user is still signed in, and the message says the book has not
    // been restored.
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_EQ(server.count("/backup/upload"), 0);
    EXPECT_TRUE(dialogs.confirms.last().message.contains("not been restored"));
    EXPECT_EQ(categoryNames(), QStringList{"খাবার"});
}

// The book's sign-in, with the book once backed up, when its password is then changed on another
// computer: the service ends every other sign-in of the account, this one among them.
class SignInEndedTest : public SignOutTest
{
protected:
    // The order matters. The automatic upload is bound first, then one upload reaches the service,
    // then the password change ends this sign-in, and only then is a newer category added that the
    // backup lacks.
    void SetUp() override
    {
        SignOutTest::SetUp();
        // The book is bound to this account, so signing in again later is not asked about as
        // another account's book.
        preferences.setString(AuthController::lastUserIdKey, userId);
        // Both are looked up once here and used by every test of the fixture.
        service = registry().find<OnlineBackupService>();
        importExport = registry().find<UnifiedImportExportController>();
        // What the service finds due reaches the online backup as in the application.
        StateHolderBinder::bindAutomaticUpload(*service, *importExport);
        // stored confirms the service kept this first upload. It is the first upload the service
        // sees, which is why the tests below wait for a second and a third.
        ASSERT_TRUE(finish(importExport->uploadOnlineBackup(false)).stored);
        passwordChangedElsewhere();
        // Written after the last upload that reached the service.
        db().addCategory(
            {.name = QStringLiteral("চা"), .order = 1, .createdAt = Timestamp::fromSecs(1'700'000'100)});
    }

    // Signs in on the service directly with the old password to get a second token, then changes
    // the password with that token. The test's own token is not used, so the change comes from
    // another sign-in.
    void passwordChangedElsewhere()
    {
        auto &accounts = server.accounts();
        const auto body = [](const QJsonObject &object) {
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        const auto login = accounts.handle({"POST",
                                            QStringLiteral("/auth/login/email"),
                                            {},
                                            {},
                                            "application/json",
                                            body({{"email", "rina@example.com"}, {"password", "secret1"}})});
        ASSERT_EQ(login.status, 200);
        // The token of that other sign-in, read from the login answer's access_token field.
        const QString other = QJsonDocument::fromJson(login.body).object().value("access_token").toString();
        const auto change = accounts.handle({"POST",
                                             QStringLiteral("/auth/password/change"),
                                             {},
                                             "Bearer " + other.toUtf8(),
                                             "application/json",
                                             body({{"current_password", "secret1"},
                                                   {"new_password", "secret2"},
                                                   {"confirm_password", "secret2"}})});
        // ASSERT_EQ inside a void helper returns only from the helper, so SetUp goes on even if
        // the change failed.
        ASSERT_EQ(change.status, 200);
    }

    // Waits until the task is ready within waitUntil's bound, then takes its value.
    template <class T> T finish(QCoro::Task<T> task)
    {
        EXPECT_TRUE(waitUntil([&] { return task.isReady(); }));
        return QCoro::waitFor(std::move(task));
    }

    // Runs the event loop (and the fake clock, which shows the question) until the service has seen
    // `uploads` uploads in all and none runs any more.
    void settle(int uploads)
    {
        // Each poll moves the fake clock 10 ms, until the service has counted at least `uploads`
        // uploads and none is running.
        EXPECT_TRUE(waitUntil([&] {
            clock.advance(10);
            return server.count("/backup/upload") >= uploads && !service->isUploading();
        }));
        // Five more rounds let queued events run, such as the question shown after a refused
        // upload.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(10);
        }
    }

    // Messages of every "Session expired" question asked so far, in order. The count tells how
    // many times the user was told.
    QStringList sessionQuestions() const
    {
        QStringList titles;
        for (const ConfirmRequest &asked : dialogs.confirms)
            if (asked.title == "Session expired")
                titles << asked.message;
        return titles;
    }

    OnlineBackupService *service = nullptr;
    UnifiedImportExportController *importExport = nullptr;
};

TEST_F(SignInEndedTest, TheUserIsToldOnceAutomaticUploadsStopAndTheBookStays)
{
    ASSERT_TRUE(service->statusAllowsAutomaticUpload());
    // The trigger sends the second upload. The service refuses it because this sign-in was ended
    // by the password change.
    service->triggerAutoBackup();
    settle(2);
    // One question was asked. With no answer queued it is dismissed, which stands for "Later".
    ASSERT_EQ(sessionQuestions().size(), 1);
    const ConfirmRequest &asked = dialogs.confirms.last();
    EXPECT_EQ(asked.confirmText, "Sign in again");
    EXPECT_EQ(asked.cancelText, "Later");
    EXPECT_TRUE(asked.message.contains("stays on this computer"));

    // Dismissed ("Later"): still signed in on this computer, the book whole, nothing sent any more.
    EXPECT_TRUE(service->isSignInEnded());
    // After the refusal the known status no longer allows automatic uploads, so the next trigger
    // sends nothing.
    EXPECT_FALSE(service->statusAllowsAutomaticUpload());
    service->triggerAutoBackup();
    settle(2);
    EXPECT_EQ(server.count("/backup/upload"), 2);
    // The book keeps both names, the second added after the last upload that reached the service.
    EXPECT_EQ(categoryNames(), (QStringList{"খাবার", "চা"}));
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_TRUE(navigator.log.isEmpty() || navigator.log.last() != "offAllNamed /beforeLogin");

    // Another call meets the refusal: not asked again. A backup asked for by hand is not sent.
    QCoro::waitFor(service->checkBackupStatus());
    // accepted is false: an upload asked for by hand is refused before it is sent, and the notice
    // names the ended sign-in.
    EXPECT_FALSE(finish(importExport->uploadOnlineBackup(true)).accepted);
    settle(2);
    // The question count stays at one after the status check met the refusal again.
    EXPECT_EQ(sessionQuestions().size(), 1);
    EXPECT_EQ(notices.lastError(), UnifiedImportExportController::signInEndedText);
    EXPECT_EQ(server.count("/backup/upload"), 2);

    // The backup dialog no longer promises an automatic backup; it offers the sign-in.
    BackupStatusDialog dialog(*service);
    // The dialog chooses its ended-sign-in form from the service's state, shown by its object name
    // and title.
    EXPECT_EQ(dialog.objectName(), "SignInEndedDialog");
    EXPECT_EQ(dialog.titleLabel()->text(), "Session expired");
    EXPECT_FALSE(dialog.texts().join(' ').contains("automatically backed up"));
    EXPECT_EQ(dialog.secondButton()->text(), "Sign in again");
    QTest::mouseClick(dialog.secondButton(), Qt::LeftButton);
    // Clicking the second button records the sign-in choice.
    EXPECT_EQ(dialog.choice(), BackupStatusDialog::Choice::SignIn);

    // Signing out keeps the book: the upload is not even tried, and the question says why.
    auto task = auth->logout();
    // The logout finishes with false and no upload is tried, because the service already ended
    // this sign-in.
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_EQ(server.count("/backup/upload"), 2);
    EXPECT_TRUE(dialogs.confirms.last().message.contains("ended this sign-in"));
    EXPECT_EQ(categoryNames(), (QStringList{"খাবার", "চা"}));
}

// Signing in again with the new password: the book was this account's all along and holds more
// than its backup. It is not merged over with the older backup; the backup is brought up to date.
TEST_F(SignInEndedTest, SigningInAgainKeepsTheBookAndBringsTheBackupUpToDate)
{
    // Queued before the trigger: accepting the question means "Sign in again".
    dialogs.confirmAnswers.enqueue(true);
    service->triggerAutoBackup();
    settle(2);
    ASSERT_EQ(sessionQuestions().size(), 1);
    // toNamed opens the choice screen on top rather than replacing the stack, and the stored
    // sign-in is not removed before the new one.
    EXPECT_EQ(navigator.log.last(), "toNamed /beforeLogin");
    EXPECT_TRUE(SecureStorage::isLoggedIn()) << "nothing is forgotten before the new sign-in";

    // The new password set on the other computer.
    fillEmailSignIn(QStringLiteral("rina@example.com"), QStringLiteral("secret2"));
    auth->login();
    ASSERT_TRUE(runUntilRoute(QStringLiteral("/")));
    ASSERT_TRUE(idle());
    // The third upload brings the backup up to date with the category it lacked. No download
    // merges the older backup over the book.
    settle(3);
    EXPECT_EQ(server.count("/backup/download"), 0);
    EXPECT_EQ(categoryNames(), (QStringList{"খাবার", "চা"}));
    EXPECT_FALSE(service->isSignInEnded());
    // Exactly three uploads, and the last one carries the later category.
    ASSERT_EQ(server.count("/backup/upload"), 3);
    EXPECT_TRUE(server.requests().last().body.contains("চা"));
    // The new sign-in did not ask the session question again.
    EXPECT_EQ(sessionQuestions().size(), 1);
}

TEST_F(AccountScreensTest, AnUnverifiedSignInOpensTheCodeScreenTwoSecondsAfterTheMessage)
{
    // The account is made without confirmation, so the password sign-in is answered as not
    // verified and a code is sent.
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"), false);
    auth->setPhoneMode(false);
    LoginScreen login(auth);
    type(login.emailEdit(), QStringLiteral("rina@example.com"));
    type(login.passwordEdit(), QStringLiteral("secret1"));
    QTest::mouseClick(login.loginButton(), Qt::LeftButton);
    // The error notice comes first, while the operation is still running.
    ASSERT_TRUE(waitUntil([&] { return !notices.errors().isEmpty(); }));
    EXPECT_EQ(notices.lastError(), "Email not verified. OTP sent to your email");
    EXPECT_TRUE(login.loginButton()->isLoading()); // the operation waits out the two seconds

    // At 1999 ms nothing has navigated. One more millisecond reaches two seconds and opens the
    // code screen.
    clock.advance(1999);
    QCoreApplication::processEvents();
    EXPECT_TRUE(navigator.routes.isEmpty());
    clock.advance(1);
    ASSERT_TRUE(idle());
    ASSERT_EQ(navigator.currentRoute(), "/verify-otp");
    const QVariantMap arguments = navigator.arguments();
    // Arguments from an unverified sign-in include appSignature, null on the desktop, unlike an
    // e-mail registration.
    EXPECT_EQ(arguments.keys(), (QStringList{"appSignature", "email", "phone"}));
    EXPECT_EQ(arguments.value("email").toString(), "rina@example.com");
    EXPECT_TRUE(arguments.value("phone").isNull());
    EXPECT_TRUE(arguments.value("appSignature").isNull());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
}

TEST_F(AccountScreensTest, AWrongPasswordStaysOnTheFormWithTheServicesText)
{
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"));
    fillEmailSignIn(QStringLiteral("rina@example.com"), QStringLiteral("secret2"));
    // waitFor runs the login to its end. The service's text is shown unchanged, and nothing is
    // navigated.
    QCoro::waitFor(auth->login());
    EXPECT_EQ(notices.errors(), QStringList{"Invalid email or password"});
    EXPECT_TRUE(navigator.log.isEmpty());
    EXPECT_FALSE(SecureStorage::isLoggedIn());
}

TEST_F(AccountScreensTest, ValidationStopsBeforeAnythingIsSent)
{
    // Each case picks the form, the mode, the three fields and the one error expected. Blank-only
    // contacts count as empty. Sign-in takes any non-empty password. Registration needs six
    // characters, and blanks count as characters.
    const struct
    {
        bool registration;
        bool phoneMode;
        const char *name;
        const char *contact;
        const char *password;
        const char *error;
    } cases[] = {
        {false, true, "", "   ", "pw", "Please enter phone number"},
        {false, false, "", "  ", "pw", "Please enter email"},
        {false, false, "", "a@b.co", "", "Please enter password"},
        {true, false, "", "", "", "Please enter your name"},
        {true, true, "Rina", " ", "secret1", "Please enter phone number"},
        {true, false, "Rina", "", "secret1", "Please enter email"},
        {true, false, "Rina", "a@b.co", "12345", "Password must be at least 6 characters"},
        {true, false, "Rina", "a@b.co", "     ", "Password must be at least 6 characters"},
    };
    for (const auto &c : cases) {
        // Notices are cleared so each case's error list holds only that case's message.
        notices.notices.clear();
        auth->setPhoneMode(c.phoneMode);
        // The name is set for every case, including sign-in cases, where it is not read.
        auth->nameController()->setText(QString::fromUtf8(c.name));
        (c.phoneMode ? auth->phoneController() : auth->emailController())
            ->setText(QString::fromUtf8(c.contact));
        // Only the current mode's contact field was set just before; the other keeps its text from
        // earlier cases.
        auth->passwordController()->setText(QString::fromUtf8(c.password));
        if (c.registration) {
            // A new screen for each case. Validation runs on the click itself, so the notice is
            // there at once and nothing starts loading.
            RegisterScreen form(auth);
            QTest::mouseClick(form.registerButton(), Qt::LeftButton);
        } else {
            LoginScreen form(auth);
            QTest::mouseClick(form.loginButton(), Qt::LeftButton);
        }
        EXPECT_EQ(notices.errors(), QStringList{c.error}) << c.error;
        EXPECT_FALSE(auth->isLoading());
    }
    // None of the cases reached the service.
    EXPECT_TRUE(server.requests().isEmpty());

    // Six blanks are a password of six characters.
    auth->passwordController()->setText(QStringLiteral("      "));
    // The last case left a name and an address in email mode; only the password is replaced before
    // registering.
    QCoro::waitFor(auth->registerAccount());
    EXPECT_EQ(server.count("/auth/register/email"), 1);
    EXPECT_EQ(navigator.currentRoute(), "/verify-otp");
}

TEST_F(AccountScreensTest, ThePhoneFormSharesItsTextAndPassesNoAppSignatureOnTheDesktop)
{
    auth->setPhoneMode(true);
    {
        // The login screen is destroyed at the end of its block. The register screen built after
        // it shows the same text, since both use the shared controller.
        LoginScreen login(auth);
        type(login.phoneEdit(), QStringLiteral(" 01712345678 "));
        type(login.passwordEdit(), QStringLiteral("secret1"));
    }
    RegisterScreen form(auth);
    EXPECT_EQ(form.phoneEdit()->text(), " 01712345678 ");
    EXPECT_EQ(form.passwordEdit()->text(), "secret1");
    EXPECT_FALSE(form.emailEdit()->isVisibleTo(&form));
    type(form.nameEdit(), QStringLiteral("Karim"));
    QTest::mouseClick(form.registerButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    // The body carries the phone without its blanks, no email key, and the password as typed.
    EXPECT_EQ(server.requests().last().body,
              R"({"name":"Karim","phone":"01712345678","password":"secret1"})");
    EXPECT_EQ(notices.lastSuccess(), "OTP sent to your phone");
    const QVariantMap arguments = navigator.arguments();
    EXPECT_EQ(arguments.value("phone").toString(), "01712345678");
    // On the desktop the appSignature key is present but null.
    EXPECT_TRUE(arguments.contains("appSignature"));
    EXPECT_TRUE(arguments.value("appSignature").isNull());

    // The eye shows the password and hides it again.
    EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
    // The eye action switches the echo mode each time it is triggered.
    form.passwordEdit()->eyeAction()->trigger();
    EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Normal);
    form.passwordEdit()->eyeAction()->trigger();
    EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
}

// Contacts without an @ of ten or more characters keep their first and last three around four
// stars; nine or fewer show whole. An address whose part before the first @ has four or more
// characters keeps three of it, four stars, and the text after the @ up to any next @. Empty stays
// empty.
TEST(ContactMaskTest, ShortContactsShowWholeLongerOnesMasked)
{
    const struct
    {
        const char *contact;
        const char *shown;
    } cases[] = {
        {"0123456789", "012****789"},
        {"012345678", "012345678"},
        {"01712345678", "017****678"},
        {"abc@domain.com", "abc@domain.com"},
        {"abcd@domain.com", "abc****@domain.com"},
        {"abcdef@x@y", "abc****@x"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatContact(QString::fromUtf8(c.contact)), c.shown) << c.contact;
}

// Opens the code screen as an e-mail registration would, with no account or request needed
// beforehand.
class VerifyOtpScreenTest : public AccountScreensTest
{
protected:
    // Opens the code screen as a registration by e-mail does.
    std::unique_ptr<VerifyOtpScreen> openFor(const QString &email)
    {
        // Route and arguments are pushed before the screen is built, so the screen finds them when
        // it is made.
        navigator.toNamed(QStringLiteral("/verify-otp"), {{"phone", QVariant()}, {"email", email}});
        return std::make_unique<VerifyOtpScreen>(&AppControllers::otp);
    }
};

TEST_F(VerifyOtpScreenTest, ResendOpensAt61SecondsAndRestartsTheCountdown)
{
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"), false);
    auto screen = openFor(QStringLiteral("rina@example.com"));
    QPushButton *resend = screen->resendButton();
    // The countdown starts at 60 s. At 60 000 ms it shows 0 s and is still disabled; one more
    // second enables it, so resend opens at 61 s.
    EXPECT_EQ(resend->text(), "Resend OTP in 60s");
    EXPECT_FALSE(resend->isEnabled());
    clock.advance(60'000);
    EXPECT_EQ(resend->text(), "Resend OTP in 0s");
    EXPECT_FALSE(resend->isEnabled());
    clock.advance(1000);
    EXPECT_EQ(resend->text(), "Resend OTP");
    EXPECT_TRUE(resend->isEnabled());
    // The service's clock has moved on as much: it sends a code a minute at most.
    server.advanceServiceClock(61);

    // Two digits are left in the field. A successful resend clears them and restarts the countdown
    // at 60 s.
    screen->controller()->codeController()->setText(QStringLiteral("12"));
    QTest::mouseClick(resend, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->controller()->isLoading(); }));
    EXPECT_EQ(notices.lastSuccess(), "OTP resent successfully");
    EXPECT_EQ(server.count("/auth/resend-otp"), 1);
    EXPECT_EQ(screen->codeField()->text(), QString());
    EXPECT_EQ(resend->text(), "Resend OTP in 60s");
    EXPECT_FALSE(resend->isEnabled());
}

TEST_F(VerifyOtpScreenTest, AFailedResendKeepsTheButtonEnabled)
{
    auto screen = openFor(QStringLiteral("rina@example.com"));
    // The service has sent that contact as many codes as it may for now.
    server.answer("POST", "/auth/resend-otp", 429,
                  QJsonObject{{"detail", "Too many OTP requests. Please try again in 3 minutes"}});
    // 61 s on the fake clock enables the button, so the click reaches the scripted 429.
    clock.advance(61'000);
    QTest::mouseClick(screen->resendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->controller()->isLoading(); }));
    EXPECT_EQ(notices.lastError(), "Too many OTP requests. Please try again in 3 minutes");
    // A failed resend leaves the button enabled, and the countdown does not restart.
    EXPECT_TRUE(screen->resendButton()->isEnabled());
}

TEST_F(VerifyOtpScreenTest, ASecondCompletionWhileVerifyingSendsNothing)
{
    // The service holds the verify request unanswered, so the first verification stays in
    // progress.
    server.stall("POST", QStringLiteral("/auth/verify-otp"));
    auto screen = openFor(QStringLiteral("rina@example.com"));
    QTest::keyClicks(screen->codeField(), QStringLiteral("123456"));
    ASSERT_TRUE(waitUntil([&] { return server.count("/auth/verify-otp") == 1; }));
    EXPECT_FALSE(screen->verifyButton()->isEnabled());

    // Complete the code again and press the (disabled) button: still one request.
    screen->codeField()->setFocus();
    // Deleting and retyping the last digit completes the code again, and verifyOtp is then called
    // by hand as well.
    QTest::keyClick(screen->codeField(), Qt::Key_Backspace);
    QTest::keyClicks(screen->codeField(), QStringLiteral("7"));
    screen->controller()->verifyOtp();
    // Twenty short rounds give any second request time to go out before the count.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(server.count("/auth/verify-otp"), 1);
}

TEST_F(VerifyOtpScreenTest, ClosingTheScreenMidVerificationEndsTheWaitingCallQuietly)
{
    // The service never answers; without the cancel the verification would wait for its deadline,
    // or stay suspended for good when the run ends first.
    server.stall("POST", QStringLiteral("/auth/verify-otp"));
    // The screen is built after the stall, so the scripted hold already covers the first verify
    // request.
    auto screen = openFor(QStringLiteral("rina@example.com"));
    {
        // The field's own completion would start the verification; this test holds its task.
        const QSignalBlocker quiet(screen->codeField());
        // The text is set while the field's signals are blocked, so only the call below starts the
        // verification.
        screen->controller()->codeController()->setText(QStringLiteral("123456"));
    }
    // The task is held here, so its end can still be watched after the screen is gone.
    QCoro::Task<> verification = screen->controller()->verifyOtp();
    ASSERT_TRUE(waitUntil([&] { return server.count("/auth/verify-otp") == 1; }));
    EXPECT_FALSE(verification.isReady());

    LogCapture log;
    // Destroying the screen removes the OtpController from the registry and ends the waiting call.
    screen.reset();
    EXPECT_EQ(registry().tryFind<OtpController>(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return verification.isReady(); }));
    // Ended by the closing, not by the call's deadline.
    EXPECT_TRUE(log.contains(QStringLiteral("POST /auth/verify-otp abandoned: its owner closed")));
    // The log shows how the call ended. Neither way leaves an error or a success notice.
    EXPECT_FALSE(log.contains(QStringLiteral("POST /auth/verify-otp timed out")));
    EXPECT_EQ(notices.lastError(), QString());
    EXPECT_EQ(notices.lastSuccess(), QString());
}

TEST_F(VerifyOtpScreenTest, ACodeWithABlankOrOfTheWrongLengthIsNotSent)
{
    auto screen = openFor(QStringLiteral("rina@example.com"));
    // " 12345" has six characters but holds a blank, so it is refused, as are five and seven
    // digits.
    for (const char *code : {" 12345", "12345", "1234567"}) {
        screen->controller()->codeController()->setText(QString::fromLatin1(code));
        QTest::mouseClick(screen->verifyButton(), Qt::LeftButton);
        EXPECT_EQ(notices.lastError(), "Please enter 6-digit OTP") << code;
    }
    EXPECT_EQ(server.count("/auth/verify-otp"), 0);
    // Six letters are typed and sent as they are.
    screen->controller()->codeController()->setText(QStringLiteral("abcdef"));
    // Setting six characters completes the code, and the request goes out without a click.
    ASSERT_TRUE(waitUntil(
        [&] { return server.count("/auth/verify-otp") == 1 && !screen->controller()->isLoading(); }));
    EXPECT_EQ(server.requests().last().body, R"({"email":"rina@example.com","otp":"abcdef"})");
    // The service's own text for the refused letters is shown as it came.
    EXPECT_EQ(notices.lastError(), "Invalid or expired OTP");
}

// After a refused code the six cells kept it and the field had given up the keys: Backspace and
// typing did nothing until a cell was clicked.
TEST_F(VerifyOtpScreenTest, ARefusedCodeIsClearedAndTheFirstCellTakesTheKeys)
{
    existingAccount(QStringLiteral("rina@example.com"), QStringLiteral("secret1"), false);
    auto screen = openFor(QStringLiteral("rina@example.com"));
    // The screen is shown and made the active window so that the focus checks mean something.
    screen->show();
    QApplication::setActiveWindow(screen.get());
    OtpCodeField *field = screen->codeField();
    field->setFocus();
    const QString right = server.accounts().lastCodeFor(QStringLiteral("rina@example.com"));
    // A code that differs from the right one: "000000", unless that happens to be the right one.
    const QString wrong = right == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    QTest::keyClicks(field, wrong);
    ASSERT_TRUE(waitUntil(
        [&] { return server.count("/auth/verify-otp") == 1 && !screen->controller()->isLoading(); }));
    EXPECT_TRUE(notices.lastError().startsWith("Invalid OTP")) << notices.lastError().toStdString();
    // The refused code is cleared and the field keeps the focus.
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->hasFocus());

    // Typing and Backspace work without any click, showing that the keys reach the field.
    QTest::keyClicks(field, right.left(2));
    EXPECT_EQ(field->text(), right.left(2));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), right.left(1));
}

TEST_F(VerifyOtpScreenTest, WithoutContactArgumentsTheLineIsEmptyAndTheCodeGoesAlone)
{
    // A code with no contact is refused by the service. The answer is scripted only so the request
    // the app sends can be checked.
    server.answer("POST", "/auth/verify-otp", 400, {{"detail", "Email or phone is required"}});
    navigator.toNamed(QStringLiteral("/verify-otp"), {});
    VerifyOtpScreen screen(&AppControllers::otp);
    // With no arguments the contact line stays empty.
    EXPECT_EQ(screen.contactLabel()->text(), QString());
    screen.controller()->codeController()->setText(QStringLiteral("123456"));
    ASSERT_TRUE(waitUntil(
        [&] { return server.count("/auth/verify-otp") == 1 && !screen.controller()->isLoading(); }));
    // The body carries only the code, with no email or phone key.
    EXPECT_EQ(server.requests().last().body, R"({"otp":"123456"})");
}

// A keychain that refuses every read, as when the user dismisses the unlock prompt.
class RefusingSecureStore : public SecureStore
{
public:
    // Every read throws SecureStoreError. Write, remove and clear do nothing.
    std::optional<QString> read(const QString &) override
    {
        throw SecureStoreError("The user dismissed the prompt");
    }
    void write(const QString &, const QString &) override {}
    void remove(const QString &) override {}
    void clear() override {}
};

TEST_F(AccountScreensTest, AKeychainThatRefusesTheReadMeansSignedOutNotACrash)
{
    RefusingSecureStore refusing;
    Ports::setSecureStore(&refusing);
    LogCapture log;
    // The controller is rebuilt so that it reads the sign-in state through the refusing store.
    registry().remove<AuthController>();
    auto *controller = putAuth();
    // The refused read counts as signed out instead of escaping as an exception.
    EXPECT_FALSE(controller->isLoggedIn());

    SplashScreen splash;
    // 1300 ms on the fake clock lets the splash move on to the choice screen.
    clock.advance(1300);
    EXPECT_EQ(navigator.log.last(), "offAllNamed /beforeLogin");
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ Reading the sign-in state failed")));
    // The fixture's store is put back for the tests that follow.
    Ports::setSecureStore(&secureStore);
}

// The start-up holds the sign-in check until the first page is painted; it must still run then.
TEST_F(AccountScreensTest, AHeldStartReadsTheSignInAfterTheFirstPage)
{
    // A token is stored, so once the check runs the controller reads it as signed in.
    secureStore.write(SecureStorage::tokenKey, "token-123");
    registry().remove<AuthController>();
    FirstFrameLoads::hold();
    // Releases the hold even when an assertion ends the test early, so later tests do not start
    // held.
    struct ReleaseAtEnd
    {
        ~ReleaseAtEnd() { FirstFrameLoads::release(); }
    } releaseAtEnd;
    auth = putAuth();
    // One round of events while held: the sign-in is not read yet, though a token is stored.
    QCoreApplication::processEvents();
    EXPECT_FALSE(auth->isLoggedIn());

    FirstFrameLoads::release();
    // After the release the held check runs and finds the sign-in.
    EXPECT_TRUE(waitUntil([this] { return auth->isLoggedIn(); }));
}

TEST_F(AccountScreensTest, TheChoiceScreenSetsTheModeAndOpensTheForms)
{
    BeforeLoginScreen screen(auth);
    QTest::mouseClick(screen.emailButton(), Qt::LeftButton);
    EXPECT_FALSE(auth->isPhoneMode());
    QTest::mouseClick(screen.phoneButton(), Qt::LeftButton);
    EXPECT_TRUE(auth->isPhoneMode());
    QTest::mouseClick(screen.forgotButton(), Qt::LeftButton);
    // The email and phone buttons both open /login after setting the mode; the forgot button opens
    // /forgot-password.
    EXPECT_EQ(navigator.log, (QStringList{"toNamed /login", "toNamed /login", "toNamed /forgot-password"}));
}

} // namespace
