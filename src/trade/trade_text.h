#pragma once

#include "db/records.h"

#include <QString>
#include <optional>

// How the buying-and-selling screens write and read numbers. Kept out of the widgets so that the
// rules (rounding, the low-stock line, the margin text) are one and the same on every screen.
namespace TradeText {

// The nearest whole number without separators or decimals; never "-0".
QString whole(double value);
// The shortest decimal that reads back as the value, whole values with ".0" (12 as "12.0").
QString plain(double value);
// Exactly two decimals, no separators; never "-0.00".
QString twoDecimals(double value);

// A number typed by the user: a finite plain decimal below the books' magnitude limit (no
// exponents, "nan", "inf", hexadecimal or grouping). None for anything else.
std::optional<double> readNumber(const QString &text);
// The field message for a text that readNumber refuses: "Required" when empty, the magnitude text
// when it is a plain decimal that is too large, else "Invalid".
QString numberProblem(const QString &text);

// At or below the minimum stock (equality, zero minimum with zero stock and negative stock count).
bool isLowStock(const Product &product);

// The product form's margin box: "20.0% (৳ 20.00)", or "0%" when the purchase price is 0. Texts
// that do not read as numbers count as 0.
QString profitMargin(const QString &sellingText, const QString &purchaseText);

// A person chip's name: up to 12 characters whole, longer ones cut to 12 and "...".
QString chipName(const QString &name);
// A person chip's balance badge: "৳500", "-৳1200"; empty (no badge) for a balance of zero.
QString balanceBadge(double balance);

} // namespace TradeText
