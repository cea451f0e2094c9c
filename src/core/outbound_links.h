#pragma once

#include <QString>
#include <QUrl>

// The outbound addresses (pages, chats, mail) go to the programs the system keeps for them. A system
// without one (no browser, no mail program) takes nothing: the user is told so, with the address to
// use by hand, rather than seeing a tap do nothing.
namespace OutboundLinks {

void openPage(const QUrl &url);
void writeMail(const QString &address, const QString &subject = {}, const QString &body = {});

} // namespace OutboundLinks
