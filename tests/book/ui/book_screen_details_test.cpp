// Details of the book's screens a user sees: the entry form's messages and outlines, the chips and
// tiles with long, short and Bengali names, the wallet total's colour, the transfer dialog's keys
// and the summary switch's double click.

#include "app/app_controllers.h"
#include "book/book_fixture.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/drevi_screen.h"
#include "book/ui/transaction_card_delegate.h"
#include "book/ui/wallet_screen.h"
#include "services/calculator_controller.h"
#include "support/focus_frame.h"
#include "support/theme_scope.h"
#include "widgets/book_theme.h"
#include "widgets/calculator_text_field.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for the detail tests: each test starts from BookTest's setup, with a calculator
// controller placed in the registry and handed to every CalculatorTextField, and a root route on
// the navigator.
class BookScreenDetailsTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Handed to the fields as the window's keyboard frame hands it.
        CalculatorTextField::useCalculator(registry().put<CalculatorController>(true));
        navigator.routes.append({QStringLiteral("/"), {}});
    }
    // Reads wallets, then categories, then transactions, in that order, into the controllers, so
    // that rows written straight to the database with addWalletRow or addCategoryRow reach the
    // screens built after the call.
    void reload()
    {
        wallets->loadWallets();
        book->loadCategories();
        book->loadTransactions();
    }
};

} // namespace

// An unevaluated expression and a description one character past 200 are both refused on save. The
// amount's message then lasts only until '=' turns 7*8 into 56.
TEST_F(BookScreenDetailsTest, RefusedFieldsTurnRedAndTheAmountMessageGoesOnceEqualsFixedIt)
{
    reload();
    AddTransactionScreen entry(*book, *wallets, std::nullopt);
    entry.resize(420, 820);
    entry.show();
    QTest::keyClicks(entry.amountField(), QStringLiteral("7*8"));
    // 201 copies of one character, one past the 200-character limit the description is held to.
    entry.descriptionField()->setPlainText(QString(201, QChar(0x0995)));
    // saveTransaction answers false when any field is refused. It leaves what was typed in place.
    EXPECT_FALSE(entry.saveTransaction());
    EXPECT_EQ(entry.amountError()->text(), QStringLiteral("Please enter a valid amount"));
    EXPECT_TRUE(entry.amountField()->property("error").toBool());
    EXPECT_TRUE(entry.descriptionField()->property("error").toBool());

    // The field's painted outline is red, as the wallet dialog's is.
    const QImage painted = entry.amountField()->grab().toImage();
    // Samples the bottom pixel row at mid-width, where the outline is painted. The 180 and 120
    // thresholds leave room for blending while still telling red from grey or green.
    const QColor outline = painted.pixelColor(painted.width() / 2, painted.height() - 1);
    EXPECT_GT(outline.red(), 180);
    EXPECT_LT(outline.green(), 120);
    // The description's message is written right under its field.
    const QImage message = entry.descriptionError()->grab().toImage();
    // First pixel row whose lightness differs from the top-left pixel's by more than 60, taken as
    // the top of the message's text. It stays -1 if no such row exists, which the assertion below
    // catches.
    int firstInk = -1;
    // The outer loop's condition stops the scan once firstInk is set, because the break only
    // leaves the inner loop.
    for (int y = 0; y < message.height() && firstInk < 0; ++y)
        for (int x = 0; x < message.width(); ++x)
            if (std::abs(message.pixelColor(x, y).lightness() - message.pixelColor(0, 0).lightness()) > 60) {
                firstInk = y;
                break;
            }
    const int fieldBottom = entry.descriptionField()->geometry().bottom();
    ASSERT_GE(firstInk, 0);
    // Both geometries are in the parent's coordinates, so this is the gap from the field's bottom
    // edge to the first inked row of the message. It must be at most 14 pixels.
    EXPECT_LE(entry.descriptionError()->geometry().top() + firstInk - fieldBottom, 14);

    // The '=' is appended to the 7*8 already typed, and the field evaluates the whole text. The
    // error state must clear without another save.
    QTest::keyClicks(entry.amountField(), QStringLiteral("="));
    EXPECT_EQ(entry.amountField()->text(), QStringLiteral("56"));
    EXPECT_TRUE(entry.amountError()->isHidden());
    EXPECT_FALSE(entry.amountField()->property("error").toBool());
    // A valid description hides its message as soon as the text changes. No save is needed.
    entry.descriptionField()->setPlainText(QStringLiteral("বাজার"));
    EXPECT_TRUE(entry.descriptionError()->isHidden());
}

// chipText is checked on its own against a 10-pixel font, without building a screen.
TEST_F(BookScreenDetailsTest, CardChipsShowShortNamesWholeAndCutLongOnes)
{
    const QFont font = [] {
        QFont f;
        f.setPixelSize(10);
        return f;
    }();
    // Short Latin and Bengali names must come back unchanged. The name is streamed so a failure
    // says which one.
    for (const char *name : {"Food", "বিকাশ", "Cash", "Rent & bills", "নগদ"})
        EXPECT_EQ(TransactionCardDelegate::chipText(QString::fromUtf8(name), font), QString::fromUtf8(name))
            << name;
    const QString cut =
        TransactionCardDelegate::chipText(QStringLiteral("Dutch-Bangla Bank savings account"), font);
    // The long name must be cut and end with U+2026. More than four characters shows that part of
    // the name survives, not just the mark.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_GT(cut.size(), 4);
}

// Returning to the book left the focus on the first filter chip, and a frame was drawn around it.
TEST_F(BookScreenDetailsTest, FilterChipsDrawNoFocusFrame)
{
    // The look comes from the theme's style sheet.
    const ThemeScope theme;
    // Only Cash's id is kept, to select that wallet. bKash and the two categories exist to make
    // more chips.
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 10, true);
    addWalletRow(QStringLiteral("bKash"), 0);
    addCategoryRow(QStringLiteral("Rent"));
    addCategoryRow(QStringLiteral("খাবার"));
    reload();
    book->setSelectedWalletId(cash);
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    // Lets the screen lay itself out and settle its focus before the chips are inspected.
    processEvents();
    const auto chips = screen.filterPanel()->findChildren<QPushButton *>();
    // Two wallets and two categories should give at least four chips, and the selected wallet's
    // chip must be among them.
    ASSERT_GE(chips.size(), 4);
    ASSERT_TRUE(
        std::any_of(chips.cbegin(), chips.cend(), [](QPushButton *c) { return c->text() == "Cash"; }));
    for (QPushButton *chip : chips) {
        SCOPED_TRACE(chip->text().toStdString());
        // Chips that cannot take focus are skipped. Every focusable chip must look unfocused
        // according to looksFocused.
        if (chip->focusPolicy() != Qt::NoFocus) {
            EXPECT_FALSE(looksFocused(chip));
        }
    }
}

// After an import or the trash's bulk actions the book reads its wallets and categories again; the
// chips stay what they are unless the lists changed.
TEST_F(BookScreenDetailsTest, FilterChipsAreMadeAgainOnlyWhenTheirListsChanged)
{
    addWalletRow(QStringLiteral("Cash"), 10, true);
    addCategoryRow(QStringLiteral("Rent"));
    reload();
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    screen.show();
    processEvents();
    const auto chipTexts = [&] {
        QStringList texts;
        for (QPushButton *chip : screen.filterPanel()->findChildren<QPushButton *>())
            texts << chip->text();
        return texts;
    };
    // QPointer turns null when its chip is deleted, so a rebuild of the chips shows up as a null
    // entry.
    QList<QPointer<QPushButton>> made;
    for (QPushButton *chip : screen.filterPanel()->findChildren<QPushButton *>())
        made << chip;
    // One wallet chip and one category chip.
    ASSERT_EQ(made.size(), 2);

    // Reloading lists whose contents did not change must keep every chip object alive.
    book->loadWallets();
    book->loadCategories();
    processEvents();
    for (const QPointer<QPushButton> &chip : made)
        EXPECT_FALSE(chip.isNull()) << "made again for the same lists";

    // A second category with order 1 changes the category list, so the chips are made again. The
    // expected texts list the categories in their order first, then the wallet.
    addCategoryRow(QStringLiteral("খাবার"), 1);
    book->loadCategories();
    processEvents();
    EXPECT_EQ(chipTexts(), (QStringList{"Rent", "খাবার", "Cash"}));
}

TEST_F(BookScreenDetailsTest, ChipsAndTilesShowNamesWithAmpersandAndCutLargeBalances)
{
    // The tile's width against the application's own font.
    const ThemeScope theme;
    addWalletRow(QStringLiteral("Salary & wages"), -9999999999999.5, true);
    addCategoryRow(QStringLiteral("Rent & bills"));
    reload();
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    screen.show();
    processEvents();
    int chips = 0;
    for (QPushButton *chip : screen.filterPanel()->findChildren<QPushButton *>()) {
        if (chip->text().contains(QLatin1Char('&'))) {
            ++chips;
            // QKeySequence::mnemonic answers the Alt shortcut an '&' in the text would make. An
            // empty answer means the ampersand is shown as a character and no shortcut is made.
            EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty()) << chip->text().toStdString();
        }
    }
    // One wallet chip and one category chip hold an ampersand.
    EXPECT_EQ(chips, 2);

    auto *balance = screen.findChild<ElidedLabel *>(QStringLiteral("walletTileBalance"));
    ASSERT_NE(balance, nullptr);
    // text() keeps every digit, two decimals and the "/-" suffix. shownText() is what fits the
    // tile, so this balance must end cut.
    EXPECT_EQ(balance->text(), QStringLiteral("-9999999999999.50/-"));
    EXPECT_TRUE(balance->shownText().endsWith(QChar(0x2026))) << balance->shownText().toStdString();
}

TEST_F(BookScreenDetailsTest, WalletTotalIsBrandGreenAtZeroOrMoreAndRedBelow)
{
    // The look comes from the theme's style sheet.
    const ThemeScope theme;
    struct Case
    {
        QList<double> balances;
        QString total;
        QColor color;
    };
    // Worked totals: 1234.5 + (-2000) = -765.5 is below zero, so red. A single 0 is not below
    // zero, so brand green. 1000 + 500 = 1500 is shown with a group separator.
    const Case cases[] = {
        {{1234.5, -2000}, QStringLiteral("-765.5/-"), BookTheme::red()},
        {{0}, QStringLiteral("0/-"), BookTheme::brand()},
        {{1000, 500}, QStringLiteral("1,500/-"), BookTheme::brand()},
    };
    for (const Case &c : cases) {
        // Every wallet is deleted first, so each case sums only its own balances.
        for (const Wallet &w : db.getAllWallets())
            wallets->deleteWallet(w.id);
        for (int i = 0; i < c.balances.size(); ++i)
            wallets->addWallet(QStringLiteral("W%1").arg(i), c.balances[i]);
        WalletScreen screen(*wallets);
        screen.resize(420, 820);
        screen.show();
        EXPECT_EQ(screen.totalLabel()->text(), c.total);
        // Polishing applies the theme's style sheet to the label, so the palette read next carries
        // the sheet's colour.
        screen.totalLabel()->ensurePolished();
        EXPECT_EQ(screen.totalLabel()->palette().color(QPalette::WindowText), c.color)
            << c.total.toStdString();
    }
}

TEST_F(BookScreenDetailsTest, TransferDialogSubmitsOnEnter)
{
    wallets->addWallet(QStringLiteral("A"), 100);
    wallets->addWallet(QStringLiteral("B"), 0);
    wallets->addWallet(QStringLiteral("C"), 0);
    WalletScreen screen(*wallets);
    screen.resize(420, 820);
    screen.show();
    TransferDialog *dialog = screen.showTransferDialog();
    // With nothing chosen yet, all three wallets are offered as sources.
    EXPECT_EQ(dialog->fromBox()->count(), 3);
    dialog->fromBox()->setCurrentIndex(dialog->fromBox()->findText(QStringLiteral("A")));
    dialog->toBox()->setCurrentIndex(dialog->toBox()->findText(QStringLiteral("C")));
    dialog->amountField()->setText(QStringLiteral("30"));
    // Return in the amount field must submit the transfer the way the button does.
    QTest::keyClick(dialog->amountField(), Qt::Key_Return);
    processEvents();
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Transfer সফল হয়েছে"));
    // A had 100 and sends 30, leaving 70. C, at index 2, receives 30, and B at index 1 is
    // untouched.
    EXPECT_DOUBLE_EQ(wallets->wallets().at(0).balance, 70);
    EXPECT_DOUBLE_EQ(wallets->wallets().at(2).balance, 30);
}

TEST_F(BookScreenDetailsTest, DoubleClickOnASegmentChangesTheViewOnlyThroughThePicker)
{
    reload();
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    screen.show();
    book->toggleSummaryView(QStringLiteral("month"));

    struct Case
    {
        bool choose;
        QString view;
    };
    for (const Case &c : {Case{false, QStringLiteral("month")}, Case{true, QStringLiteral("today")}}) {
        // Each case restarts from month view, so the view seen while picking is always month.
        book->toggleSummaryView(QStringLiteral("month"));
        bool pickerOpened = false;
        QString viewWhilePicking;
        // The double click must only open the date picker. The view may change only by answering
        // it.
        QTest::mouseDClick(screen.segment(0), Qt::LeftButton);
        // Queued with zero delay, so it runs on a later pass of the event loop, once the picker is
        // open. If no picker is found, pickerOpened stays false and the expectation below fails.
        QTimer::singleShot(0, &screen, [&] {
            auto *picker = screen.window()->findChild<DatePickerDialog *>();
            if (!picker)
                return;
            pickerOpened = true;
            viewWhilePicking = book->summaryView();
            if (c.choose)
                picker->okButton()->click();
            else
                picker->cancelButton()->click();
        });
        // Two passes give the queued lambda and the work its answer sets off time to run.
        processEvents();
        processEvents();
        EXPECT_TRUE(pickerOpened);
        EXPECT_EQ(viewWhilePicking, QStringLiteral("month"));
        // Cancelling keeps month view, and OK switches to today. The message names which answer
        // failed.
        EXPECT_EQ(book->summaryView(), c.view) << (c.choose ? "chosen" : "cancelled");
    }
}
