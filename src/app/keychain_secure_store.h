#pragma once

#include "core/ports.h"

#include <QHash>
#include <QSet>

// The secure store in the operating system's credential store (QtKeychain, under one service
// name). Calls wait for the keychain in a local event loop.
//
// When there is no usable keychain (no secret service, a locked or missing collection: QtKeychain's
// "other error" or "no backend") the store keeps values in memory for this run only and says so
// once on the console; it never writes them to a plain file. A removal or clear from a keyring that
// stays locked throws instead: what the keyring holds would come back at the next start.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(const QString &service = QStringLiteral("Tolven"));

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void clear() override;

    // False once the keychain has proved unusable in this run.
    bool isPersistent() const { return m_persistent; }

private:
    // The keys this application has stored, kept in the keychain itself so that clear() finds the
    // ones of earlier runs.
    static inline const QString indexKey = QStringLiteral("__stored_keys");
    // Written and removed again before a removal, to have a locked keyring unlocked first.
    static inline const QString unlockCheckKey = QStringLiteral("__unlock_check");

    std::optional<QString> keychainRead(const QString &key);
    void keychainWrite(const QString &key, const QString &value);
    void keychainDelete(const QString &key);
    QSet<QString> storedKeys();
    void saveStoredKeys(const QSet<QString> &keys);
    void fallBack(const QString &reason);
    // Throws SecureStoreError when the keyring is locked and stays so (its unlock refused).
    void unlockForRemoval();

    QString m_service;
    bool m_persistent = true;
    QHash<QString, QString> m_memory;
};
