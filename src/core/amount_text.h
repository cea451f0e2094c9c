#pragma once

#include <QString>
#include <optional>

// Numbers as the book's forms read and show them.
namespace AmountText {

// A finite plain decimal ("12", "-3.5", ".5", blanks around allowed); none for anything else,
// including "nan", "inf", hexadecimal, exponents and grouping separators.
std::optional<double> parsePlainDecimal(const QString &text);

// The shortest decimal text that reads back as the same number, whole numbers ending in ".0"
// (500 as "500.0", 12.5 as "12.5").
QString shortest(double value);

} // namespace AmountText
