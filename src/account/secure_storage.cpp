#include "account/secure_storage.h"

#include "core/ports.h"

#include <QDebug>

std::optional<QString> SecureStorage::getToken()
{
    return Ports::secureStore().read(tokenKey);
}

std::optional<QString> SecureStorage::getUserId()
{
    return Ports::secureStore().read(userIdKey);
}

bool SecureStorage::isLoggedIn()
{
    if (Ports::preferences().getBool(signOutPendingKey).value_or(false)) {
        try {
            clearAll();
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ The sign-out is still waiting for the keychain:" << e.what();
        }
        return false;
    }
    const auto token = getToken();
    return token && !token->isEmpty();
}

void SecureStorage::saveToken(const QString &token)
{
    Ports::secureStore().write(tokenKey, token);
    Ports::preferences().remove(signOutPendingKey);
}

void SecureStorage::saveUserData(qint64 id, const QString &name, const std::optional<QString> &phone,
                                 const std::optional<QString> &email, bool isAdmin)
{
    auto &store = Ports::secureStore();
    store.write(userIdKey, QString::number(id));
    store.write(userNameKey, name);
    if (phone)
        store.write(userPhoneKey, *phone);
    if (email)
        store.write(userEmailKey, *email);
    store.write(isAdminKey, isAdmin ? QStringLiteral("true") : QStringLiteral("false"));
}

void SecureStorage::clearAll()
{
    // Marked first: a store that fails half-way (or a process that ends) leaves the mark behind.
    Ports::preferences().setBool(signOutPendingKey, true);
    auto &store = Ports::secureStore();
    store.clear();
    // clear() covers what this application stored; the named keys go too, in case a store only
    // knows about keys written in this run.
    for (const QString &key : {tokenKey, userIdKey, userNameKey, userPhoneKey, userEmailKey, isAdminKey,
                               cachedProfileKey, lastProfileSyncKey})
        store.remove(key);
    Ports::preferences().remove(signOutPendingKey);
}
