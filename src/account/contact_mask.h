#pragma once

#include <QString>

// How the code screens show the contact that received a code: "012****789", "abc****@domain.com".
// Short contacts are shown unchanged.
QString formatContact(const QString &contact);
