// A long book's list is worked out on a worker: meanwhile the screen goes on showing what it showed,
// readable even after the controller replaced its list, and what it ends with is the listing a
// build on the spot gives, for the latest search only.

#include "app/app_controllers.h"
#include "book/book_fixture.h"
#include "book/book_listing.h"
#include "book/ui/book_list_model.h"
#include "book/ui/drevi_screen.h"
#include "support/wait_until.h"

#include <QLineEdit>

namespace {

// Each row as text: its kind, what it shows and its entry.
QStringList apartRows(const BookListModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        shown << QStringLiteral("%1 %2 %3")
                     .arg(int(model.kindAt(row)))
                     .arg(index.data().toString(), index.data(BookListModel::EntryIdRole).toString());
    }
    return shown;
}

class BookListApartTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Enough entries for the screen to list them on a worker; one in seven is "Tea".
        db.transaction([&] {
            for (int i = 0; i < BookListing::buildApartFrom + 100; ++i)
                addEntryRow(1.0 + i % 50, i % 3 == 0,
                            QDateTime(QDate(2026, 3, 1).addDays(i / 40), QTime(9, 0)), std::nullopt,
                            i % 7 == 0 ? QStringLiteral("Tea") : QStringLiteral("Hotel"));
        });
        reloadAll();
    }

    // Until the latest listing is in.
    bool listed(DreviScreen &screen, const QString &query)
    {
        const auto fresh = [&] {
            BookListModel model;
            model.setListing(BookListing::build(*book, query));
            return apartRows(model);
        };
        return waitUntil([&] { return apartRows(*screen.listModel()) == fresh(); });
    }
};

} // namespace

TEST_F(BookListApartTest, ASearchShowsTheFormerListUntilItsOwnIsWorkedOut)
{
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    ASSERT_TRUE(listed(screen, QString()));
    const QStringList before = apartRows(*screen.listModel());

    // "Tea" alone holds "ea"; "e" is in every title.
    screen.searchField()->setText(QStringLiteral("e"));
    screen.searchField()->setText(QStringLiteral("ea"));
    EXPECT_EQ(apartRows(*screen.listModel()), before) << "the list changed before its listing was in";
    ASSERT_TRUE(listed(screen, QStringLiteral("ea")));
    // The earlier keystroke's listing, answered late, does not replace the latest.
    ASSERT_TRUE(waitUntil([&] { return screen.listingsOut() == 0; }));
    BookListModel fresh;
    fresh.setListing(BookListing::build(*book, QStringLiteral("ea")));
    EXPECT_EQ(apartRows(*screen.listModel()), apartRows(fresh));
    EXPECT_EQ(screen.listModel()->listing().size(), (BookListing::buildApartFrom + 100 + 6) / 7);
}

TEST_F(BookListApartTest, AReplacedListStaysReadableUntilTheNewListingIsIn)
{
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    ASSERT_TRUE(listed(screen, QString()));
    const QStringList before = apartRows(*screen.listModel());
    const qint64 newest = screen.listModel()->listing().entry(0).id;

    // A load replaces the controller's list with a shorter one, the newest entry gone from the file
    // behind the book's back: every position of the listing shown now names another entry or none.
    db.connection().exec("DELETE FROM transactions WHERE id = " + std::to_string(newest));
    book->loadTransactions();
    ASSERT_NE(book->transactions().first().id, newest);
    EXPECT_EQ(apartRows(*screen.listModel()), before);
    EXPECT_EQ(screen.listModel()->listing().entry(0).id, newest);
    ASSERT_TRUE(listed(screen, QString()));
    EXPECT_EQ(screen.listModel()->listing().size(), BookListing::buildApartFrom + 99);
}

TEST_F(BookListApartTest, AWriteWhileAListingIsWorkedOutIsListedAtOnce)
{
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    ASSERT_TRUE(listed(screen, QString()));
    screen.searchField()->setText(QStringLiteral("tea"));
    // The patch names a list the listing under way did not read: the list is made on the spot.
    const qint64 added = addEntryRow(5.0, false, QDateTime(QDate(2027, 2, 1), QTime(9, 0)), std::nullopt,
                                     QStringLiteral("Tea"));
    BookListModel fresh;
    fresh.setListing(BookListing::build(*book, QStringLiteral("tea")));
    EXPECT_EQ(apartRows(*screen.listModel()), apartRows(fresh));
    EXPECT_EQ(screen.listModel()->listing().entry(0).id, added);
    // Nor does the listing under way, answered late, undo it.
    ASSERT_TRUE(waitUntil([&] { return screen.listingsOut() == 0; }));
    EXPECT_EQ(apartRows(*screen.listModel()), apartRows(fresh));
}
