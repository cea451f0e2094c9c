#include "widgets/date_time_picker_dialogs.h"

#include "core/app_colors.h"
#include "core/format.h"
#include "widgets/page_keys.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"
#include "widgets/theme_shades.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The tone of the colour table nearest to `accent`. The style dresses a picker in the table's
// tones only, so an accent the table lacks is drawn in the tone that looks most like it,
// its arrows included.
QColor nearestTone(const QColor &accent)
{
    const auto distance = [&accent](const std::pair<QString, QColor> &tone) {
        const int red = tone.second.red() - accent.red();
        const int green = tone.second.green() - accent.green();
        const int blue = tone.second.blue() - accent.blue();
        return red * red + green * green + blue * blue;
    };
    const auto &tones = StyleLook::tones();
    return std::min_element(tones.begin(), tones.end(),
                            [&distance](const auto &a, const auto &b) { return distance(a) < distance(b); })
        ->second;
}

// Gives the card the pickers' look in `tone`, a colour of the table. Before the card has children:
// a child takes its tone from the card when it is first styled.
void dressCard(QFrame *card, const QColor &tone)
{
    StyleLook::set(card, "look", QStringLiteral("picker"));
    StyleLook::set(card, "tone", StyleLook::toneOf(tone));
}

enum class Chevron
{
    Left,
    Right,
    Up,
    Down
};

// A chevron drawn at run time, so that no icon comes from the system's theme.
QIcon chevron(Chevron direction, const QColor &color, int size = 20)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal s = size;
    const qreal a = s * 0.32;
    const qreal b = s * 0.68;
    const qreal m = s * 0.5;
    QPainterPath path;
    switch (direction) {
    case Chevron::Left:
        path.moveTo(s * 0.6, a);
        path.lineTo(s * 0.4, m);
        path.lineTo(s * 0.6, b);
        break;
    case Chevron::Right:
        path.moveTo(s * 0.4, a);
        path.lineTo(s * 0.6, m);
        path.lineTo(s * 0.4, b);
        break;
    case Chevron::Up:
        path.moveTo(a, s * 0.6);
        path.lineTo(m, s * 0.4);
        path.lineTo(b, s * 0.6);
        break;
    case Chevron::Down:
        path.moveTo(a, s * 0.4);
        path.lineTo(m, s * 0.6);
        path.lineTo(b, s * 0.4);
        break;
    }
    p.drawPath(path);
    return QIcon(pixmap);
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("pickerTitle"));
    return title;
}

struct ButtonRow
{
    QPushButton *cancel;
    QPushButton *ok;
};

ButtonRow addButtons(QDialog *dialog, QWidget *card, QLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), card);
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    auto *ok = new QPushButton(QStringLiteral("OK"), card);
    ok->setObjectName(QStringLiteral("pickerOk"));
    for (QPushButton *b : {cancel, ok}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(38);
        row->addWidget(b);
    }
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    static_cast<QVBoxLayout *>(layout)->addLayout(row);
    return {cancel, ok};
}

// The calendar of the day picker: the page shows the days of its month only. The neighbouring
// months' days that fill its first and last weeks are neither drawn nor chosen by a click, and
// turning the page takes the chosen day along (the same day of the new month, within the range), so
// that exactly one day shows as chosen and it is the day the picker answers.
class MonthPage : public QCalendarWidget
{
public:
    explicit MonthPage(QWidget *parent) : QCalendarWidget(parent)
    {
        m_days = findChild<QTableView *>();
        if (m_days)
            m_days->viewport()->installEventFilter(this);
        // Queued: the calendar marks the same day number of the new page as its current cell only
        // after it told of the new page.
        connect(this, &QCalendarWidget::currentPageChanged, this, &MonthPage::takeChosenDayAlong,
                Qt::QueuedConnection);
    }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        if (date.year() == yearShown() && date.month() == monthShown())
            QCalendarWidget::paintCell(painter, rect, date);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (m_days &&
                neighbouringMonth(m_days->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint())))
                return true;
            break;
        default:
            break;
        }
        return QCalendarWidget::eventFilter(watched, event);
    }

private:
    void takeChosenDayAlong()
    {
        const QDate chosen = selectedDate();
        const QDate first(yearShown(), monthShown(), 1);
        // No page wholly before the first day or after the last.
        if (first.addMonths(1) <= minimumDate() || first > maximumDate()) {
            setCurrentPage(chosen.year(), chosen.month());
            return;
        }
        const QDate day = first.addDays(std::min(chosen.day(), first.daysInMonth()) - 1);
        // Choosing a day also makes it the current cell, from which the keys move on.
        setSelectedDate(std::clamp(day, minimumDate(), maximumDate()));
    }

    // A page runs six weeks from the week of its month's first day: a day number above 14 in its
    // first two weeks is of the month before, one below 15 in its last two of the month after.
    bool neighbouringMonth(const QModelIndex &cell) const
    {
        bool isDay = false;
        const int day = cell.data().toInt(&isDay);
        if (!cell.isValid() || !isDay)
            return false;
        const int week =
            cell.row() - (horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1);
        return (week <= 1 && day > 14) || (week >= 4 && day < 15);
    }

    QTableView *m_days = nullptr;
};

} // namespace

// ---- day picker ------------------------------------------------------------------------------------

DatePickerDialog::DatePickerDialog(const QDate &initial, const QDate &first, const QDate &last,
                                   const QColor &accent, QWidget *parent)
    : OverlayDialog(parent)
{
    dressCard(card(), nearestTone(accent));
    m_calendar = new MonthPage(card());
    m_chosen = new QLabel(card());
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(QStringLiteral("Select date"));
    setCardWidth(360);
    auto *layout = contentLayout();
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(titleLabel(QStringLiteral("Select date"), card()));
    m_chosen->setObjectName(QStringLiteral("pickerChosen"));
    m_chosen->setTextFormat(Qt::PlainText);
    layout->addWidget(m_chosen);

    m_calendar->setLocale(displayLocale());
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(std::clamp(initial, first, last));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setMinimumHeight(280);
    layout->addWidget(m_calendar);
    for (const auto &[name, direction] : {std::pair{QStringLiteral("qt_calendar_prevmonth"), Chevron::Left},
                                          std::pair{QStringLiteral("qt_calendar_nextmonth"), Chevron::Right}})
        if (auto *turn = m_calendar->findChild<QToolButton *>(name))
            turn->setIcon(chevron(direction, ThemeShades::current().onFill));
    // The arrow keys move the day, Enter takes it.
    PageKeys::setFirstField(m_calendar);
    const ButtonRow buttons = addButtons(this, card(), layout);
    m_cancel = buttons.cancel;
    m_ok = buttons.ok;

    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::showChosen);
    restyle();
    showChosen();
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

QColor DatePickerDialog::dayColor(const QDate &day) const
{
    const QTextCharFormat format = m_calendar->dateTextFormat(day);
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        return format.foreground().color();
    return m_calendar->weekdayTextFormat(Qt::DayOfWeek(day.dayOfWeek())).foreground().color();
}

void DatePickerDialog::showChosen()
{
    m_chosen->setText(
        displayLocale().toString(m_calendar->selectedDate(), QStringLiteral("ddd, d MMMM yyyy")));
}

// The days' colours in the theme: the calendar writes them with text formats, which no style
// sheet reaches.
void DatePickerDialog::restyle()
{
    const bool dark = ThemeShades::current().dark;
    const QColor text = dark ? AppColors::bIcon : AppColors::ink;
    const QColor dimmed = dark ? AppColors::bDimmedDay : AppColors::wDimmedDay;
    QTextCharFormat weekday;
    weekday.setForeground(text);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    QTextCharFormat header;
    header.setForeground(ThemePalette::grey());
    header.setFontWeight(QFont::DemiBold);
    m_calendar->setHeaderTextFormat(header);
    // The calendar paints days outside its range like the others; a page shows at most six weeks
    // around its month, so the days just outside the range are the ones to dim.
    QTextCharFormat outside;
    outside.setForeground(dimmed);
    for (int i = 1; i <= 42; ++i) {
        m_calendar->setDateTextFormat(m_calendar->maximumDate().addDays(i), outside);
        m_calendar->setDateTextFormat(m_calendar->minimumDate().addDays(-i), outside);
    }
}

void DatePickerDialog::changeEvent(QEvent *event)
{
    OverlayDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

std::optional<QDate> DatePickerDialog::pick(QWidget *parent, const QDate &initial, const QDate &first,
                                            const QDate &last, const QColor &accent)
{
    DatePickerDialog dialog(initial, first, last, accent, parent);
    if (!dialog.acceptedFor(parent))
        return std::nullopt;
    return dialog.selectedDate();
}

// ---- time picker -----------------------------------------------------------------------------------

TimePickerDialog::TimePickerDialog(const QTime &initial, const QColor &accent, QWidget *parent)
    : OverlayDialog(parent), m_accent(nearestTone(accent)), m_time(initial.hour(), initial.minute())
{
    dressCard(card(), m_accent);
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(QStringLiteral("Select time"));
    setCardWidth(320);
    auto *layout = contentLayout();
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(titleLabel(QStringLiteral("Select time"), card()));

    auto *columns = new QHBoxLayout;
    columns->setSpacing(6);
    columns->addStretch();
    for (int c = 0; c < 3; ++c) {
        if (c == 1) {
            auto *colon = new QLabel(QStringLiteral(":"), card());
            colon->setObjectName(QStringLiteral("pickerColon"));
            columns->addWidget(colon);
        }
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        m_up[c] = new QToolButton(card());
        m_down[c] = new QToolButton(card());
        m_value[c] = new QLabel(card());
        m_value[c]->setObjectName(c == 2 ? QStringLiteral("pickerPeriod") : QStringLiteral("pickerValue"));
        m_value[c]->setAlignment(Qt::AlignCenter);
        m_value[c]->setFocusPolicy(Qt::StrongFocus);
        m_value[c]->installEventFilter(this);
        for (QToolButton *arrow : {m_up[c], m_down[c]}) {
            arrow->setObjectName(QStringLiteral("pickerArrow"));
            arrow->setFixedSize(56, 34);
            arrow->setIconSize(QSize(24, 24));
            arrow->setCursor(Qt::PointingHandCursor);
            arrow->setAutoRepeat(true);
        }
        m_up[c]->setIcon(chevron(Chevron::Up, m_accent, 24));
        m_down[c]->setIcon(chevron(Chevron::Down, m_accent, 24));
        m_up[c]->setToolTip(QStringLiteral("Up"));
        m_down[c]->setToolTip(QStringLiteral("Down"));
        m_up[c]->setAccessibleName(QStringLiteral("Up"));
        m_down[c]->setAccessibleName(QStringLiteral("Down"));
        connect(m_up[c], &QToolButton::clicked, this, [this, c] { step(c, 1); });
        connect(m_down[c], &QToolButton::clicked, this, [this, c] { step(c, -1); });
        column->addWidget(m_up[c], 0, Qt::AlignHCenter);
        column->addWidget(m_value[c], 0, Qt::AlignHCenter);
        column->addWidget(m_down[c], 0, Qt::AlignHCenter);
        columns->addLayout(column);
    }
    columns->addStretch();
    layout->addLayout(columns);
    const ButtonRow buttons = addButtons(this, card(), layout);
    m_cancel = buttons.cancel;
    m_ok = buttons.ok;
    showTime();
}

void TimePickerDialog::setTime(const QTime &time)
{
    m_time = QTime(time.hour(), time.minute());
    showTime();
}

QString TimePickerDialog::text() const
{
    return displayLocale().toString(m_time, QStringLiteral("h:mm AP"));
}

void TimePickerDialog::step(int column, int delta)
{
    const int minutes = m_time.hour() * 60 + m_time.minute();
    const int change = column == 0 ? 60 * delta : column == 1 ? delta : 12 * 60;
    const int next = ((minutes + change) % (24 * 60) + 24 * 60) % (24 * 60);
    m_time = QTime(next / 60, next % 60);
    showTime();
}

void TimePickerDialog::showTime()
{
    const int hour12 = m_time.hour() % 12 == 0 ? 12 : m_time.hour() % 12;
    m_value[0]->setText(QString::number(hour12));
    m_value[1]->setText(QStringLiteral("%1").arg(m_time.minute(), 2, 10, QLatin1Char('0')));
    m_value[2]->setText(m_time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

bool TimePickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (int c = 0; c < 3; ++c) {
        if (watched != m_value[c])
            continue;
        if (event->type() == QEvent::Wheel) {
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            if (delta != 0)
                step(c, delta > 0 ? 1 : -1);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(c, key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonPress)
            m_value[c]->setFocus();
    }
    return OverlayDialog::eventFilter(watched, event);
}

std::optional<QTime> TimePickerDialog::pick(QWidget *parent, const QTime &initial, const QColor &accent)
{
    TimePickerDialog dialog(initial, accent, parent);
    if (!dialog.acceptedFor(parent))
        return std::nullopt;
    return dialog.time();
}
