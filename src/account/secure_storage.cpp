#include "account/secure_storage.h"

#include "core/ports.h"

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
    const auto token = getToken();
    return token && !token->isEmpty();
}

void SecureStorage::saveToken(const QString &token)
{
    Ports::secureStore().write(tokenKey, token);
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
    auto &store = Ports::secureStore();
    store.clear();
    // clear() covers what this application stored; the named keys go too, in case a store only
    // knows about keys written in this run.
    for (const QString &key : {tokenKey, userIdKey, userNameKey, userPhoneKey, userEmailKey, isAdminKey,
                               cachedProfileKey, lastProfileSyncKey})
        store.remove(key);
}
