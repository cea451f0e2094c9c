// The sign-in state in the secure store: a sign-out that the keychain refuses must not let the next
// start sign back in with the token it left behind.

#include "account/secure_storage.h"
#include "support/recording_ports.h"
#include "support/stubborn_secure_store.h"

namespace {

class PendingSignOutTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        Ports::setSecureStore(&keychain);
        SecureStorage::saveToken(QStringLiteral("token-1"));
        SecureStorage::saveUserData(7, QStringLiteral("Rahim"), std::nullopt, std::nullopt, false);
    }
    StubbornSecureStore keychain;
};

} // namespace

TEST_F(PendingSignOutTest, ASignOutTheKeychainRefusedCountsAsSignedOutAndIsFinishedLater)
{
    ASSERT_TRUE(SecureStorage::isLoggedIn());
    keychain.refuse = true;
    EXPECT_THROW(SecureStorage::clearAll(), SecureStoreError);
    ASSERT_TRUE(keychain.values().contains(SecureStorage::tokenKey)) << "the keychain still holds it";

    // The next start: still refused, still signed out.
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    EXPECT_TRUE(keychain.values().contains(SecureStorage::tokenKey));

    // Once the keychain lets go, the waiting sign-out empties it and is done.
    keychain.refuse = false;
    EXPECT_FALSE(SecureStorage::isLoggedIn());
    EXPECT_TRUE(keychain.values().isEmpty());
    EXPECT_FALSE(preferences.contains(SecureStorage::signOutPendingKey));
}

TEST_F(PendingSignOutTest, ANewSignInReplacesAWaitingSignOut)
{
    keychain.refuse = true;
    EXPECT_THROW(SecureStorage::clearAll(), SecureStoreError);
    SecureStorage::saveToken(QStringLiteral("token-2"));
    EXPECT_TRUE(SecureStorage::isLoggedIn());
    EXPECT_EQ(SecureStorage::getToken(), QStringLiteral("token-2"));
}
