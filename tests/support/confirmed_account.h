#pragma once

#include "support/local_account_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// An account on the local service as an earlier run of the app would have left it.
struct ServiceAccount
{
    // The sign-in token and the user's id; both empty while the account is unconfirmed.
    QString token;
    QString userId;
};

// Registers Rina with `email` and `password` on the account service and, when `confirmed`, confirms
// her with the code it sent.
inline ServiceAccount registerAccount(AccountService &accounts,
                                      const QString &email = QStringLiteral("rina@example.com"),
                                      const QString &password = QStringLiteral("secret1"),
                                      bool confirmed = true)
{
    AccountService::Request request{
        "POST",
        QStringLiteral("/auth/register/email"),
        {},
        {},
        "application/json",
        QJsonDocument(QJsonObject{{"name", "Rina"}, {"email", email}, {"password", password}})
            .toJson(QJsonDocument::Compact)};
    const int registered = accounts.handle(request).status;
    EXPECT_EQ(registered, 201);
    if (registered != 201 || !confirmed)
        return {};
    request.path = QStringLiteral("/auth/verify-otp");
    request.body = QJsonDocument(QJsonObject{{"email", email}, {"otp", accounts.lastCodeFor(email)}})
                       .toJson(QJsonDocument::Compact);
    const auto reply = accounts.handle(request);
    EXPECT_EQ(reply.status, 200);
    if (reply.status != 200)
        return {};
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    const QJsonValue id = answer.value("user").toObject().value("id");
    return {answer.value("access_token").toString(),
            id.isString() ? id.toString() : QString::number(id.toInteger())};
}

// The same on the account service behind the local service.
inline ServiceAccount registerAccount(LocalAccountService &server,
                                      const QString &email = QStringLiteral("rina@example.com"),
                                      const QString &password = QStringLiteral("secret1"),
                                      bool confirmed = true)
{
    return registerAccount(server.accounts(), email, password, confirmed);
}
