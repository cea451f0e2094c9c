#pragma once

#include "widgets/overlay_dialog.h"

#include <QDate>
#include <QList>
#include <optional>

class QLabel;
class QPushButton;

// A small modal dialog in which the user chooses a month of a year. Its answer is the first day of
// the chosen month at local midnight.
class MonthPickerDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit MonthPickerDialog(const QDateTime &initialDate, QWidget *parent = nullptr);

    // The first of the shown year and chosen month, at local midnight.
    QDateTime selectedDate() const { return QDateTime(m_selectedDate, QTime(0, 0)); }

    // Opens the dialog and answers the chosen month, or none when it was cancelled or dismissed.
    static std::optional<QDateTime> pick(const QDateTime &initialDate, QWidget *parent = nullptr);

    static const QStringList &monthNames();

    QPushButton *previousYearButton() const { return m_previousYear; }
    QPushButton *nextYearButton() const { return m_nextYear; }
    QPushButton *monthButton(int month) const { return m_monthButtons.value(month - 1); }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *yearLabel() const { return m_yearLabel; }

private:
    void setSelected(const QDate &date);
    void refresh();

    QDate m_selectedDate;
    QLabel *m_yearLabel = nullptr;
    QPushButton *m_previousYear = nullptr;
    QPushButton *m_nextYear = nullptr;
    QList<QPushButton *> m_monthButtons;
    QPushButton *m_select = nullptr;
    QPushButton *m_cancel = nullptr;
};
