/*
 * Keeps secrets in the system keychain through QtKeychain jobs, and waits for each job in a nested
 * event loop. While m_persistent holds, calls go to the keychain. The first error that
 * keychainMissing accepts switches the store to the in-memory hash for the rest of the run. Each
 * key written is recorded in an index entry, which clear() walks.
 */
#include "app/keychain_secure_store.h"

#include <QDebug>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// AccessDenied counts as missing here, but unlockForRemoval tests for it before calling this, so
// there it throws instead.
bool keychainMissing(QKeychain::Error error)
{
    return error == QKeychain::OtherError || error == QKeychain::NoBackendAvailable ||
           error == QKeychain::NotImplemented || error == QKeychain::AccessDenied;
}

template <class Job> QKeychain::Error run(Job &job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while the keychain answers, so the user cannot act on the window
    // meanwhile; other events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

KeychainSecureStore::KeychainSecureStore(const QString &service) : m_service(service) {}

void KeychainSecureStore::fallBack(const QString &reason)
{
    if (!m_persistent)
        return;
    m_persistent = false;
    qWarning().noquote() << "⚠️ No usable keychain (" + reason + "); sign-in is kept for this run only";
}

std::optional<QString> KeychainSecureStore::keychainRead(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    const auto error = run(job);
    if (error == QKeychain::NoError)
        return job.textData();
    if (error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (keychainMissing(error)) {
        fallBack(job.errorString());
        return std::nullopt;
    }
    throw SecureStoreError(job.errorString().toStdString());
}

void KeychainSecureStore::keychainWrite(const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    const auto error = run(job);
    if (error == QKeychain::NoError)
        return;
    if (keychainMissing(error)) {
        fallBack(job.errorString());
        return;
    }
    throw SecureStoreError(job.errorString().toStdString());
}

void KeychainSecureStore::keychainDelete(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const auto error = run(job);
    // Deleting what is not there succeeds, so remove() and clear() may delete keys that are
    // already gone.
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        return;
    if (keychainMissing(error)) {
        fallBack(job.errorString());
        return;
    }
    throw SecureStoreError(job.errorString().toStdString());
}

QSet<QString> KeychainSecureStore::storedKeys()
{
    const auto index = keychainRead(indexKey);
    if (!index || index->isEmpty())
        return {};
    // An index of the two lines a and b gives {a, b}; blank lines are skipped.
    const QStringList keys = index->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {keys.cbegin(), keys.cend()};
}

void KeychainSecureStore::saveStoredKeys(const QSet<QString> &keys)
{
    if (keys.isEmpty()) {
        keychainDelete(indexKey);
        return;
    }
    // Sorting gives the same index text for the same set of keys, whatever order QSet iterates in.
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    keychainWrite(indexKey, sorted.join(QLatin1Char('\n')));
}

std::optional<QString> KeychainSecureStore::read(const QString &key)
{
    if (m_persistent) {
        auto value = keychainRead(key);
        // Checked again because the read itself may have switched the store to memory, and then
        // the value comes from the hash.
        if (m_persistent)
            return value;
    }
    const auto it = m_memory.constFind(key);
    return it == m_memory.cend() ? std::nullopt : std::optional<QString>(*it);
}

void KeychainSecureStore::write(const QString &key, const QString &value)
{
    if (m_persistent) {
        keychainWrite(key, value);
        if (m_persistent) {
            QSet<QString> keys = storedKeys();
            if (!keys.contains(key)) {
                keys.insert(key);
                saveStoredKeys(keys);
            }
            return;
        }
    }
    // Reached when the store is not persistent or when the keychain write just fell back; the
    // value then lasts only until the process ends.
    m_memory.insert(key, value);
}

void KeychainSecureStore::unlockForRemoval()
{
    // The secret service removes entries of an unlocked keyring only, and a read whose unlock the
    // user refused reads as nothing stored: a removal from a locked keyring would remove nothing
    // and say nothing. A write asks to unlock, and a refusal fails it.
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(unlockCheckKey);
    job.setTextData(QStringLiteral("1"));
    const auto error = run(job);
    if (error == QKeychain::NoError) {
        keychainDelete(unlockCheckKey);
        return;
    }
    // Checked before keychainMissing, which would otherwise treat AccessDenied as no keychain and
    // fall back silently.
    if (error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser)
        throw SecureStoreError("the keychain is locked and keeps what it holds: " +
                               job.errorString().toStdString());
    if (keychainMissing(error)) {
        fallBack(job.errorString());
        return;
    }
    throw SecureStoreError(job.errorString().toStdString());
}

void KeychainSecureStore::remove(const QString &key)
{
    // The memory copy goes first, so a key written after a fallback is removed even if the
    // keychain part throws.
    m_memory.remove(key);
    if (!m_persistent)
        return;
    unlockForRemoval();
    if (!m_persistent)
        return;
    keychainDelete(key);
    QSet<QString> keys = storedKeys();
    if (keys.remove(key))
        saveStoredKeys(keys);
}

void KeychainSecureStore::clear()
{
    m_memory.clear();
    if (!m_persistent)
        return;
    unlockForRemoval();
    if (!m_persistent)
        return;
    const QSet<QString> keys = storedKeys();
    for (const QString &key : keys)
        keychainDelete(key);
    keychainDelete(indexKey);
}
