/*
 * Hides the middle of a contact before it is shown, leaving short ones as they are.
 */
#include "account/contact_mask.h"

#include <QStringList>

QString formatContact(const QString &contact)
{
    if (contact.contains(QLatin1Char('@'))) {
        const QStringList parts = contact.split(QLatin1Char('@'));
        if (parts[0].size() > 3)
            return parts[0].left(3) + QStringLiteral("****@") + parts[1];
        return contact;
    }
    // Ten characters or more: 0123456789 becomes 012****789.
    if (contact.size() >= 10)
        return contact.left(3) + QStringLiteral("****") + contact.right(3);
    return contact;
}
