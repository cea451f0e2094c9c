#include "core/cached_secure_store.h"
#include "core/memory_secure_store.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A keychain stand-in that counts what it is asked, fails on demand, and runs `during` in the
// middle of a call, as the real one lets other calls run while it waits for D-Bus.
class SlowKeychain : public MemorySecureStore
{
public:
    std::optional<QString> read(const QString &key) override
    {
        ++reads[key];
        if (failReads)
            throw SecureStoreError("the keychain refused the read");
        const auto value = MemorySecureStore::read(key);
        wait();
        return value;
    }
    void write(const QString &key, const QString &value) override
    {
        if (failChanges)
            throw SecureStoreError("the keychain refused the write");
        wait();
        MemorySecureStore::write(key, value);
    }
    void remove(const QString &key) override
    {
        if (failChanges)
            throw SecureStoreError("the keychain refused the removal");
        wait();
        MemorySecureStore::remove(key);
    }
    void clear() override
    {
        wait();
        MemorySecureStore::clear();
    }

    QHash<QString, int> reads;
    bool failReads = false;
    bool failChanges = false;
    std::function<void()> during;

private:
    void wait()
    {
        if (auto call = std::exchange(during, {}))
            call();
    }
};

class CachedSecureStoreTest : public ::testing::Test
{
protected:
    SlowKeychain keychain;
    CachedSecureStore store{keychain};
};

TEST_F(CachedSecureStoreTest, AsksTheKeychainOncePerKeyAndWritesThrough)
{
    keychain.MemorySecureStore::write("auth_token", "t-1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.read("auth_token"), "t-1");
        EXPECT_EQ(store.read("user_id"), std::nullopt);
    }
    EXPECT_EQ(keychain.reads.value("auth_token"), 1);
    EXPECT_EQ(keychain.reads.value("user_id"), 1);

    store.write("auth_token", "t-2");
    EXPECT_EQ(keychain.values().value("auth_token"), "t-2");
    EXPECT_EQ(store.read("auth_token"), "t-2");
    store.write("user_id", "42");
    EXPECT_EQ(store.read("user_id"), "42");
    EXPECT_EQ(keychain.reads.value("auth_token"), 1);
    EXPECT_EQ(keychain.reads.value("user_id"), 1);
}

TEST_F(CachedSecureStoreTest, ARemovedOrClearedKeyReadsAsNothing)
{
    store.write("auth_token", "t-1");
    store.remove("auth_token");
    EXPECT_FALSE(keychain.values().contains("auth_token"));
    EXPECT_EQ(store.read("auth_token"), std::nullopt);

    // clear() also removes what an earlier run stored and this one never read.
    store.write("user_id", "42");
    keychain.MemorySecureStore::write("user_name", "Rahim");
    store.clear();
    EXPECT_EQ(store.read("user_id"), std::nullopt);
    EXPECT_EQ(store.read("user_name"), std::nullopt);
    EXPECT_TRUE(keychain.values().isEmpty());
}

// A refused call is never remembered: the next read asks the keychain again, so a start-up whose
// keychain refuses the read still sees the error, and one that recovers sees the value.
TEST_F(CachedSecureStoreTest, AFailedCallIsNotRemembered)
{
    keychain.MemorySecureStore::write("auth_token", "t-1");
    keychain.failReads = true;
    EXPECT_THROW(store.read("auth_token"), SecureStoreError);
    EXPECT_THROW(store.read("auth_token"), SecureStoreError);
    keychain.failReads = false;
    EXPECT_EQ(store.read("auth_token"), "t-1");

    keychain.failChanges = true;
    EXPECT_THROW(store.write("auth_token", "t-2"), SecureStoreError);
    EXPECT_THROW(store.remove("auth_token"), SecureStoreError);
    keychain.failChanges = false;
    const int readsBefore = keychain.reads.value("auth_token");
    EXPECT_EQ(store.read("auth_token"), "t-1");
    EXPECT_EQ(keychain.reads.value("auth_token"), readsBefore + 1);
}

// Calls that overlap while one waits for the keychain: whatever the outer call saw, the next read
// answers what the keychain holds in the end.
TEST_F(CachedSecureStoreTest, OverlappingCallsLeaveNoStaleValue)
{
    struct Case
    {
        const char *name;
        std::function<void(CachedSecureStore &)> outer;
        std::function<void(CachedSecureStore &)> inner;
    };
    const Case cases[] = {
        {"a sign-out while the token is read", [](CachedSecureStore &store) { store.read("auth_token"); },
         [](CachedSecureStore &store) { store.remove("auth_token"); }},
        {"a new sign-in while the token is read", [](CachedSecureStore &store) { store.read("auth_token"); },
         [](CachedSecureStore &store) { store.write("auth_token", "t-new"); }},
        {"a read while the store is cleared", [](CachedSecureStore &store) { store.clear(); },
         [](CachedSecureStore &store) { store.read("auth_token"); }},
        {"a read while the token is written",
         [](CachedSecureStore &store) { store.write("auth_token", "t-new"); },
         [](CachedSecureStore &store) { store.read("auth_token"); }},
        {"a write while another write of the token waits",
         [](CachedSecureStore &store) { store.write("auth_token", "t-outer"); },
         [](CachedSecureStore &store) { store.write("auth_token", "t-inner"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SlowKeychain keychain;
        CachedSecureStore store(keychain);
        keychain.MemorySecureStore::write("auth_token", "t-old");
        keychain.during = [&] { c.inner(store); };
        c.outer(store);
        EXPECT_EQ(store.read("auth_token"), keychain.MemorySecureStore::read("auth_token"));
        EXPECT_EQ(store.read("auth_token"), keychain.MemorySecureStore::read("auth_token"));
    }
}

} // namespace
