#pragma once

#include <QColor>
#include <QDate>
#include <QTime>
#include <optional>

class QWidget;

// Modal pickers of a calendar day and of a time of day, in the given accent colour; none when
// cancelled. An initial day outside [first, last] opens at the nearest allowed day.
std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last,
                              const QColor &accent);
std::optional<QTime> pickTime(QWidget *parent, const QTime &initial, const QColor &accent);
