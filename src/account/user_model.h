#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

// A required value of a server answer is missing or of the wrong JSON type.
class AnswerTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The account record of the web service.
struct UserModel
{
    qint64 id = 0;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    bool emailVerified = false;
    bool phoneVerified = false;
    // "google" for an account made by Google sign-in.
    QString authMethod;
    bool isAdmin = false;
    std::optional<QString> profileImageUrl;
    QDateTime createdAt;
    // How "created_at" was written, so that toJson writes it back the same way: with a zone (then
    // in UTC with "Z") or without one (local time), and whether it carried microseconds.
    bool createdAtHadZone = false;
    int createdAtMicros = -1; // 0..999 beyond the milliseconds when six digits came, else -1

    // Throws AnswerTypeError when a required key is absent, null or of another type.
    static UserModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const UserModel &) const = default;
};

// The answer of a sign-in and of a code verification.
struct AuthResponseModel
{
    QString accessToken;
    UserModel user;

    // Also requires "token_type" as text, then drops it.
    static AuthResponseModel fromJson(const QJsonObject &json);
};
