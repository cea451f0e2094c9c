#include "book/ui/date_time_pickers.h"

#include "book/ui/book_style.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QDialogButtonBox *buttons(QDialog *dialog, const QColor &accent)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    box->button(QDialogButtonBox::Ok)->setStyleSheet(BookStyle::filledButton(accent));
    box->button(QDialogButtonBox::Cancel)->setStyleSheet(BookStyle::outlinedButton(dialog));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last,
                              const QColor &accent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Select date"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar{background:%1;}"
                       "QCalendarWidget QAbstractItemView{selection-background-color:%1;}")
            .arg(accent.name()));
    layout->addWidget(calendar);
    layout->addWidget(buttons(&dialog, accent));
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

std::optional<QTime> pickTime(QWidget *parent, const QTime &initial, const QColor &accent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Select time"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QTimeEdit(initial, &dialog);
    edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    QFont f = edit->font();
    f.setPixelSize(28);
    edit->setFont(f);
    edit->setStyleSheet(
        QStringLiteral("QTimeEdit{border:2px solid %1;border-radius:8px;padding:6px;}").arg(accent.name()));
    layout->addWidget(edit);
    layout->addWidget(buttons(&dialog, accent));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->time();
}
