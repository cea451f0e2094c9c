// The small widgets every book's screens share: the title bar, the floating action button, the
// empty state, the day and time pickers, the card menu and its placement, the list with room for
// the floating button, the elided label and the shipped icons.

#include "ledger/ui/ledger_form_parts.h"
#include "support/recording_ports.h"
#include "support/theme_scope.h"
#include "widgets/book_theme.h"
#include "widgets/calculator_text_field.h"
#include "widgets/card_menu.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/one_line.h"
#include "widgets/plain_button_text.h"
#include "widgets/prefix_text.h"
#include "widgets/roomy_list_view.h"
#include "widgets/stacked_list_view.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class SharedWidgetsTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        window.resize(420, 700);
        window.show();
    }

    QWidget window;
};

bool sameIcon(const QIcon &shown, BookTheme::Icon shape, const QColor &color)
{
    return shown.pixmap(22, 22).toImage() == BookTheme::icon(shape, color, 22).pixmap(22, 22).toImage();
}

} // namespace

TEST_F(SharedWidgetsTest, TitleBarShowsItsOwnIconsInTheThemeColourAndGoesBack)
{
    TitleBar bar(QStringLiteral("<b>রহিম</b>"), &window);
    QToolButton *edit = bar.addIconAction(BookTheme::Icon::Edit, QStringLiteral("Edit"));
    bar.show();
    EXPECT_EQ(bar.findChild<QLabel *>()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sameIcon(bar.backButton()->icon(), BookTheme::Icon::Back, BookTheme::brand()));
    EXPECT_TRUE(sameIcon(edit->icon(), BookTheme::Icon::Edit, BookTheme::brand()));

    // In the dark theme the icons take the text colour.
    const ThemeScope dark(true);
    EXPECT_TRUE(sameIcon(bar.backButton()->icon(), BookTheme::Icon::Back, ThemeShades::current().text));
    EXPECT_TRUE(sameIcon(edit->icon(), BookTheme::Icon::Edit, ThemeShades::current().text));

    navigator.routes = {{QStringLiteral("/"), {}}, {QStringLiteral("/wallets"), {}}};
    // The arrow is the user's back action, which a changed form may question.
    QTest::mouseClick(bar.backButton(), Qt::LeftButton);
    EXPECT_EQ(navigator.log, (QStringList{QStringLiteral("requestBack"), QStringLiteral("back")}));
}

TEST_F(SharedWidgetsTest, FloatingButtonsSitInARowAtTheBottomRightAndFollowThePage)
{
    QWidget page(&window);
    page.resize(400, 600);
    auto *add = new FloatingActionButton(QStringLiteral("Add"), BookTheme::Icon::Add, &page);
    auto *transfer = new FloatingActionButton(QStringLiteral("Transfer"), BookTheme::Icon::Transfer, &page);
    page.show();
    for (const QSize size : {QSize(400, 600), QSize(700, 450)}) {
        page.resize(size);
        QCoreApplication::processEvents();
        const int m = FloatingActionButton::kMargin;
        EXPECT_EQ(add->geometry().right() + 1, size.width() - m) << "first on the right";
        EXPECT_EQ(add->geometry().bottom() + 1, size.height() - m);
        EXPECT_EQ(add->height(), FloatingActionButton::kHeight);
        EXPECT_EQ(transfer->geometry().bottom(), add->geometry().bottom());
        EXPECT_LT(transfer->geometry().right(), add->geometry().left())
            << "side by side, not over each other";
    }
}

TEST_F(SharedWidgetsTest, EmptyStateShowsItsHintOnlyWhenGivenAndAsPlainText)
{
    EmptyState bare(BookTheme::Icon::Receipt, QStringLiteral("No transactions"), QString(), &window);
    EmptyState hinted(BookTheme::Icon::People, QStringLiteral("No persons"), QStringLiteral("<i>Add one</i>"),
                      &window);
    bare.show();
    hinted.show();
    EXPECT_FALSE(bare.hintLabel()->isVisible());
    EXPECT_TRUE(hinted.hintLabel()->isVisible());
    EXPECT_EQ(hinted.hintLabel()->textFormat(), Qt::PlainText);
    bare.setTitle(QStringLiteral("কিছু নেই"));
    EXPECT_EQ(bare.titleLabel()->text(), QStringLiteral("কিছু নেই"));
}

TEST_F(SharedWidgetsTest, DayPickerDimsAndRefusesDaysAfterTheLastAndAnswersTheChosenDay)
{
    const QDate today(2025, 3, 12);
    DatePickerDialog dialog(QDate(2025, 3, 1), QDate(2020, 1, 1), today, BookTheme::brand(), &window);
    EXPECT_EQ(dialog.selectedDate(), QDate(2025, 3, 1));
    EXPECT_EQ(dialog.chosenLabel()->text(), QStringLiteral("Sat, 1 March 2025"));
    const QColor allowed = dialog.dayColor(QDate(2025, 3, 11));
    const QColor future = dialog.dayColor(QDate(2025, 3, 13));
    EXPECT_NE(allowed, future);
    EXPECT_GT(future.lightness(), allowed.lightness()); // lighter on the light card: dimmed

    dialog.calendar()->setSelectedDate(QDate(2025, 3, 20));
    EXPECT_LE(dialog.selectedDate(), today) << "a day after the last cannot be chosen";
    dialog.calendar()->setSelectedDate(QDate(2025, 3, 10));
    EXPECT_EQ(dialog.chosenLabel()->text(), QStringLiteral("Mon, 10 March 2025"));

    // An initial day outside the range opens at the nearest allowed day.
    DatePickerDialog late(QDate(2030, 1, 1), QDate(2020, 1, 1), today, BookTheme::brand(), &window);
    EXPECT_EQ(late.selectedDate(), today);
}

TEST_F(SharedWidgetsTest, DayPickerAnswersOkAndNothingWhenCancelled)
{
    const QDate last(2025, 3, 12);
    QTimer::singleShot(0, &window, [this] {
        auto *d = window.findChild<DatePickerDialog *>();
        ASSERT_NE(d, nullptr);
        d->calendar()->setSelectedDate(QDate(2025, 2, 3));
        d->okButton()->click();
    });
    EXPECT_EQ(DatePickerDialog::pick(&window, last, QDate(2020, 1, 1), last, BookTheme::red()),
              QDate(2025, 2, 3));
    QTimer::singleShot(0, &window,
                       [this] { window.findChild<DatePickerDialog *>()->cancelButton()->click(); });
    EXPECT_EQ(DatePickerDialog::pick(&window, last, QDate(2020, 1, 1), last, BookTheme::red()), std::nullopt);
}

// A picker waits in an event loop of its own, over the window rather than inside the page that
// asked: that page may close meanwhile, and an OK that comes after answers nothing.
TEST_F(SharedWidgetsTest, APickerAnsweredAfterItsPageClosedAnswersNothing)
{
    const QDate day(2025, 3, 12);
    auto *page = new QWidget(&window);
    QTimer::singleShot(0, &window, [this, page] {
        delete page;
        window.findChild<DatePickerDialog *>()->okButton()->click();
    });
    EXPECT_EQ(DatePickerDialog::pick(page, day, QDate(2020, 1, 1), day, BookTheme::red()), std::nullopt);

    page = new QWidget(&window);
    QTimer::singleShot(0, &window, [this, page] {
        delete page;
        window.findChild<TimePickerDialog *>()->accept();
    });
    EXPECT_EQ(TimePickerDialog::pick(page, QTime(9, 30), BookTheme::red()), std::nullopt);
}

namespace {

QTableView *dayCells(const DatePickerDialog &dialog)
{
    return dialog.calendar()->findChild<QTableView *>();
}

// The cell of the page's grid: weeks from 1 (row 0 holds the day names), columns from Sunday.
QRect dayCell(const DatePickerDialog &dialog, int week, int column)
{
    QTableView *cells = dayCells(dialog);
    return cells->visualRect(cells->model()->index(week, column));
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

} // namespace

// The neighbouring months' days looked like the dimmed days after the last but could be clicked:
// one click chose a day of the month before.
TEST_F(SharedWidgetsTest, DayPickerNeitherDrawsNorTakesTheNeighbouringMonthsDays)
{
    // November 2024 begins on a Friday: its page opens with 27-31 October and ends with 1-7 December.
    DatePickerDialog dialog(QDate(2024, 11, 5), QDate(2020, 1, 1), QDate(2024, 12, 31), BookTheme::brand(),
                            &window);
    dialog.show();
    processEvents();
    QTableView *cells = dayCells(dialog);
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->model()->index(1, 0).data().toInt(), 27);
    ASSERT_EQ(cells->model()->index(6, 6).data().toInt(), 7);

    const QImage page = cells->viewport()->grab().toImage();
    EXPECT_TRUE(isBlank(page.copy(dayCell(dialog, 1, 0)))) << "27 October";
    EXPECT_TRUE(isBlank(page.copy(dayCell(dialog, 6, 6)))) << "7 December";
    EXPECT_FALSE(isBlank(page.copy(dayCell(dialog, 1, 5)))) << "1 November";

    for (const auto &[week, column] : {std::pair{1, 0}, std::pair{1, 4}, std::pair{6, 0}, std::pair{6, 6}}) {
        const QPoint at = dayCell(dialog, week, column).center();
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(dialog.selectedDate(), QDate(2024, 11, 5)) << week << "," << column;
        EXPECT_EQ(dialog.calendar()->monthShown(), 11);
        EXPECT_TRUE(dialog.isVisible()) << "a double click there chooses nothing";
    }
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, dayCell(dialog, 1, 5).center());
    EXPECT_EQ(dialog.selectedDate(), QDate(2024, 11, 1));
}

// After turning the page the day chosen before stayed chosen on the old page while the new page
// marked the same day number: two days looked chosen.
TEST_F(SharedWidgetsTest, DayPickerTurningThePageTakesTheChosenDayAlong)
{
    struct Case
    {
        QDate chosen;
        int months; // pages turned, forward when positive
        QDate answered;
    };
    const QDate last(2024, 11, 15);
    const Case cases[] = {
        {QDate(2024, 10, 10), 1, QDate(2024, 11, 10)},
        {QDate(2024, 10, 27), 1, last}, // not after the last day
        {QDate(2024, 10, 31), -1, QDate(2024, 9, 30)},
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},
        {QDate(2020, 1, 20), -1, QDate(2020, 1, 20)}, // the first month: no page before
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toString(Qt::ISODate).toStdString());
        DatePickerDialog dialog(c.chosen, QDate(2020, 1, 1), last, BookTheme::brand(), &window);
        dialog.show();
        for (int i = 0; i < std::abs(c.months); ++i)
            c.months > 0 ? dialog.calendar()->showNextMonth() : dialog.calendar()->showPreviousMonth();
        processEvents();
        EXPECT_EQ(dialog.selectedDate(), c.answered);
        EXPECT_EQ(dialog.calendar()->monthShown(), c.answered.month());
        const QModelIndexList marked = dayCells(dialog)->selectionModel()->selectedIndexes();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked[0], dayCells(dialog)->currentIndex());
        EXPECT_EQ(marked[0].data().toInt(), c.answered.day());
        EXPECT_EQ(dialog.chosenLabel()->text(),
                  QLocale(QLocale::English).toString(c.answered, QStringLiteral("ddd, d MMMM yyyy")));
    }
}

TEST_F(SharedWidgetsTest, TimePickerArrowsTurnHourMinuteAndHalfOfTheDay)
{
    struct Case
    {
        QTime start;
        int column;
        bool up;
        QTime expected;
    };
    const Case cases[] = {
        {QTime(9, 30), 0, true, QTime(10, 30)}, {QTime(23, 15), 0, true, QTime(0, 15)},
        {QTime(0, 0), 1, false, QTime(23, 59)}, {QTime(9, 59), 1, true, QTime(10, 0)},
        {QTime(9, 5), 2, true, QTime(21, 5)},   {QTime(21, 5), 2, false, QTime(9, 5)},
    };
    for (const Case &c : cases) {
        TimePickerDialog dialog(c.start, BookTheme::brand(), &window);
        QToolButton *arrow = c.up ? dialog.upButton(c.column) : dialog.downButton(c.column);
        ASSERT_FALSE(arrow->icon().isNull());
        arrow->click();
        EXPECT_EQ(dialog.time(), c.expected) << c.start.toString().toStdString() << " column " << c.column;
    }
    TimePickerDialog noon(QTime(12, 7, 45), BookTheme::brand(), &window);
    EXPECT_EQ(noon.text(), QStringLiteral("12:07 PM"));
    EXPECT_EQ(noon.time(), QTime(12, 7));
}

// The pickers wrote style text of their own, tinted with whatever colour they were given.
TEST_F(SharedWidgetsTest, PickersTakeTheirLookFromTheThemeInTheToneNearestTheirAccent)
{
    struct Case
    {
        QColor accent;
        QColor tone;
    };
    const Case cases[] = {
        {BookTheme::brand(), BookTheme::brand()},
        {BookTheme::red(), BookTheme::red()},
        {BookTheme::saleBlue(), BookTheme::saleBlue()},
        {QColor(0x10, 0x90, 0x60), BookTheme::brand()}, // outside the table: the nearest tone
        {QColor(0xE0, 0x40, 0x40), BookTheme::red()},
    };
    // The fill of an answer beside its text, and whether an arrow is drawn in `color`.
    const auto fill = [](QPushButton *button) {
        return button->grab().toImage().pixelColor(8, button->height() / 2);
    };
    const auto drawnIn = [](QToolButton *arrow, const QColor &color) {
        const QImage image = arrow->icon().pixmap(24, 24).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    };
    for (const bool dark : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.accent.name().toStdString() + (dark ? " dark" : " light"));
            const ThemeScope theme(dark);
            DatePickerDialog day(QDate(2025, 3, 1), QDate(2020, 1, 1), QDate(2025, 3, 12), c.accent, &window);
            TimePickerDialog time(QTime(9, 30), c.accent, &window);
            for (OverlayDialog *picker :
                 {static_cast<OverlayDialog *>(&day), static_cast<OverlayDialog *>(&time)}) {
                EXPECT_TRUE(picker->card()->styleSheet().isEmpty());
                EXPECT_EQ(picker->card()->property("tone").toString(), StyleLook::toneOf(c.tone));
            }
            day.show();
            EXPECT_EQ(fill(day.okButton()), c.tone);
            day.hide();
            time.show();
            EXPECT_EQ(fill(time.okButton()), c.tone);
            EXPECT_TRUE(drawnIn(time.upButton(0), c.tone));
        }
}

TEST_F(SharedWidgetsTest, PopupOpensTowardsTheSideWithRoomAndStaysInside)
{
    const QRect area(0, 0, 400, 600);
    const QSize size(120, 90);
    EXPECT_EQ(popupPosition(size, QPoint(10, 10), area), QPoint(10, 10));
    EXPECT_EQ(popupPosition(size, QPoint(390, 590), area), QPoint(270, 500));
    EXPECT_EQ(popupPosition(size, QPoint(390, 20), area), QPoint(270, 20));
    EXPECT_EQ(popupPosition(size, QPoint(20, 580), area), QPoint(20, 490));
    // Where neither side has room it is moved inside.
    EXPECT_EQ(popupPosition(QSize(120, 590), QPoint(20, 300), QRect(0, 0, 400, 600)), QPoint(20, 0));
}

TEST_F(SharedWidgetsTest, CardMenuDrawsDeleteRedAndActsAfterItClosed)
{
    auto *menu = new CardMenu(&window);
    int edits = 0;
    int deletes = 0;
    QAction *edit = menu->addItem(
        QStringLiteral("Edit"),
        [](const QColor &c) {
            QPixmap p(8, 8);
            p.fill(c);
            return QIcon(p);
        },
        [&] { ++edits; });
    QAction *remove = menu->addItem(
        QStringLiteral("Delete"),
        [](const QColor &c) {
            QPixmap p(8, 8);
            p.fill(c);
            return QIcon(p);
        },
        [&] { ++deletes; }, true);
    EXPECT_EQ(CardMenu::itemColor(remove), QColor(0xE5, 0x39, 0x35));
    EXPECT_NE(CardMenu::itemColor(edit), CardMenu::itemColor(remove));
    EXPECT_EQ(remove->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(0xE5, 0x39, 0x35));

    menu->popupAt(window.mapToGlobal(QPoint(400, 680)));
    remove->trigger();
    EXPECT_EQ(deletes, 0) << "acts once the menu has closed";
    menu->close();
    processEvents();
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(edits, 0);
}

TEST_F(SharedWidgetsTest, ListScrolledToItsEndKeepsTheLastRowAboveTheFloatingButton)
{
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    QStringListModel model(rows);
    for (int count : {60, 3}) {
        model.setStringList(rows.mid(0, count));
        RoomyListView list(&window);
        list.setModel(&model);
        list.setGeometry(0, 0, 420, 400);
        list.show();
        list.scrollToBottom();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        const QRect last = list.visualRect(model.index(count - 1, 0));
        const int buttonTop = list.viewport()->height() - 48 - 18;
        EXPECT_LE(last.bottom(), buttonTop) << count << " rows";
    }
}

// The keyboard's current row never stands under the floating button: End, Down and Page Down bring
// it into view above the button, as the bar dragged to the end leaves the last row, in the list of
// Qt's layout and in the one that places its rows itself.
TEST_F(SharedWidgetsTest, TheRowTheKeysReachStandsAboveTheFloatingButton)
{
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    QStringListModel model(rows);
    const struct
    {
        const char *keys;
        QList<Qt::Key> pressed;
    } cases[] = {
        {"End", {Qt::Key_End}},
        {"Down to the row at the foot", {}},
        {"Page Down", {Qt::Key_PageDown}},
        {"End, then Up", {Qt::Key_End, Qt::Key_Up}},
    };
    for (const bool stacked : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(stacked ? "stacked list, " : "list, ") + c.keys);
            std::unique_ptr<RoomyListView> list(stacked ? new StackedListView(&window)
                                                        : new RoomyListView(&window));
            list->setModel(&model);
            list->setGeometry(0, 0, 420, 400);
            list->show();
            list->setFocus();
            list->setCurrentIndex(model.index(0, 0));
            // No keys named: Down to the last row that the viewport shows whole before it scrolls.
            const QList<Qt::Key> keys =
                c.pressed.isEmpty()
                    ? QList<Qt::Key>(list->viewport()->height() / list->sizeHintForRow(0) - 1, Qt::Key_Down)
                    : c.pressed;
            for (const Qt::Key key : keys)
                QTest::keyClick(list.get(), key);
            const QModelIndex current = list->currentIndex();
            ASSERT_TRUE(current.isValid());
            const QRect row = list->visualRect(current);
            const int buttonTop = list->viewport()->height() - 48 - 18;
            EXPECT_GE(row.top(), 0) << "row " << current.row();
            EXPECT_LE(row.bottom(), buttonTop) << "row " << current.row();
        }
    }
}

namespace {

// Counts the times a list's vertical scroll bar is shown or hidden. A bar that never settles is cut
// off by hiding its list, so that the test fails instead of hanging.
class BarVisibilityChanges : public QObject
{
public:
    explicit BarVisibilityChanges(QAbstractScrollArea *list) : m_list(list)
    {
        list->verticalScrollBar()->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            if (++count == 50)
                m_list->hide();
        }
        return false;
    }

private:
    QAbstractScrollArea *m_list;
};

} // namespace

// A list that fits its viewport only without the room under its last row once showed its scroll bar
// and hid it again without end, and the window stood still.
TEST_F(SharedWidgetsTest, ListNearItsViewportsHeightSettlesWithOrWithoutItsScrollBar)
{
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    QStringListModel model;
    RoomyListView probe(&window);
    probe.setModel(&model);
    model.setStringList({rows.first()});
    const int rowHeight = probe.sizeHintForRow(0);
    const int room = RoomyListView::kFloatingButtonRoom;
    ASSERT_GT(rowHeight, 0);
    ASSERT_LT(rowHeight, room / 2);

    struct Case
    {
        const char *what;
        int rowsOver; // rows beyond those that leave the room free below them
        bool bar;
    };
    const Case cases[] = {
        {"the rows and the room fit", 0, false},
        {"the rows fit, the room does not", 1, true},
        {"the rows just fit, the room does not", room / rowHeight, true},
        {"the rows do not fit", room / rowHeight + 3, true},
    };
    constexpr int listHeight = 400;
    for (const Case &c : cases) {
        RoomyListView list(&window);
        list.setFrameShape(QFrame::NoFrame);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setGeometry(0, 0, 420, listHeight);
        const int count = (listHeight - room) / rowHeight + c.rowsOver;
        model.setStringList(rows.mid(0, count));
        list.setModel(&model);
        list.show();
        BarVisibilityChanges changes(&list);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_LE(changes.count, 1) << c.what;
        const int settled = changes.count;
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(changes.count, settled) << c.what;
        EXPECT_EQ(list.verticalScrollBar()->isVisibleTo(&list), c.bar) << c.what;
        const int content = count * rowHeight;
        EXPECT_EQ(list.verticalScrollBar()->maximum(), std::max(0, content + room - listHeight)) << c.what;
    }
}

// Laying the rows out again (a resize, new rows) kept the position only up to the end of the rows:
// a list scrolled to the end of its room jumped back by the room.
TEST_F(SharedWidgetsTest, ListAtTheEndOfItsRoomStaysThereWhenItsRowsAreLaidOutAgain)
{
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    QStringListModel model(rows);
    RoomyListView list(&window);
    list.setModel(&model);
    list.setGeometry(0, 0, 420, 400);
    list.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(bar->maximum());
    const int end = bar->value();
    list.resize(400, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), end);
    EXPECT_EQ(bar->maximum(), end);
}

namespace {

// A card as wide as the list that lays it out, as the books' cards are.
class ListWideCards : public QStyledItemDelegate
{
public:
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), 60);
    }
};

} // namespace

// The cards were laid out as wide as the list before its scroll bar showed and kept that width once
// the bar narrowed the list: a horizontal scroll bar ran under every list that scrolled (the
// ledger's persons on any shop with more than a few), and the cards' right edge went under the bar.
TEST_F(SharedWidgetsTest, CardsAsWideAsTheListFollowItsWidthAndNeverScrollSideways)
{
    QStringList rows;
    for (int i = 0; i < 40; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    QStringListModel model(rows);
    ListWideCards cards;
    for (const bool uniform : {true, false}) {
        SCOPED_TRACE(uniform ? "uniform rows" : "rows of their own size");
        RoomyListView list(&window);
        list.setFrameShape(QFrame::NoFrame);
        list.setUniformItemSizes(uniform);
        list.setItemDelegate(&cards);
        list.setModel(&model);
        list.setGeometry(0, 0, 420, 400);
        list.show();
        for (const int width : {420, 360, 400}) {
            list.resize(width, 400);
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            ASSERT_TRUE(list.verticalScrollBar()->isVisibleTo(&list)) << width;
            EXPECT_FALSE(list.horizontalScrollBar()->isVisibleTo(&list)) << width;
            EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << width;
            EXPECT_EQ(list.visualRect(model.index(0, 0)).width(), list.viewport()->width()) << width;
        }
    }
}

TEST_F(SharedWidgetsTest, ElidedLabelCutsWithAnEllipsisAndKeepsTheWholeText)
{
    ElidedLabel label(QStringLiteral("123456789012345.00/-"), &window);
    label.resize(60, 20);
    label.show();
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.text(), QStringLiteral("123456789012345.00/-"));
    EXPECT_EQ(label.toolTip(), label.text());
    label.resize(400, 20);
    EXPECT_EQ(label.shownText(), label.text());
}

TEST_F(SharedWidgetsTest, TypedTextInARowShowsOnlyItsFirstLine)
{
    const QFontMetrics metrics(QApplication::font());
    const QString ellipsis(QChar(0x2026));
    struct Case
    {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"চাল কেনা", "চাল কেনা"},
        {"first line\nsecond line", "first line…"},
        {"first line\r\nsecond line", "first line…"},
        {"first line\u2028second", "first line…"},
        {"\nsecond", "…"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(oneLine(metrics, QString::fromUtf8(c.text), 1000), QString::fromUtf8(c.shown)) << c.text;
    // A first line wider than the room is cut within it, on one line.
    const QString cut = oneLine(metrics, QStringLiteral("a rather long first line\nsecond"), 60);
    EXPECT_TRUE(cut.endsWith(ellipsis));
    EXPECT_FALSE(cut.contains(QLatin1Char('\n')));
    EXPECT_LE(metrics.horizontalAdvance(cut), 60);
    EXPECT_EQ(oneLine(QFontMetricsF(QApplication::font()), QStringLiteral("one\ntwo"), 1000.0),
              QStringLiteral("one") + ellipsis);
}

TEST_F(SharedWidgetsTest, PrefixIconsSitInsideTheFieldOutlineLevelWithTheText)
{
    QPixmap icon(20, 20);
    icon.fill(Qt::red);
    CalculatorTextField amount(QStringLiteral("Amount"), QIcon(icon), &window);
    amount.resize(300, 60);
    amount.show();
    QToolButton *button = nullptr;
    for (auto *child : amount.findChildren<QToolButton *>())
        if (child->isVisible())
            button = child;
    ASSERT_TRUE(button);
    // The outline starts below the floating label's inset; the icon is centred between it and the bottom.
    const int outlineMiddle = (amount.contentsMargins().top() + amount.height()) / 2;
    EXPECT_NEAR(button->geometry().center().y(), outlineMiddle, 1);
    amount.resize(300, 80);
    EXPECT_NEAR(button->geometry().center().y(), (amount.contentsMargins().top() + amount.height()) / 2, 1);

    GrowingTextEdit notes(&window);
    notes.setPrefixIcon(icon);
    notes.resize(300, notes.sizeHint().height());
    notes.show();
    auto *prefix = notes.findChild<QLabel *>(QStringLiteral("prefixIcon"));
    ASSERT_TRUE(prefix);
    EXPECT_TRUE(notes.rect().contains(prefix->geometry())) << "inside the outline";
    const int textLeft = notes.viewport()->geometry().left() + int(notes.document()->documentMargin());
    EXPECT_GT(textLeft, prefix->geometry().right()) << "the text starts after it";
}

TEST_F(SharedWidgetsTest, APrefixTextSitsInsideItsFieldBeforeTheTypedText)
{
    QLineEdit refund(QStringLiteral("0"), &window);
    QLabel *prefix = setPrefixText(&refund, QStringLiteral("৳ "));
    refund.resize(300, 44);
    refund.show();
    EXPECT_EQ(prefix->text(), QStringLiteral("৳ "));
    EXPECT_TRUE(refund.rect().contains(prefix->geometry())) << "inside the outline";
    refund.setCursorPosition(0);
    // The cursor rectangle is widened on both sides; its middle is where the text begins.
    EXPECT_GT(refund.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(),
              prefix->geometry().right())
        << "the typed text starts after it";
    refund.resize(300, 60);
    EXPECT_NEAR(prefix->geometry().center().y(), refund.height() / 2, 1) << "level with the text";
}

TEST_F(SharedWidgetsTest, NamesOnButtonsKeepTheirAmpersand)
{
    for (const char *name : {"Salary & wages", "A&B", "&&", "বিকাশ & নগদ"}) {
        QPushButton chip(plainButtonText(QString::fromUtf8(name)));
        EXPECT_TRUE(QKeySequence::mnemonic(chip.text()).isEmpty()) << name;
    }
}

TEST_F(SharedWidgetsTest, IconsOfTheDialogsShipWithTheApplication)
{
    for (const char *name : {"delete", "warning", "info", "logout", "restore", "cloud_upload", "help"}) {
        const QImage icon = tintedIcon(QString::fromLatin1(name), Qt::red, 32).toImage();
        ASSERT_FALSE(icon.isNull()) << name;
        int painted = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                painted += icon.pixelColor(x, y).alpha() > 128;
        EXPECT_GT(painted, icon.width() * icon.height() / 10) << name;
    }
    EXPECT_TRUE(tintedIcon(QStringLiteral("no-such-icon"), Qt::red, 32).isNull());

    ConfirmRequest unknown{"Delete?",       "Sure?",        "Delete",       "Cancel",
                           QColor(Qt::red), "no-such-icon", QColor(Qt::red)};
    ConfirmDialog withoutIcon(unknown, &window);
    EXPECT_EQ(withoutIcon.iconBadge(), nullptr) << "no empty circle";
}

// A look chosen once a field was shown left it as tall as the shared look made it and its text where
// the shared padding put it; it must lay out as if it had the look from the start.
TEST_F(SharedWidgetsTest, ALookChosenWhileShownLaysTheFieldOutLikeOneChosenBefore)
{
    const ThemeScope theme;
    auto *column = new QVBoxLayout(&window);
    auto *chosenBefore = new QLineEdit;
    auto *chosenAfter = new QLineEdit;
    auto *textBefore = new QPlainTextEdit;
    auto *textAfter = new QPlainTextEdit;
    for (QWidget *field : {static_cast<QWidget *>(chosenBefore), static_cast<QWidget *>(textBefore)})
        StyleLook::set(field, "look", QStringLiteral("bookField"));
    for (QWidget *field : {static_cast<QWidget *>(chosenBefore), static_cast<QWidget *>(chosenAfter),
                           static_cast<QWidget *>(textBefore), static_cast<QWidget *>(textAfter)})
        column->addWidget(field);
    column->addStretch(1);
    processEvents();
    for (QWidget *field : {static_cast<QWidget *>(chosenAfter), static_cast<QWidget *>(textAfter)})
        StyleLook::set(field, "look", QStringLiteral("bookField"));
    processEvents();
    EXPECT_EQ(chosenAfter->height(), chosenBefore->height());
    EXPECT_EQ(textAfter->viewport()->geometry(), textBefore->viewport()->geometry());
}
