/*
 * Tests the searchable picker dialogs for products and parties, the ledger person-chip strip, and
 * the text helpers that shorten chip names and format balance badges. The fixture opens a picker
 * through its static pick function and settles the event loop. It then takes the dialog as the
 * current page. The choice callback stores the chosen product in `picked`, so a test can tell a
 * real pick from a close. Persons and their ledger transactions are written straight to the
 * database before a strip is built, so the strip reads them when it loads.
 */
#include "app/app_controllers.h"
#include "ledger/ledger_controller.h"
#include "support/wait_until.h"
#include "trade/trade_text.h"
#include "trade/ui/add_product_screen.h"
#include "trade/ui/ledger_person_selector.h"
#include "trade/ui/searchable_selection_dialog.h"
#include "trade_screens_fixture.h"
#include "widgets/empty_state.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

class SelectionDialogsTest : public TradeScreensTest
{
protected:
    // Opens the picker in sale mode or purchase mode (the mode decides which price each row
    // shows), settles so the dialog is on screen, and returns it, or null if no picker is current.
    SearchableSelectionDialog *openProductPicker(bool sale = true)
    {
        SearchableSelectionDialog::pickProduct(shop(), sale, QColor(Qt::blue),
                                               [this](const Product &product) { picked = product; });
        settle();
        return current<SearchableSelectionDialog>();
    }

    // Reads each row's display text in model order, so assertions compare the list as filtered and
    // sorted by the dialog.
    static QStringList listed(const SearchableSelectionDialog *dialog)
    {
        QStringList names;
        for (int row = 0; row < dialog->rows()->rowCount(); ++row)
            names << dialog->rows()->index(row).data().toString();
        return names;
    }

    // Inserts the person, then one transaction for each nonzero amount, typed "given" or
    // "received". A zero amount writes no row, so (0, 0) leaves the person with no transactions at
    // all. Every row shares one fixed timestamp.
    qint64 addPersonWithBalance(const QString &name, double given, double received)
    {
        const qint64 id =
            db().addPerson(PersonsCompanion{.name = name, .createdAt = Timestamp::fromSecs(1700000000)});
        for (auto [amount, kind] : {std::pair{given, "given"}, std::pair{received, "received"}})
            if (amount != 0)
                db().addLedgerTransaction(
                    LedgerTransactionsCompanion{.personId = id,
                                                .amount = amount,
                                                .type = QString::fromLatin1(kind),
                                                .date = Timestamp::fromSecs(1700000000),
                                                .createdAt = Timestamp::fromSecs(1700000000)});
        return id;
    }

    // Set only by the product picker's choice callback; it stays empty when the dialog closes
    // without a pick.
    std::optional<Product> picked;
};

TEST_F(SelectionDialogsTest, ProductPickerFiltersByNameAsTyped)
{
    addProductRow(QStringLiteral("pineapple"), 12, 0, 90, 150);
    addProductRow(QStringLiteral("Green Apple"), 3.5, 0, 40, 55.5, QStringLiteral("kg"));
    addProductRow(QStringLiteral("apple juice"), 0, 0, 20, 30);
    auto *dialog = openProductPicker();
    ASSERT_NE(dialog, nullptr);
    // Rows are ordered by name regardless of case: "apple juice", then "Green Apple", then
    // "pineapple".
    EXPECT_EQ(listed(dialog), (QStringList{"apple juice", "Green Apple", "pineapple"}));
    const QModelIndex last = dialog->rows()->index(2);
    // Row 2 is pineapple: 12 in stock with no unit given, so the unit reads "pcs", and in sale
    // mode the trailing text is its 150 selling price with one decimal.
    EXPECT_EQ(last.data(SelectionRows::SubtitleRole).toString(), QStringLiteral("Stock: 12.0 pcs"));
    EXPECT_EQ(last.data(SelectionRows::TrailingRole).toString(), QStringLiteral("150.0/-"));

    struct Case
    {
        QString query;
        QStringList names;
    };
    // Matching is a case-insensitive substring test that keeps the query's spaces. " apple"
    // matches only "Green Apple", which has a space before "Apple". "juice " matches nothing,
    // because "apple juice" ends right after "juice". An empty query lists everything again.
    for (const Case &c :
         {Case{"APPLE", {"apple juice", "Green Apple", "pineapple"}}, Case{" apple", {"Green Apple"}},
          Case{"juice ", {}}, Case{"", {"apple juice", "Green Apple", "pineapple"}}}) {
        type(dialog->searchField(), c.query);
        EXPECT_EQ(listed(dialog), c.names) << c.query.toStdString();
        // The empty state is visible exactly when the filtered list has no rows.
        EXPECT_EQ(dialog->emptyState()->isHidden(), !c.names.isEmpty());
    }
    EXPECT_EQ(dialog->emptyState()->titleLabel()->text(), QStringLiteral("No products found"));

    type(dialog->searchField(), QStringLiteral("green"));
    // Row 0 of the filtered view is Green Apple: choose() indexes the filtered rows, calls back
    // and closes the dialog.
    dialog->choose(0);
    settle();
    EXPECT_EQ(current<SearchableSelectionDialog>(), nullptr);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("Green Apple"));
}

TEST_F(SelectionDialogsTest, PurchasePickerShowsThePurchasePriceAndCloseChoosesNothing)
{
    addProductRow(QStringLiteral("Salt"), 1, 0, 18, 25);
    auto *dialog = openProductPicker(false);
    ASSERT_NE(dialog, nullptr);
    // Purchase mode shows Salt's purchase price of 18 rather than its selling price of 25.
    EXPECT_EQ(dialog->rows()->index(0).data(SelectionRows::TrailingRole).toString(),
              QStringLiteral("18.0/-"));
    // Closing through the button never calls the choice callback.
    dialog->closeButton()->click();
    settle();
    EXPECT_EQ(current<SearchableSelectionDialog>(), nullptr);
    EXPECT_FALSE(picked);
}

TEST_F(SelectionDialogsTest, ProductAddedFromThePickerShowsUnderTheSearch)
{
    addProductRow(QStringLiteral("Brown Rice"), 4);
    auto *dialog = openProductPicker();
    ASSERT_NE(dialog, nullptr);
    type(dialog->searchField(), QStringLiteral("RICE"));
    EXPECT_EQ(listed(dialog), QStringList{"Brown Rice"});
    // "+" opens the add-product form on top of the picker.
    dialog->addButton()->click();
    settle();
    auto *form = current<AddProductScreen>();
    ASSERT_NE(form, nullptr);
    type(form->nameField(), QStringLiteral("red rice"));
    type(form->sellingField(), QStringLiteral("80"));
    type(form->purchaseField(), QStringLiteral("70"));
    form->saveButton()->click();
    settle();
    // Advancing the test clock by the dialog's refresh delay lets its deferred reload run. The
    // picker must then be back on top with the query unchanged.
    clock.advance(SearchableSelectionDialog::addRefreshMs);
    ASSERT_EQ(current<SearchableSelectionDialog>(), dialog);
    EXPECT_EQ(dialog->searchField()->text(), QStringLiteral("RICE"));
    // The newly added product is listed first, ahead of the name order, and "red rice" passes the
    // "RICE" filter because matching ignores case.
    EXPECT_EQ(listed(dialog), (QStringList{"red rice", "Brown Rice"}));
    // Nothing is picked on the user's behalf.
    EXPECT_FALSE(picked);
}

// Enter on a focused button of a picker is that button's: "+" opens the new-item form and the close
// button closes, with a match highlighted below, and neither picks it.
TEST_F(SelectionDialogsTest, EnterOnAFocusedButtonPressesItAndPicksNothing)
{
    addProductRow(QStringLiteral("Brown Rice"), 4);
    // One customer and one supplier are stored, and both lists are reloaded so that each party
    // picker, like the product picker, shows exactly one row.
    db().addPartyWithSync(PartiesCompanion{.name = QStringLiteral("Karim"),
                                           .type = QStringLiteral("customer"),
                                           .createdAt = Timestamp::fromSecs(1700000000)});
    db().addPartyWithSync(PartiesCompanion{.name = QStringLiteral("Mills"),
                                           .type = QStringLiteral("supplier"),
                                           .createdAt = Timestamp::fromSecs(1700000000)});
    shop()->loadCustomers();
    shop()->loadSuppliers();
    bool chosen = false;
    // A picker under test: a trace label, how to open it, and the class name of the form its "+"
    // must open.
    struct Picker
    {
        const char *name;
        std::function<void()> open;
        const char *form;
    };
    const QList<Picker> pickers{
        {"product",
         [&] {
             SearchableSelectionDialog::pickProduct(shop(), true, Qt::blue,
                                                    [&](const Product &) { chosen = true; });
         },
         "AddProductScreen"},
        {"customer",
         [&] {
             SearchableSelectionDialog::pickParty(shop(), QStringLiteral("customer"), Qt::blue,
                                                  [&](const Party &) { chosen = true; });
         },
         "AddPartyScreen"},
        {"supplier",
         [&] {
             SearchableSelectionDialog::pickParty(shop(), QStringLiteral("supplier"), Qt::darkYellow,
                                                  [&](const Party &) { chosen = true; });
         },
         "AddPartyScreen"},
    };
    for (const Picker &picker : pickers) {
        SCOPED_TRACE(picker.name);
        // Each picker is tried twice, pressing "+" first and then the close button.
        for (const bool add : {true, false}) {
            // Going back to the root page clears any dialog or form left from the previous round.
            pages->offAllNamed(QStringLiteral("/"));
            settle();
            picker.open();
            settle();
            auto *dialog = current<SearchableSelectionDialog>();
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->rows()->rowCount(), 1);
            QToolButton *button = add ? dialog->addButton() : dialog->closeButton();
            // Keyboard-style focus, so Return goes to the focused button and not to the single
            // highlighted row.
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
            settle();
            EXPECT_FALSE(chosen);
            QWidget *shown = pages->currentPage();
            ASSERT_NE(shown, nullptr);
            if (add)
                EXPECT_STREQ(shown->metaObject()->className(), picker.form);
            else
                EXPECT_EQ(current<SearchableSelectionDialog>(), nullptr);
        }
    }
}

TEST_F(SelectionDialogsTest, PersonStripBadgesNamesAndToggle)
{
    // Badges show given minus received: Karim gives 300 − 1500 = −1200 and "-৳1200"; Abdul gives
    // ৳500; Tiny's 0.4 rounds to ৳0; Zero Balance has no transactions and no badge.
    const qint64 zero = addPersonWithBalance(QStringLiteral("Zero Balance"), 0, 0);
    const qint64 loan = addPersonWithBalance(QStringLiteral("Karim"), 300, 1500);
    const qint64 due = addPersonWithBalance(QStringLiteral("Abdul Jabbar Khan"), 500, 0);
    const qint64 tiny = addPersonWithBalance(QStringLiteral("Tiny"), 0.4, 0);
    // No ledger controller exists yet, so the strip must create and register its own.
    ASSERT_FALSE(registry().isRegistered<LedgerController>());
    auto strip = std::make_unique<LedgerPersonSelector>(QColor(Qt::blue), &AppControllers::ledger);
    // A ledger of its own, made for it.
    ASSERT_EQ(registry().tryFind<LedgerController>(), strip->ledger());
    // Its own ledger reads the persons on a worker: the strip waits hidden until they are in.
    EXPECT_TRUE(strip->isHidden());
    // Polls until loading ends; the assert stops the test if waiting times out.
    ASSERT_TRUE(waitUntil([&] { return !strip->ledger()->isLoading(); }));
    EXPECT_FALSE(strip->isHidden());
    // Results are keyed by person id because the row order belongs to the model.
    QHash<qint64, QString> badges, names;
    for (int row = 0; row < strip->model()->rowCount(); ++row) {
        const qint64 id = strip->model()->personAt(row).person.id;
        badges[id] = strip->model()->index(row).data(PersonChipModel::BadgeRole).toString();
        names[id] = strip->model()->index(row).data().toString();
    }
    EXPECT_EQ(badges.value(zero), QString());
    EXPECT_EQ(badges.value(loan), QStringLiteral("-৳1200"));
    EXPECT_EQ(badges.value(due), QStringLiteral("৳500"));
    EXPECT_EQ(badges.value(tiny), QStringLiteral("৳0"));
    EXPECT_EQ(names.value(zero), QStringLiteral("Zero Balance"));
    // Names longer than twelve characters keep the first twelve plus "...": "Abdul Jabbar" is
    // exactly twelve.
    EXPECT_EQ(names.value(due), QStringLiteral("Abdul Jabbar..."));

    QList<std::optional<qint64>> reported;
    QObject::connect(strip.get(), &LedgerPersonSelector::personSelected,
                     [&](std::optional<qint64> id) { reported.append(id); });
    // Returns the person's current row, or -1 when a filter has hidden them.
    const auto rowOf = [&](qint64 id) {
        for (int row = 0; row < strip->model()->rowCount(); ++row)
            if (strip->model()->personAt(row).person.id == id)
                return row;
        return -1;
    };
    // A tap only reports the id; the test, acting as owner, applies the selection itself. Tapping
    // the chosen chip again reports nullopt, and tapping another chip reports that chip's id.
    strip->tapChip(rowOf(loan));
    strip->setSelectedPersonId(loan);
    EXPECT_TRUE(strip->model()->index(rowOf(loan)).data(PersonChipModel::ChosenRole).toBool());
    strip->tapChip(rowOf(loan));
    strip->tapChip(rowOf(due));
    EXPECT_EQ(reported, (QList<std::optional<qint64>>{loan, std::nullopt, due}));

    // A search that matches nobody leaves only the search field; the choice stays with the owner.
    type(strip->searchField(), QStringLiteral("KAR"));
    // "KAR" matches only Karim, regardless of case.
    EXPECT_EQ(strip->model()->rowCount(), 1);
    type(strip->searchField(), QStringLiteral("nobody"));
    EXPECT_EQ(strip->model()->rowCount(), 0);
    // With no matches the strip stays visible so the search can be changed, and the owner's
    // selection is untouched.
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->selectedPersonId(), loan);

    // The ledger controller the strip registered goes with it.
    strip.reset();
    EXPECT_FALSE(registry().isRegistered<LedgerController>());
}

TEST_F(SelectionDialogsTest, PersonStripIsAbsentWithoutPersonsAndKeepsAnExistingLedger)
{
    // A controller registered beforehand is reused by the strip rather than replaced.
    auto *ledger = registry().put<LedgerController>(true);
    {
        LedgerPersonSelector strip(QColor(Qt::blue), &AppControllers::ledger);
        EXPECT_EQ(strip.ledger(), ledger);
        EXPECT_TRUE(strip.isHidden());
        addPersonWithBalance(QStringLiteral("Late"), 10, 0);
        // The reload goes straight to the controller, and the strip shows without any wait, so
        // this load has finished before the call returns.
        ledger->loadAllPersons();
        EXPECT_FALSE(strip.isHidden());
    }
    // Destroying the strip leaves a controller it did not create still registered.
    EXPECT_EQ(registry().tryFind<LedgerController>(), ledger);
}

TEST(TradeTextTest, ChipNamesAndBadges)
{
    // Twelve characters stay whole; at thirteen the name is cut to twelve plus "...".
    EXPECT_EQ(TradeText::chipName(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
    EXPECT_EQ(TradeText::chipName(QStringLiteral("1234567890123")), QStringLiteral("123456789012..."));
    // The badge keeps the minus sign of −0.4 while showing ৳0, whereas whole() and twoDecimals()
    // drop the sign when the value rounds to zero.
    EXPECT_EQ(TradeText::balanceBadge(-0.4), QStringLiteral("-৳0"));
    EXPECT_EQ(TradeText::whole(-0.4), QStringLiteral("0"));
    EXPECT_EQ(TradeText::twoDecimals(-0.001), QStringLiteral("0.00"));
}

} // namespace
