#pragma once

#include "widgets/overlay_dialog.h"

#include <QColor>
#include <QDate>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

// The day picker of every form: a card over the dimmed page with a title, the chosen day written
// out, a calendar whose month and year read white on the accent-coloured header, and Cancel and
// OK. Days outside [first, last] are drawn dimmed and cannot be chosen. A page shows the days of its
// month only, and turning it takes the chosen day along to the same day of the new month.
//
// Both pickers take their look from the theme's style sheet, in the tone of the colour table that
// is the accent, or the one nearest to an accent the table lacks.
class DatePickerDialog : public OverlayDialog
{
    Q_OBJECT

public:
    DatePickerDialog(const QDate &initial, const QDate &first, const QDate &last, const QColor &accent,
                     QWidget *parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }
    QLabel *chosenLabel() const { return m_chosen; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The colour a day of the shown month is written in.
    QColor dayColor(const QDate &day) const;

    // Opens the dialog; none when it was cancelled or dismissed. An initial day outside
    // [first, last] opens at the nearest allowed day.
    static std::optional<QDate> pick(QWidget *parent, const QDate &initial, const QDate &first,
                                     const QDate &last, const QColor &accent);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void showChosen();

    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_chosen = nullptr;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The time picker of the entry form: hour, minute and AM/PM, each with an up and a down arrow
// (the mouse wheel and the arrow keys turn the column under the pointer or in focus), in a card
// like the day picker's.
class TimePickerDialog : public OverlayDialog
{
    Q_OBJECT

public:
    TimePickerDialog(const QTime &initial, const QColor &accent, QWidget *parent = nullptr);

    QTime time() const { return m_time; }
    void setTime(const QTime &time);
    QString text() const;
    // The arrows of a column: 0 hour, 1 minute, 2 AM/PM.
    QToolButton *upButton(int column) const { return m_up[column]; }
    QToolButton *downButton(int column) const { return m_down[column]; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    static std::optional<QTime> pick(QWidget *parent, const QTime &initial, const QColor &accent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int column, int delta);
    void showTime();

    QColor m_accent;
    QTime m_time;
    QToolButton *m_up[3] = {};
    QToolButton *m_down[3] = {};
    QLabel *m_value[3] = {};
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
