#pragma once

#include <QString>

// The values of the `status` column of every table that keeps a trash: a row in the trash is
// "deleted", every other row "active".
inline const QString kStatusActive = QStringLiteral("active");
inline const QString kStatusDeleted = QStringLiteral("deleted");
