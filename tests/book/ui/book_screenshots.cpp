// Pictures of the book's screens for the project's documentation. Runs only when
// TOLVEN_SCREENSHOTS_DIR names a folder; the pictures land there as book-*.png.

#include "app/app_controllers.h"
#include "book/book_fixture.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/category_screen.h"
#include "book/ui/drevi_screen.h"
#include "book/ui/month_picker_dialog.h"
#include "book/ui/wallet_screen.h"
#include "services/calculator_controller.h"
#include "support/screenshot_fixture.h"
#include "widgets/app_theme.h"
#include "widgets/calculator_text_field.h"
#include "widgets/calculator_wrapper.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

// Screenshot fixture on top of the book fixture, so each test has the book's controllers, database
// and clock and can also save pictures into the folder named by the environment.
class BookScreenshots : public ScreenshotFixture<BookTest>
{
protected:
    void SetUp() override
    {
        // When the folder variable is unset the test is skipped here, and the early return keeps
        // BookTest::SetUp from running for a skipped test.
        takeFolderFrom("TOLVEN_SCREENSHOTS_DIR", "TOLVEN_SCREENSHOTS_DIR is not set");
        if (IsSkipped())
            return;
        BookTest::SetUp();
        // Handed to the fields as the window's keyboard frame hands it.
        calculator = registry().put<CalculatorController>(true);
        // All calculator fields share this one controller, which the entry test later attaches to
        // its wrapper.
        CalculatorTextField::useCalculator(calculator);
        // A fixed clock keeps the dates in every picture the same on each run; fill() dates its
        // entries from this same day.
        clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(18, 30)));
    }

    CalculatorController *calculator = nullptr;

    // Builds a sample book of three wallets (one with a negative balance), four categories (one
    // with no entries), and six entries spread over today, yesterday and three days back, some
    // without a category and one without a description.
    void fill()
    {
        const qint64 cash = addWalletRow(QStringLiteral("নগদ"), 12500, true, 0);
        const qint64 bkash = addWalletRow(QStringLiteral("bKash"), 3250.5, false, 1);
        const qint64 bank = addWalletRow(QStringLiteral("ব্যাংক"), -2000, false, 2);
        const qint64 food = addCategoryRow(QStringLiteral("খাবার"), 0);
        const qint64 rent = addCategoryRow(QStringLiteral("বাড়ি ভাড়া"), 1);
        const qint64 salary = addCategoryRow(QStringLiteral("Salary"), 2);
        addCategoryRow(QStringLiteral("যাতায়াত"), 3);
        // Must match the date set on the clock in SetUp, or today's entries would not fall on the
        // selected day.
        const QDate today(2025, 3, 12);
        addEntryRow(45000, true, QDateTime(today, QTime(9, 15)), bank, QStringLiteral("মাসিক বেতন"), salary);
        addEntryRow(640, false, QDateTime(today, QTime(13, 5)), cash, QStringLiteral("বাজার খরচ"), food);
        addEntryRow(120, false, QDateTime(today, QTime(17, 40)), bkash, QStringLiteral("রিকশা ভাড়া"));
        addEntryRow(15000, false, QDateTime(today.addDays(-1), QTime(10, 0)), bank,
                    QStringLiteral("দোকান ভাড়া"), rent);
        addEntryRow(1234.5, true, QDateTime(today.addDays(-1), QTime(20, 30)), bkash,
                    QStringLiteral("Commission"));
        addEntryRow(85, false, QDateTime(today.addDays(-3), QTime(8, 0)), cash, std::nullopt, food);
        // Rows are written first and reloaded once; the selected day then comes from the fixed
        // clock, so the book opens on 12 March 2025.
        reloadAll();
        book->changeSelectedDay(clock.now());
    }

    void save(QWidget &widget, const QString &name)
    {
        // Processes events for 300 ms so layout and painting settle before the capture.
        QTest::qWait(300);
        // A name such as "tab-dark" is saved as book-tab-dark.png in the chosen folder.
        savePicture(widget, QDir(m_folder).filePath(QStringLiteral("book-%1.png").arg(name)));
    }

    // A fresh book tab per theme, so that each shot shows the tab as it opens.
    void saveTabInBothThemes(const QString &prefix)
    {
        for (bool dark : {false, true}) {
            AppTheme::apply(*qApp, dark);
            // Built inside the loop, so each theme gets a new screen that is destroyed after its
            // shot.
            DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
            screen.resize(420, 820);
            screen.show();
            save(screen, prefix + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
};

TEST_F(BookScreenshots, BookTab)
{
    // Taken before fill(), so these pictures show the book with no wallets or entries.
    saveTabInBothThemes(QStringLiteral("tab-empty-"));
    fill();
    saveTabInBothThemes(QStringLiteral("tab-"));
}

TEST_F(BookScreenshots, EntryWalletCategoryAndMonth)
{
    fill();
    for (bool dark : {false, true}) {
        AppTheme::apply(*qApp, dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto *entry = new AddTransactionScreen(*book, *wallets, std::nullopt);
        CalculatorWrapper wrapper(entry);
        wrapper.attach(calculator);
        wrapper.resize(420, 820);
        wrapper.show();
        // Puts the form in expense mode.
        entry->setIncome(false);
        entry->descriptionField()->setPlainText(QStringLiteral("বাজার খরচ"));
        entry->amountField()->setFocus();
        // The keys are typed into the amount field one by one, as a user would; 640 and 85 match
        // two of the sample expenses.
        QTest::keyClicks(entry->amountField(), QStringLiteral("640+85"));
        save(wrapper, QStringLiteral("entry-") + theme);

        WalletScreen walletScreen(*wallets);
        walletScreen.resize(420, 820);
        walletScreen.show();
        save(walletScreen, QStringLiteral("wallets-") + theme);

        CategoryScreen categories(*book);
        categories.resize(420, 820);
        categories.show();
        save(categories, QStringLiteral("categories-") + theme);
    }
    // The month picker and the transfer dialog are taken in the light theme only.
    AppTheme::apply(*qApp, false);
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    screen.show();
    // Parented to the screen and sized to its rect, so the picker is drawn inside the screen's
    // picture.
    auto *picker = new MonthPickerDialog(book->selectedDate(), &screen);
    picker->setGeometry(screen.rect());
    picker->show();
    save(screen, QStringLiteral("month-picker"));
    // Removed before the wallet screen is shown, so it cannot appear in the next shot.
    delete picker;
    WalletScreen walletScreen(*wallets);
    walletScreen.resize(420, 820);
    walletScreen.show();
    auto *transfer = walletScreen.showTransferDialog();
    save(walletScreen, QStringLiteral("transfer"));
    // Closes the dialog once it has been captured.
    transfer->reject();
}
