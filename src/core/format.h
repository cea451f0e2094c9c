#pragma once

#include <QLocale>
#include <QString>

// An amount as text with thousands separators and at most two decimals ("#,##0" for whole
// numbers after rounding to two decimals, "#,##0.##" otherwise; en_US separators).
// Not-a-number shows "0" and infinities "∞"/"-∞" rather than failing, and a value that rounds to
// zero never shows a minus sign.
QString toFormattedString(double value);

// The locale of the dates, times and figures the books show: English with en_US separators.
QLocale displayLocale();
