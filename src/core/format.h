#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

// An amount as text with thousands separators and at most two decimals ("#,##0" for whole
// numbers after rounding to two decimals, "#,##0.##" otherwise; en_US separators).
// Not-a-number shows "0" and infinities "∞"/"-∞" rather than failing, and a value that rounds to
// zero never shows a minus sign.
QString toFormattedString(double value);

// The locale of the dates, times and figures the books show: English with en_US separators.
QLocale displayLocale();

// What a screen reader says for a painted row: an amount of taka as "1,250 Tk" (a reader has no
// word for the sign), a day as "14 December 2025", and a row as its non-empty parts in the order
// they are painted, joined by commas.
QString spokenAmount(double value);
QString spokenDay(const QDate &day);
QString spokenRow(const QStringList &parts);
