#pragma once

#include "core/memory_secure_store.h"

// A keychain that can be told to refuse deletions, as a locked keyring does.
class StubbornSecureStore : public MemorySecureStore
{
public:
    void remove(const QString &key) override
    {
        if (refuse)
            throw SecureStoreError("the keychain is locked");
        MemorySecureStore::remove(key);
    }
    void clear() override
    {
        if (refuse)
            throw SecureStoreError("the keychain is locked");
        MemorySecureStore::clear();
    }
    bool refuse = false;
};
