#pragma once

// Bounds on what users and files may put into the books, shared by the forms, the query layer's
// write validation and the error texts.

#include <QDateTime>
#include <QString>

namespace InputLimits {

// Amounts, prices and quantities stay below this magnitude. Far above any real book, and low
// enough that sums of many entries stay exact to the paisa and can never overflow to infinity.
inline constexpr double maxMagnitude = 1e13;

// A finite number below maxMagnitude in magnitude.
bool acceptsNumber(double value);

// An amount that must be positive is at least what the books show as 0.01 (they show two
// decimals): a smaller one would be stored and read as 0.00.
bool showsAsPositive(double amount);

// A date the books can show and every reader of the book file takes: valid, with a four-digit year
// from 1900 on.
bool acceptsDate(const QDateTime &date);

// Whether a text typed into a field holds a control character (NUL, escapes, line breaks, tabs), which
// the book would store but show cut or garbled. With `lineBreaks` the line breaks and tabs of a box
// of several lines are let through.
bool hasControlCharacters(const QString &text, bool lineBreaks = false);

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
