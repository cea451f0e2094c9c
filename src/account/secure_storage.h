#pragma once

#include <QString>
#include <optional>

// The sign-in state of the application, kept in the secure store port (the OS credential store).
// It is the only place that knows whether a user is signed in, with which token and which account.
// The operations catch nothing: an error of the store reaches the caller, who decides what a failed
// read means (the start-up treats it as signed out).
class SecureStorage
{
public:
    SecureStorage() = delete;

    static inline const QString tokenKey = QStringLiteral("auth_token");
    static inline const QString userIdKey = QStringLiteral("user_id");
    static inline const QString userNameKey = QStringLiteral("user_name");
    static inline const QString userPhoneKey = QStringLiteral("user_phone");
    static inline const QString userEmailKey = QStringLiteral("user_email");
    static inline const QString isAdminKey = QStringLiteral("is_admin");
    static inline const QString cachedProfileKey = QStringLiteral("cached_profile_data");
    static inline const QString lastProfileSyncKey = QStringLiteral("last_profile_sync");
    // A preference, not a secret: set while a sign-out has not yet emptied the store.
    static inline const QString signOutPendingKey = QStringLiteral("sign_out_pending");

    static std::optional<QString> getToken();
    static std::optional<QString> getUserId();
    // Signed in: a token that is not empty, and no sign-out still waiting to empty the store (that one
    // is tried again here; until it succeeds the user counts as signed out).
    static bool isLoggedIn();

    // A new sign-in: the token replaces what a waiting sign-out left behind.
    static void saveToken(const QString &token);
    // Writes id, name, phone (only when given), e-mail (only when given) and the admin flag, one
    // after the other. A phone or e-mail that is not given leaves what the store held.
    static void saveUserData(qint64 id, const QString &name, const std::optional<QString> &phone,
                             const std::optional<QString> &email, bool isAdmin);
    // Deletes every key, the profile cache included. When the store refuses, the sign-out is marked
    // as waiting (so the next start does not sign the user back in with the token left behind) and
    // the error goes on to the caller.
    static void clearAll();
};
