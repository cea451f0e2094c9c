#pragma once

#include "core/ports.h"

#include <QHash>

// A secure store that remembers what it has read from, written to and deleted from another one, so
// each key is asked of that store at most once while every change still reaches it at once. The
// keychain answers each call over D-Bus while the caller waits in a nested event loop; the start-up
// alone asks for the sign-in token several times.
//
// Only what passes through this store is known: another process that changes the same keychain is
// seen after a restart. A call that fails is never remembered, so the next one asks again and fails
// as loudly. A call that waits may let another call of this store run meanwhile (the keychain's wait
// runs the event loop); when the two touch the keychain at once, which came last is not known and
// the key is asked again next time.
class CachedSecureStore : public SecureStore
{
public:
    explicit CachedSecureStore(SecureStore &store) : m_store(store) {}

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void clear() override;

private:
    class Change;

    // Records `value` as what the store holds under `key`, unless another change began after
    // `since` or is still waiting for the store.
    void remember(const QString &key, const std::optional<QString> &value, quint64 since);

    SecureStore &m_store;
    QHash<QString, std::optional<QString>> m_known; // nullopt: known to hold nothing
    quint64 m_changes = 0;                          // writes, removals and clears begun
    int m_unanswered = 0;                           // of those, the ones still waiting
};
