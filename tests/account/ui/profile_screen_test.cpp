// The profile through its screen, offscreen, against the project's account service.

#include "account/account_fixture.h"
#include "account/auth_controller.h"
#include "account/profile_controller.h"
#include "account/secure_storage.h"
#include "account/ui/account_form_parts.h"
#include "account/ui/profile_screen.h"
#include "core/app_colors.h"
#include "services/connectivity_controller.h"
#include "services/settings_controller.h"
#include "shell/home_fixture.h"
#include "support/confirmed_account.h"
#include "support/local_account_service.h"
#include "widgets/page_keys.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Every test starts with a registered account's token stored and a connectivity controller in the
// registry that both the profile controller and the screen read.
class ProfileScreenTest : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        // The connectivity controller is registered before any profile controller, because each
        // profile controller takes it as a constructor argument.
        online = registry().put<ConnectivityController>(true);
        // `registerAccount` with default arguments creates the account whose token makes later
        // profile fetches run signed in.
        secureStore.write(SecureStorage::tokenKey, registerAccount(server).token);
    }

    // The profile controller as the profile page makes it; `signIn` holds the sign-in form.
    ProfileController *openProfile(AuthController *signIn = nullptr)
    {
        // The registry builds the controller from the factory, giving it the shared connectivity
        // controller and the optional sign-in controller, whose form a deletion later empties.
        auto *controller = registry().put<ProfileController>(
            [this, signIn] { return new ProfileController(online, signIn); });
        // The load is started and awaited here, so callers always receive a controller that has
        // finished loading; `EXPECT_TRUE` is used because gtest's fatal assertions cannot appear
        // in a function that returns a value.
        controller->loadProfile();
        EXPECT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
        return controller;
    }

    // A cached record as an earlier load would have left it.
    void cache(const QJsonObject &record)
    {
        // The record is stored compact-encoded under `cachedProfileKey`, where the controller
        // finds it when it is offline or the fetch fails.
        secureStore.write(SecureStorage::cachedProfileKey,
                          QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }
    static QJsonObject record(const QJsonObject &extra = {})
    {
        // The default record has a verified e-mail, no phone and an unverified phone, which gives
        // a locked e-mail and an editable phone.
        QJsonObject r{{"id", 7},
                      {"name", "Cached Rina"},
                      {"email", "rina@example.com"},
                      {"phone", QJsonValue()},
                      {"email_verified", true},
                      {"phone_verified", false},
                      {"auth_method", "email"},
                      {"is_admin", false},
                      {"profile_image_url", QJsonValue()},
                      {"created_at", "2024-03-05T10:00:00"}};
        // `insert` overwrites keys already present, so `extra` replaces the defaults field by
        // field.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            r.insert(it.key(), it.value());
        return r;
    }

    ConnectivityController *online = nullptr;
};

TEST_F(ProfileScreenTest, OfflineTheCachedRecordShowsSilentlyWithEverythingLocked)
{
    // Reporting "none" makes the app offline before the controller loads, so the load reads only
    // the cache.
    connectivity.report({QStringLiteral("none")});
    cache(record());
    ProfileController *controller = openProfile();
    ProfileScreen screen(controller, online);
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(screen.nameEdit()->text(), "Cached Rina");
    // Offline, every field is disabled, whatever its verification state.
    for (QLineEdit *edit : {screen.imageUrlEdit(), screen.nameEdit(), screen.emailEdit(), screen.phoneEdit()})
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    // `fieldMark` names the mark beside a field; offline the e-mail shows the lock.
    EXPECT_EQ(screen.fieldMark(screen.emailEdit()), "lock");
    EXPECT_EQ(screen.updateButton()->text(), "Connect to Internet");
    EXPECT_EQ(screen.deleteButton()->text(), "Connect to Internet to Delete");
    EXPECT_EQ(screen.memberSinceLabel()->text(), "Member since: 5/3/2024");
}

TEST_F(ProfileScreenTest, AFailedFetchShowsTheCacheAndSaysWhy)
{
    // The service is scripted to fail the profile fetch with a `detail`, which the notice appends
    // after its fixed prefix.
    server.answer("GET", "/auth/profile", 500, {{"detail", "database down"}});
    cache(record());
    ProfileController *controller = openProfile();
    EXPECT_EQ(notices.lastError(), "Using cached data. database down");
    EXPECT_EQ(controller->nameController()->text(), "Cached Rina");
}

// Signed in but the service away before any record was fetched: the profile shows the user the
// sign-in stored, and says why it is not the service's record.
TEST_F(ProfileScreenTest, AnUnreachableServiceShowsTheStoredUserAndSaysSo)
{
    // No cached record exists, so the user saved at sign-in is what fills the form when the fetch
    // fails.
    SecureStorage::saveUserData(7, QStringLiteral("Rina Akter"), std::nullopt,
                                QStringLiteral("rina@example.com"), false);
    server.answer("GET", "/auth/profile", 503, {{"detail", "service unavailable"}});
    ProfileController *controller = openProfile();
    ProfileScreen screen(controller, online);
    EXPECT_EQ(screen.nameEdit()->text(), "Rina Akter");
    EXPECT_EQ(screen.emailEdit()->text(), "rina@example.com");
    EXPECT_TRUE(screen.unreachableNote()->isVisibleTo(&screen));
    // The expected note text is taken from the controller's own constant instead of being
    // repeated.
    EXPECT_EQ(screen.unreachableNote()->text(), ProfileController::unreachableText);

    // A later successful load replaces the stored user in the form and hides the note.
    server.answer("GET", "/auth/profile", 200, record());
    controller->loadProfile();
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    EXPECT_EQ(screen.nameEdit()->text(), "Cached Rina");
    EXPECT_FALSE(screen.unreachableNote()->isVisibleTo(&screen));
}

// The cases show the locking rule: a verified e-mail locks while the phone is unverified, both
// verified unlock both, and changing one contact locks the other.
TEST_F(ProfileScreenTest, TheContactLocksFollowVerificationAndChanges)
{
    struct Case
    {
        const char *name;
        bool emailVerified, phoneVerified;
        const char *phone;
        const char *typedEmail;
        bool emailLocked, phoneLocked;
    };
    const Case cases[] = {
        {"verified e-mail, no phone", true, false, nullptr, nullptr, true, false},
        {"both verified", true, true, "01711111111", nullptr, false, false},
        {"both verified, e-mail changed", true, true, "01711111111", "new@example.com", false, true},
        {"e-mail typed back as loaded", true, true, "01711111111", " rina@example.com ", false, false},
        {"nothing verified", false, false, "01711111111", nullptr, false, false},
    };
    // Offline, every load comes from the record cached inside the loop and no request is made.
    connectivity.report({QStringLiteral("none")});
    for (const Case &c : cases) {
        // Removing the controller makes `openProfile` build a fresh one, so each case loads its
        // own record.
        registry().remove<ProfileController>();
        cache(record({{"email_verified", c.emailVerified},
                      {"phone_verified", c.phoneVerified},
                      {"phone", c.phone ? QJsonValue(c.phone) : QJsonValue()}}));
        ProfileController *controller = openProfile();
        if (c.typedEmail)
            controller->emailController()->setText(QString::fromUtf8(c.typedEmail));
        EXPECT_EQ(controller->isEmailLocked(), c.emailLocked) << c.name;
        EXPECT_EQ(controller->isPhoneLocked(), c.phoneLocked) << c.name;
    }
}

// The verified mark is disabled (it takes no click) and was drawn grey like the lock beside it.
TEST_F(ProfileScreenTest, TheVerifiedMarkKeepsTheBrandColour)
{
    // Both contacts are verified, so both fields carry the verified mark.
    server.answer("GET", "/auth/profile", 200, record({{"phone", "01711111111"}, {"phone_verified", true}}));
    ProfileController *controller = openProfile();
    ProfileScreen screen(controller, online);
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    // The screen is sized, shown and given a round of events before the marks are grabbed, so they
    // are laid out and painted.
    screen.resize(480, 800);
    screen.show();
    QCoreApplication::processEvents();
    // `branded` scans the mark's rendering for any one pixel whose summed channel distance from
    // the brand colour is under 40; a pixel off by 10 in each channel sums to 30 and counts.
    const auto branded = [](QToolButton *mark) {
        const QImage image = mark->grab().toImage();
        const QColor brand = AppColors::appBrandColor;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - brand.red()) + std::abs(c.green() - brand.green()) +
                        std::abs(c.blue() - brand.blue()) <
                    40)
                    return true;
            }
        return false;
    };
    for (QLineEdit *edit : {screen.emailEdit(), screen.phoneEdit()}) {
        // Each field is paired with the action button that carries its mark.
        QToolButton *mark =
            edit == screen.emailEdit() ? screen.emailActionButton() : screen.phoneActionButton();
        ASSERT_EQ(screen.fieldMark(edit), "verified") << edit->objectName().toStdString();
        EXPECT_FALSE(mark->isEnabled());
        EXPECT_TRUE(branded(mark)) << edit->objectName().toStdString();
    }
    // The lock stays grey.
    connectivity.report({QStringLiteral("none")});
    ASSERT_EQ(screen.fieldMark(screen.emailEdit()), "lock");
    EXPECT_FALSE(branded(screen.emailActionButton()));
}

TEST_F(ProfileScreenTest, AContactChangeGoesThroughTheCodeScreenWithTheNewName)
{
    ProfileController *controller = openProfile();
    ProfileScreen screen(controller, online);
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    // The default registered account's name is loaded, and the name field is editable while
    // online.
    EXPECT_EQ(screen.nameEdit()->text(), "Rina");
    EXPECT_TRUE(screen.nameEdit()->isEnabled());
    type(screen.nameEdit(), QStringLiteral(" Rina Das "));
    // The e-mail is verified and there is no phone: the e-mail is locked, the phone may change.
    EXPECT_FALSE(screen.emailEdit()->isEnabled());
    EXPECT_EQ(screen.fieldMark(screen.phoneEdit()), "verify");
    type(screen.phoneEdit(), QStringLiteral("01712345678"));
    EXPECT_TRUE(controller->isPhoneChanged());
    QTest::mouseClick(screen.updateButton(), Qt::LeftButton);
    // `server.count` counts requests to one path; a phone change first asks the service to send a
    // code.
    ASSERT_TRUE(waitUntil([&] { return server.count("/auth/send-update-otp") == 1; }));
    // The code screen opens a second after the answer, on the test's clock.
    waitUntil([&] {
        clock.advance(50);
        return !navigator.routes.isEmpty();
    });
    // The profile itself is not updated before the code is verified.
    EXPECT_EQ(server.count("/auth/profile/update"), 0);
    ASSERT_FALSE(navigator.routes.isEmpty());
    EXPECT_EQ(navigator.routes.last().name, "/verify-otp");
    const QVariantMap arguments = navigator.routes.last().arguments;
    EXPECT_EQ(arguments.value("phone").toString(), "01712345678");
    // The unchanged e-mail goes as null, so only the changed contact is passed on, alongside the
    // trimmed name.
    EXPECT_TRUE(arguments.value("email").isNull());
    EXPECT_EQ(arguments.value("newName").toString(), "Rina Das");
    EXPECT_TRUE(arguments.value("isFromProfileUpdate").toBool());
}

TEST_F(ProfileScreenTest, TheNameAndImageAddressAreUpdatedAndABlankNameIsRefused)
{
    ProfileController *controller = openProfile();
    ProfileScreen screen(controller, online);
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    // A name of blanks only is refused as empty.
    type(screen.nameEdit(), QStringLiteral("   "));
    QTest::mouseClick(screen.updateButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), "Name cannot be empty");
    type(screen.nameEdit(), QStringLiteral("Rina Das"));
    // An emptied phone is no change: only the name goes.
    controller->phoneController()->setText(QString());
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    // A successful update reloads the profile, so the wait below looks for one more profile
    // request than counted here.
    const int loads = server.count("/auth/profile");
    QTest::mouseClick(screen.updateButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return server.count("/auth/profile") == loads + 1 && !controller->isLoading(); }));
    EXPECT_EQ(notices.lastSuccess(), "Profile updated successfully");
    // The request just before that reload is the update; its body carries only the name, so the
    // emptied phone was not sent.
    EXPECT_EQ(server.requests().at(server.requests().size() - 2).body, R"({"name":"Rina Das"})");
    EXPECT_EQ(controller->profile()->email, "rina@example.com");
    EXPECT_EQ(screen.nameEdit()->text(), "Rina Das");
}

// The profile stays open after its update: going back then asks nothing, for what it shows is
// stored; a change typed after the update still asks before it is dropped.
TEST_F(ProfileScreenTest, BackAfterAnUpdateAsksOnlyForWhatWasChangedSince)
{
    ProfileController *controller = openProfile();
    // The stacked widget owns the screen, and `PageKeys` over it decides whether the page may be
    // left.
    QStackedWidget pages;
    auto *screen = new ProfileScreen(controller, online);
    pages.addWidget(screen);
    PageKeys keys(&pages, [] {});
    keys.pageShown();
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    type(screen->nameEdit(), QStringLiteral("Rina Das"));
    const int loads = server.count("/auth/profile");
    QTest::mouseClick(screen->updateButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return server.count("/auth/profile") == loads + 1 && !controller->isLoading(); }));
    ASSERT_EQ(notices.lastSuccess(), "Profile updated successfully");

    // Straight after the update nothing differs from what is stored, so leaving needs no question.
    EXPECT_TRUE(PageKeys::mayLeave(screen));
    EXPECT_TRUE(dialogs.confirms.isEmpty()) << dialogs.confirms.first().title.toStdString();

    // `keyClicks` appends to the saved name, making it differ from what is stored.
    QTest::keyClicks(screen->nameEdit(), QStringLiteral(" Begum"));
    // The question is dismissed when no answer is queued, so the page stays.
    EXPECT_FALSE(PageKeys::mayLeave(screen)) << "the question was dismissed: the page stays";
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms.first().title, QStringLiteral("Discard changes?"));
}

// The page opens on its spinner while the profile loads, and the page itself takes the keyboard; the
// form that follows gives it to its first field, as a page that opens on its form does.
TEST_F(ProfileScreenTest, TheFormThatFollowsTheSpinnerTakesTheKeyboardOnItsFirstField)
{
    // The controller is built by hand instead of through `openProfile`, so its load is still
    // running when the page appears.
    auto *controller =
        registry().put<ProfileController>([this] { return new ProfileController(online, nullptr); });
    controller->loadProfile();
    QStackedWidget pages;
    auto *screen = new ProfileScreen(controller, online);
    pages.addWidget(screen);
    PageKeys keys(&pages, [] {});
    pages.show();
    pages.activateWindow();
    // Focus only lands in an active window, so the test waits for activation before checking where
    // it goes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pages));
    keys.pageShown();
    ASSERT_TRUE(controller->isLoading()) << "the page opens before the profile is there";
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    // Pending events are delivered so the focus change after the form appears has taken effect.
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), screen->imageUrlEdit())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(ProfileScreenTest, DeletionClearsTheStoreAndLeavesTheBooks)
{
    // A category in the local database shows that deleting the account leaves local data alone.
    db().addCategory(
        {.name = QStringLiteral("খাবার"), .order = 0, .createdAt = Timestamp::fromSecs(1'700'000'000)});
    ProfileController *controller = openProfile();
    ProfileScreen screen(controller, online);
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
    // Queued answers are consumed in order by confirmation dialogs: the first refusal cancels
    // without any request.
    dialogs.confirmAnswers.enqueue(false);
    QTest::mouseClick(screen.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(server.count("/auth/account/delete"), 0);
    dialogs.confirmAnswers.enqueue(true);
    QTest::mouseClick(screen.deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/beforeLogin"; }));
    EXPECT_EQ(notices.lastSuccess(), "Account deleted successfully");
    // The deletion removes both the stored token and the cached profile.
    EXPECT_FALSE(secureStore.read(SecureStorage::tokenKey).has_value());
    EXPECT_FALSE(secureStore.read(SecureStorage::cachedProfileKey).has_value());
    EXPECT_EQ(db().getAllCategories().size(), 1);
}

// The registration form outlives the session: after a deletion it still offered the deleted
// account's phone and password.
TEST_F(ProfileScreenTest, DeletionEmptiesTheSignInAndRegistrationForm)
{
    // The sign-in form is filled as it might be left, with the password made visible.
    AuthController *auth = putAuth(true);
    auth->nameController()->setText(QStringLiteral("Rina"));
    auth->phoneController()->setText(QStringLiteral("01711000000"));
    auth->emailController()->setText(QStringLiteral("rina@example.com"));
    auth->passwordController()->setText(QStringLiteral("secret1"));
    auth->togglePasswordVisibility();
    // Passing the sign-in controller lets the deletion empty its form.
    ProfileController *controller = openProfile(auth);
    dialogs.confirmAnswers.enqueue(true);
    // `deleteAccount` is called directly; the queued answer confirms the dialog it raises.
    controller->deleteAccount();
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == "/beforeLogin"; }));
    ASSERT_FALSE(dialogs.confirms.isEmpty());
    EXPECT_TRUE(dialogs.confirms.first().cancelByDefault) << "an account deleted is gone";
    for (TextHolder *field : {auth->nameController(), auth->phoneController(), auth->emailController(),
                              auth->passwordController()})
        EXPECT_EQ(field->text(), QString());
    // Password visibility returns to hidden along with the emptied fields.
    EXPECT_FALSE(auth->isPasswordVisible());
}

} // namespace
