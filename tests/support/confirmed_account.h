#pragma once

#include "support/local_account_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// Registers Rina on the local service and confirms her with the code it sent; gives her sign-in token.
inline QString confirmedRinaToken(LocalAccountService &server)
{
    auto &accounts = server.accounts();
    AccountService::Request request{"POST",
                                    QStringLiteral("/auth/register/email"),
                                    {},
                                    {},
                                    "application/json",
                                    R"({"name":"Rina","email":"rina@example.com","password":"secret1"})"};
    EXPECT_EQ(accounts.handle(request).status, 201);
    request.path = QStringLiteral("/auth/verify-otp");
    request.body =
        QJsonDocument(QJsonObject{{"email", "rina@example.com"},
                                  {"otp", accounts.lastCodeFor(QStringLiteral("rina@example.com"))}})
            .toJson(QJsonDocument::Compact);
    const auto reply = accounts.handle(request);
    EXPECT_EQ(reply.status, 200);
    return QJsonDocument::fromJson(reply.body).object().value("access_token").toString();
}
