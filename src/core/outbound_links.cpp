/*
 * Opens links and mail drafts through the launcher port, and tells the user through notices when
 * no program took them.
 */
#include "core/outbound_links.h"

#include "core/ports.h"

namespace OutboundLinks {

void openPage(const QUrl &url)
{
    if (!Ports::launcher().openUrl(url))
        Ports::notices().error(
            QStringLiteral("No program on this computer opened %1").arg(url.toDisplayString()));
}

void writeMail(const QString &address, const QString &subject, const QString &body)
{
    if (Ports::launcher().openMail(address, subject, body))
        return;
    const QString refused = QStringLiteral("No mail program on this computer opened a new mail");
    // With an address, the notice names it, so the user can still write by hand.
    Ports::notices().error(address.isEmpty() ? refused : refused + QStringLiteral(". Write to ") + address);
}

} // namespace OutboundLinks
