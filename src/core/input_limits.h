#pragma once

// Bounds on what users and files may put into the books, shared by the forms, the query layer's
// write validation and the error texts.

#include <QString>

namespace InputLimits {

// Amounts, prices and quantities stay below this magnitude. Far above any real book, and low
// enough that sums of many entries stay exact to the paisa and can never overflow to infinity.
inline constexpr double maxMagnitude = 1e13;

// A finite number below maxMagnitude in magnitude.
bool acceptsNumber(double value);

// The field message for a number refused by acceptsNumber: "<subject> is too large (the limit is
// 10,000,000,000,000)".
QString numberTooLargeText(const QString &subject = QStringLiteral("The number"));

// At most maxLength characters of a value for an error text or log line, with "…" and the full
// length when cut, so that a huge value never turns a notice into a wall of text.
QString shortValue(const QString &value, int maxLength = 40);

// A phone number, e-mail address or postal address for an error text or log line: its first two
// characters and a mask, never the contact itself.
QString maskedContact(const QString &value);

} // namespace InputLimits
