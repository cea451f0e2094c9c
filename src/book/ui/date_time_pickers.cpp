/*
 * Thin wrappers: each picker passes its arguments unchanged to the matching dialog's static pick
 * and returns that result.
 */
#include "book/ui/date_time_pickers.h"

#include "widgets/date_time_picker_dialogs.h"

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last,
                              const QColor &accent)
{
    return DatePickerDialog::pick(parent, initial, first, last, accent);
}

std::optional<QTime> pickTime(QWidget *parent, const QTime &initial, const QColor &accent)
{
    return TimePickerDialog::pick(parent, initial, accent);
}
