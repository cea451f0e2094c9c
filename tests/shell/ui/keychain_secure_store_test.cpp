#include "app/keychain_secure_store.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The real keychain, once: runs under scripts/with-keyring (a private bus with a throw-away
// keyring); elsewhere it is skipped unless TOLVEN_REQUIRE_KEYRING=1 demands it.
TEST(KeychainSecureStoreTest, KeepsTextInTheSystemKeychain)
{
    const bool required = qgetenv("TOLVEN_REQUIRE_KEYRING") == "1";
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !required)
        GTEST_SKIP() << "no session bus";

    const QString service = "TolvenTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSecureStore store(service);
    const QString secret = QString::fromUtf8("টোকেন-✓-token");
    store.write("auth_token", secret);
    if (!store.isPersistent()) {
        if (required)
            FAIL() << "the keychain is not usable";
        GTEST_SKIP() << "no usable keychain";
    }
    EXPECT_EQ(store.read("auth_token"), secret);
    EXPECT_EQ(store.read("user_id"), std::nullopt);

    // Another store of the same service (a later run) sees it.
    KeychainSecureStore later(service);
    EXPECT_EQ(later.read("auth_token"), secret);
    later.write("user_id", "42");
    later.remove("auth_token");
    EXPECT_EQ(store.read("auth_token"), std::nullopt);

    store.write("user_name", "Rahim");
    KeychainSecureStore afterRestart(service);
    afterRestart.clear();
    EXPECT_EQ(store.read("user_id"), std::nullopt);
    EXPECT_EQ(store.read("user_name"), std::nullopt);
    EXPECT_TRUE(store.isPersistent());
}

} // namespace

namespace {

// Without a secret service (here: a session bus address that leads nowhere) the store keeps values
// for this run only, and nothing reaches a file.
TEST(KeychainSecureStoreTest, WithoutAKeychainKeepsValuesInMemoryOnly)
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is present";
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolven-bus");
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    KeychainSecureStore store("TolvenTest-none");
    store.write("auth_token", "secret");
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.read("auth_token"), "secret");
    store.clear();
    EXPECT_EQ(store.read("auth_token"), std::nullopt);
    EXPECT_EQ(KeychainSecureStore("TolvenTest-none").read("auth_token"), std::nullopt);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

} // namespace
