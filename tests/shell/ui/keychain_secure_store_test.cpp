#include "app/keychain_secure_store.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QUuid>
#include <functional>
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

namespace {

// The session's keyring locked, as a desktop locks it (the screen locked, a timeout), while its
// unlock prompt finds no display: asked to unlock, the keyring stays locked, as when the user
// dismisses the prompt. Unlocked again at the end with scripts/with-keyring's password.
class LockedKeyring
{
public:
    LockedKeyring()
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage noDisplay =
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "UpdateActivationEnvironment");
        noDisplay << QVariant::fromValue(QMap<QString, QString>{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        bus.call(noDisplay);
        QDBusMessage lock =
            QDBusMessage::createMethodCall(kSecrets, kService, "org.freedesktop.Secret.Service", "Lock");
        lock << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/aliases/default")});
        const QDBusMessage answer = bus.call(lock);
        m_locked = answer.type() == QDBusMessage::ReplyMessage;
        m_error = answer.errorMessage();
    }

    ~LockedKeyring()
    {
        // gnome-keyring's own call for a keyring's password, as its password manager unlocks it.
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage open = QDBusMessage::createMethodCall(kSecrets, kService,
                                                           "org.freedesktop.Secret.Service", "OpenSession");
        open << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage session = bus.call(open);
        if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
            return;
        QDBusMessage unlock = QDBusMessage::createMethodCall(
            kSecrets, kService, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
            "UnlockWithMasterPassword");
        QDBusArgument secret;
        secret.beginStructure();
        secret << session.arguments().at(1).value<QDBusObjectPath>() << QByteArray()
               << QByteArray("throwaway") << QString("text/plain");
        secret.endStructure();
        unlock << QVariant::fromValue(QDBusObjectPath("/org/freedesktop/secrets/collection/login"))
               << QVariant::fromValue(secret);
        bus.call(unlock);
    }

    LockedKeyring(const LockedKeyring &) = delete;
    LockedKeyring &operator=(const LockedKeyring &) = delete;

    bool locked() const { return m_locked; }
    const QString &error() const { return m_error; }

    // How many entries of `service` the keyring holds: their names can be read while it is locked,
    // their secrets cannot.
    static int entriesOf(const QString &service)
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusMessage search = QDBusMessage::createMethodCall(kSecrets, kService,
                                                             "org.freedesktop.Secret.Service", "SearchItems");
        search << QVariant::fromValue(QMap<QString, QString>{{"server", service}});
        const QDBusMessage answer = QDBusConnection::sessionBus().call(search);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 2)
            return -1;
        int count = 0;
        for (const QVariant &paths : answer.arguments())
            count += int(qdbus_cast<QList<QDBusObjectPath>>(paths.value<QDBusArgument>()).size());
        return count;
    }

private:
    static constexpr const char *kSecrets = "org.freedesktop.secrets";
    static constexpr const char *kService = "/org/freedesktop/secrets";
    bool m_locked = false;
    QString m_error;
};

// A sign-out forgets the sign-in with clear() and remove(): from a locked keyring the secret service
// removes nothing, and a refused unlock reads as nothing stored, so the store must say that it
// could not forget rather than let the sign-in come back at the next start.
TEST(KeychainSecureStoreTest, ALockedKeyringThatKeepsTheSignInSaysSo)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const QString service = "TolvenTest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        KeychainSecureStore store(service);
        store.write("auth_token", "signed-in");
        if (!store.isPersistent())
            GTEST_SKIP() << "no usable keychain";
    }
    // The token and the store's list of its keys.
    ASSERT_EQ(LockedKeyring::entriesOf(service), 2);
    const struct
    {
        const char *name;
        std::function<void(KeychainSecureStore &)> forget;
    } ways[] = {
        {"clear", [](KeychainSecureStore &store) { store.clear(); }},
        {"remove", [](KeychainSecureStore &store) { store.remove("auth_token"); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        const LockedKeyring keyring;
        ASSERT_TRUE(keyring.locked()) << keyring.error().toStdString();
        KeychainSecureStore later(service);
        EXPECT_THROW(way.forget(later), SecureStoreError) << "the keyring still holds the sign-in";
        EXPECT_EQ(LockedKeyring::entriesOf(service), 2);
    }
    // Unlocked, the keyring lets it go.
    KeychainSecureStore unlocked(service);
    unlocked.clear();
    EXPECT_EQ(LockedKeyring::entriesOf(service), 0);
    EXPECT_TRUE(unlocked.isPersistent());
}

} // namespace
