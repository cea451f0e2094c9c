// The book screen's list follows a change of a few entries row by row: after each kind of write its
// rows are those a fresh listing gives, in every view, and the card of an entry the write left alone
// stays the same row to the view (a reset of the whole list would drop it, and with it the view's
// place).

#include "app/app_controllers.h"
#include "book/book_fixture.h"
#include "book/book_listing.h"
#include "book/ui/book_list_model.h"
#include "book/ui/drevi_screen.h"
#include "support/wait_until.h"
#include "widgets/stacked_list_view.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace {

// A time on the given month and day of a fixed year, at the given hour or 10:00.
QDateTime at(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// Each row as text: its kind, what it shows, its entry, and a header's day totals.
QStringList shownRows(const BookListModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        QString line = QStringLiteral("%1 %2 %3")
                           .arg(int(model.kindAt(row)))
                           .arg(index.data().toString(), index.data(BookListModel::EntryIdRole).toString());
        // Headers also carry their day totals. These are printed to 17 significant digits, so any
        // difference between two doubles shows in the text.
        if (model.kindAt(row) == BookListModel::RowKind::Header) {
            const BookListing::DayTotals totals = model.totalsAt(row);
            line += QStringLiteral(" %1 %2").arg(totals.income, 0, 'g', 17).arg(totals.expense, 0, 'g', 17);
        }
        shown << line;
    }
    return shown;
}

// One view of the book: the name labels the test, and show switches the controller or screen into
// that view. The food argument is the category id the Category view selects.
struct View
{
    const char *name;
    std::function<void(TransactionController &, DreviScreen &, qint64 food)> show;
};

class BookListFollowTest : public BookTest, public testing::WithParamInterface<View>
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // In the loop below, i / 3 puts entries 0 to 2 on day 10, 3 to 5 on day 11 and 6 to 7 on
        // day 12, at hours 9 to 16. Every third entry is income and every fourth is in food.
        food = addCategoryRow(QStringLiteral("Food"));
        // Three days of March; "Tea" starts with the search "te", "Hotel" holds it.
        for (int i = 0; i < 8; ++i)
            ids.append(addEntryRow(10.0 + i, i % 3 == 0, at(3, 10 + i / 3, 9 + i), std::nullopt,
                                   i % 2 == 0 ? QStringLiteral("Tea") : QStringLiteral("Hotel"),
                                   i % 4 == 0 ? std::optional<qint64>(food) : std::nullopt));
        // The rows went straight to the database, so the controllers are reloaded to read them.
        reloadAll();
    }

    // Dereferences the optional the read returns, so the id must exist.
    Transaction entry(qint64 id) { return *db.getTransactionById(id); }
    // Reads the entry, changes it in memory and writes it back. Each edit is therefore one stored
    // update that the screen must follow.
    void edit(qint64 id, const std::function<void(Transaction &)> &change)
    {
        Transaction t = entry(id);
        change(t);
        db.updateTransaction(t);
    }

    qint64 food = 0;
    QList<qint64> ids;
};

} // namespace

TEST_P(BookListFollowTest, EachWriteIsFollowedRowByRowToTheRowsOfAFreshListing)
{
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    // Shown at a set size so the list view lays out and measures real rows.
    screen.resize(420, 760);
    screen.show();
    // The parameter's view is set before any write, so every write is followed inside that view.
    GetParam().show(*book, screen, food);
    // The oldest entry: no write below touches it.
    const qint64 kept = ids.first();

    struct Write
    {
        const char *name;
        std::function<void()> run;
    };
    // All writes run in order on one screen, so each starts from what the earlier ones left.
    // ids[2] is trashed and then restored, and the last write mixes an add, a trash and a move in
    // one commit.
    const std::vector<Write> writes = {
        {"an entry added on a day others have",
         [&] { addEntryRow(3.0, true, at(3, 11, 15), std::nullopt, QStringLiteral("Tea")); }},
        {"an entry added on a day of its own",
         [&] { addEntryRow(4.0, false, at(3, 14), std::nullopt, QStringLiteral("Hotel"), food); }},
        {"an amount edited in place", [&] { edit(ids[3], [](Transaction &t) { t.amount = 99.5; }); }},
        {"a title edited into the other search group",
         [&] { edit(ids[5], [](Transaction &t) { t.title = QStringLiteral("Tent"); }); }},
        {"an entry moved to an earlier day",
         [&] { edit(ids[6], [](Transaction &t) { t.date = Timestamp::fromDateTime(at(3, 9)); }); }},
        {"an entry moved out of the month and turned into income",
         [&] {
             // ids[4] leaves March and changes kind. In the Month view it drops out, while the
             // other views keep it with its totals moved between income and expense.
             edit(ids[4], [](Transaction &t) {
                 t.date = Timestamp::fromDateTime(at(4, 1));
                 t.isIncome = !t.isIncome;
             });
         }},
        {"an entry moved to the trash", [&] { db.softDeleteTransaction(ids[2]); }},
        {"an entry back from the trash", [&] { db.restoreTransaction(ids[2]); }},
        {"the last entry of its day removed for good", [&] { db.permanentlyDeleteTransaction(ids[7]); }},
        {"several writes in one transaction",
         [&] {
             // Three changes in one transaction reach the screen together and must be followed as
             // one change.
             db.transaction([&] {
                 addEntryRow(1.0, true, at(3, 12), std::nullopt, QStringLiteral("Tea"), food);
                 db.softDeleteTransaction(ids[1]);
                 edit(ids[3], [](Transaction &t) { t.date = Timestamp::fromDateTime(at(3, 10, 8)); });
             });
         }},
    };
    for (const Write &write : writes) {
        SCOPED_TRACE(write.name);
        BookListModel *model = screen.listModel();
        // The kept entry's card row before the write, or negative when the model has no card for
        // it.
        const int keptRow = model->cardRowOf(kept);
        // A persistent index moves with its row through inserts and removals, but a reset
        // invalidates it. The check after the write relies on this.
        const QPersistentModelIndex held(keptRow >= 0 ? model->index(keptRow) : QModelIndex());

        write.run();

        BookListModel fresh;
        // The fresh listing uses the search text in lower case, so "Te" in the Search view is
        // compared as "te".
        fresh.setListing(BookListing::build(*book, screen.searchField()->text().toLower()));
        EXPECT_EQ(shownRows(*model), shownRows(fresh));
        EXPECT_EQ(model->listing().income(), fresh.listing().income());
        EXPECT_EQ(model->listing().expense(), fresh.listing().expense());
        // Each row stands where the rows before it end, as tall as its delegate makes it.
        auto *list = qobject_cast<StackedListView *>(screen.listView());
        ASSERT_NE(list, nullptr);
        // Placement is checked only after the view has sized every row.
        ASSERT_TRUE(waitUntil([&] { return list->unmeasuredRows() == 0; }));
        // The delegate is asked for a height at the viewport's width, with no height given.
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, list->viewport()->width(), 0);
        // Rows above the viewport start off screen by the scroll offset, so the first row's top is
        // minus the scroll value.
        int top = -list->verticalScrollBar()->value();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QRect placed = list->visualRect(model->index(row));
            ASSERT_EQ(placed.top(), top) << "row " << row;
            ASSERT_EQ(placed.height(), list->itemDelegate()->sizeHint(option, model->index(row)).height())
                << "row " << row;
            top += placed.height();
        }
        // Only checked when the entry had a card before the write.
        if (keptRow >= 0) {
            ASSERT_TRUE(held.isValid()) << "the kept entry's card was dropped";
            EXPECT_EQ(held.data(BookListModel::EntryIdRole).toLongLong(), kept);
        }
    }
}

// Five views; each instantiated test takes the view's name.
INSTANTIATE_TEST_SUITE_P(
    Views, BookListFollowTest,
    testing::Values(View{"Total", [](TransactionController &, DreviScreen &, qint64) {}},
                    View{"Month",
                         [](TransactionController &book, DreviScreen &, qint64) {
                             // The month is chosen before switching views, so the month view opens
                             // on the month holding the entries.
                             book.changeSelectedMonth(at(3, 15));
                             book.toggleSummaryView(QStringLiteral("month"));
                         }},
                    View{"Search", [](TransactionController &, DreviScreen &screen,
                                      qint64) { screen.searchField()->setText(QStringLiteral("Te")); }},
                    View{"AmountSearch", [](TransactionController &, DreviScreen &screen,
                                            qint64) { screen.searchField()->setText(QStringLiteral("1")); }},
                    View{"Category", [](TransactionController &book, DreviScreen &,
                                        qint64 food) { book.setSelectedCategoryId(food); }}),
    [](const testing::TestParamInfo<View> &info) { return std::string(info.param.name); });

namespace {

// Hands each call to the screen's delegate, counting the rows it is asked to size.
class SizeCounter : public QStyledItemDelegate
{
public:
    SizeCounter(QAbstractItemDelegate *inner, QObject *parent) : QStyledItemDelegate(parent), m_inner(inner)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The count is mutable because sizeHint is const; the test resets it before each write.
        ++asked;
        return m_inner->sizeHint(option, index);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_inner->paint(painter, option, index);
    }
    mutable int asked = 0;

private:
    QAbstractItemDelegate *m_inner;
};

} // namespace

TEST_F(BookTest, AnEntryWrittenInALongBookMeasuresOnlyTheRowsItChanges)
{
    QList<qint64> entries;
    db.transaction([&] {
        // 3000 entries, 300 a month over ten months. i % 300 / 12 gives 25 days of 12 entries, at
        // hours 8 to 19. For example, i = 1500 is month 6, day 1, 8:00.
        for (int i = 0; i < 3000; ++i)
            entries << addEntryRow(5.0 + i, i % 2 == 0, at(1 + i / 300, 1 + i % 300 / 12, 8 + i % 12));
    });
    reloadAll();
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 760);
    screen.show();
    auto *list = qobject_cast<StackedListView *>(screen.listView());
    ASSERT_NE(list, nullptr);
    // The counter wraps the screen's own delegate and is parented to the screen, so it goes with
    // the screen.
    auto *counter = new SizeCounter(list->itemDelegate(), &screen);
    list->setItemDelegate(counter);
    // Every row is sized before counting starts, so later counts come only from the writes.
    ASSERT_TRUE(waitUntil([&] { return list->unmeasuredRows() == 0; }));
    ASSERT_EQ(screen.listModel()->rowCount(), 6000);

    for (const auto &[name, write] : QList<std::pair<const char *, std::function<void()>>>{
             {"an entry moved to the trash", [&] { db.softDeleteTransaction(entries[1500]); }},
             {"an entry back from the trash", [&] { db.restoreTransaction(entries[1500]); }},
             {"an entry added", [&] { addEntryRow(3.0, true, at(5, 2)); }}}) {
        SCOPED_TRACE(name);
        // Reset for each write, so the bound below holds per write.
        counter->asked = 0;
        write();
        // Three passes let follow-up work queued by the write run. The forced repaint then sizes
        // any row the write left unmeasured.
        for (int i = 0; i < 3; ++i)
            processEvents();
        list->viewport()->repaint();
        // Six sizings at most per write, against the 6000 rows a full re-measure would ask for.
        EXPECT_LE(counter->asked, 6) << "the list measured more rows than the write changed";
        EXPECT_EQ(list->unmeasuredRows(), 0);
    }
}
