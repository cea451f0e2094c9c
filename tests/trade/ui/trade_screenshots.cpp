// Saves pictures of the shop's screens, forms and dialogs in both themes when TOLVEN_TRADE_SCREENSHOTS
// names a folder and TOLVEN_TRADE_SHOT_BOOK a book file (the sample shop that
// `TradeControllerTest.WritesTheSampleShopWhenAsked` writes); skipped otherwise. Two runs over the
// same book draw the same pictures, so a change of the look shows as a difference between them.

#include "support/screenshot_fixture.h"
#include "support/theme_scope.h"
#include "trade/ui/all_returns_screen.h"
#include "trade/ui/entry_form_screen.h"
#include "trade/ui/invoice_search_bar.h"
#include "trade/ui/parties_list_screen.h"
#include "trade/ui/products_list_screen.h"
#include "trade/ui/return_entry_screen.h"
#include "trade/ui/return_list_model.h"
#include "trade/ui/searchable_selection_dialog.h"
#include "trade/ui/transaction_list_screen.h"
#include "trade_screens_fixture.h"
#include "widgets/dialog_kinds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <algorithm>

namespace {

// Copies the book named by the environment into the documents folder, then walks every screen and
// saves one picture per state into m_folder, with a suffix for the current theme.
class TradeScreenshots : public TradeScreensTest
{
protected:
    // The skip comes before the base SetUp, so m_started stays false and TearDown does not call a
    // base TearDown whose SetUp never ran.
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("TOLVEN_TRADE_SCREENSHOTS");
        const QString book = qEnvironmentVariable("TOLVEN_TRADE_SHOT_BOOK");
        if (m_folder.isEmpty() || book.isEmpty())
            GTEST_SKIP() << "set TOLVEN_TRADE_SCREENSHOTS to a folder and TOLVEN_TRADE_SHOT_BOOK to a book";
        QDir().mkpath(m_folder);
        // The book is copied and the clock set before TradeScreensTest::SetUp runs. "Now" is
        // pinned to the book file's last-modified time, so two runs over the same book see the
        // same date.
        QFile::copy(book, documents.filePath(QStringLiteral("income_expense.sqlite")));
        clock.setNow(QFileInfo(book).lastModified());
        TradeScreensTest::SetUp();
        // A fixed size, so pictures from different runs are the same size and can be compared.
        stack.resize(460, 1180);
        m_started = true;
    }
    void TearDown() override
    {
        if (m_started)
            TradeScreensTest::TearDown();
    }

    // The first settle lets pending layout finish. Each visible scroll area's content is then
    // resized to its size hint, so the picture holds the whole form rather than only the part the
    // viewport shows. The second settle lets that relayout land before saving, e.g.
    // "products-dark.png".
    void shoot(const QString &name)
    {
        settle();
        // Forms scroll: every scroll area shows its whole content.
        for (QScrollArea *area : stack.findChildren<QScrollArea *>())
            if (area->widget() && area->isVisible())
                area->widget()->adjustSize();
        settle();
        savePicture(stack, QDir(m_folder).filePath(
                               name + (m_dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }

    // Shoots while the modal dialog that `open` starts shows, then closes it.
    void shootModal(const QString &name, const std::function<void()> &open)
    {
        // open() blocks in the modal dialog's own event loop, so this timer fires inside that
        // loop. The check, the picture and the accept therefore happen while the dialog shows.
        QTimer::singleShot(100, [&] {
            const QList<QDialog *> dialogs = stack.findChildren<QDialog *>();
            EXPECT_TRUE(
                std::any_of(dialogs.begin(), dialogs.end(), [](QDialog *d) { return d->isVisible(); }))
                << name.toStdString() << " shows no dialog";
            shoot(name);
            // Accepting every visible dialog ends its loop, so the blocked open() can return.
            for (QDialog *dialog : dialogs)
                if (dialog->isVisible())
                    dialog->accept();
        });
        open();
        settle();
    }

    void allScreens()
    {
        shoot(QStringLiteral("dashboard"));

        // Each open<> shows a route and returns its screen as the given type. Details are shot
        // only for the two named products, and the product id goes into the file name.
        auto *products = open<ProductsListScreen>(QStringLiteral("/products"));
        shoot(QStringLiteral("products"));
        for (const Product &product : shop()->products()) {
            if (product.name == QLatin1String("চিনি") || product.name == QLatin1String("Lux Soap")) {
                auto *details = products->showDetails(product);
                shoot(QStringLiteral("product-details-") + QString::number(product.id));
                details->close();
                settle();
            }
        }
        open<QWidget>(QStringLiteral("/low-stock"));
        shoot(QStringLiteral("low-stock"));

        auto *parties = open<PartiesListScreen>(QStringLiteral("/parties"));
        shoot(QStringLiteral("parties-customers"));
        // Tab 1 switches the list from customers to suppliers.
        parties->tabBar()->setCurrentIndex(1);
        shoot(QStringLiteral("parties-suppliers"));
        open<QWidget>(QStringLiteral("/add-party"), {{QStringLiteral("type"), QStringLiteral("supplier")}});
        shoot(QStringLiteral("add-party"));
        // Save is pressed on the untouched form; the next picture is named for the refusal it is
        // expected to show.
        for (QPushButton *button : current<QWidget>()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Save"))
                button->click();
        shoot(QStringLiteral("add-party-refused"));
        // The same route given the first customer's partyId opens the form for editing, so the
        // book must hold at least one customer.
        open<QWidget>(QStringLiteral("/add-party"),
                      {{QStringLiteral("partyId"), shop()->customers().first().id}});
        shoot(QStringLiteral("edit-party"));

        open<QWidget>(QStringLiteral("/add-product"));
        shoot(QStringLiteral("add-product"));
        for (QPushButton *button : current<QWidget>()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Save"))
                button->click();
        shoot(QStringLiteral("add-product-refused"));
        open<QWidget>(QStringLiteral("/add-product"),
                      {{QStringLiteral("productId"), shop()->products().first().id}});
        shoot(QStringLiteral("edit-product"));

        for (const bool sale : {true, false})
            entryForm(sale);

        auto *sales = open<TransactionListScreen>(QStringLiteral("/all-sales"));
        shoot(QStringLiteral("all-sales"));
        // The field is focused after typing so that the picture shows it active.
        type(sales->searchBar()->field(), QStringLiteral("S-0"));
        sales->searchBar()->field()->setFocus();
        shoot(QStringLiteral("all-sales-search"));
        open<QWidget>(QStringLiteral("/all-purchases"));
        shoot(QStringLiteral("all-purchases"));

        auto *returns = open<AllReturnsScreen>(QStringLiteral("/all-returns"));
        shoot(QStringLiteral("all-returns"));
        // The first return of the first tab is shown in a modal dialog, so it goes through
        // shootModal.
        shootModal(QStringLiteral("return-details"),
                   [&] { returns->showReturnDetails(returns->model(0)->returnAt(0)); });
        returns->tabButton(1)->click();
        shoot(QStringLiteral("all-returns-purchases"));

        returnEntry(true);
        returnEntry(false);
    }

    // The picker is opened for each of two empty rows, and the first three characters of the name
    // are typed, e.g. "Lux" for "Lux Soap". choose(0) then takes the first match, and the picker
    // is pictured only for the first row.
    void entryForm(bool sale)
    {
        const QString kind = sale ? QStringLiteral("sale") : QStringLiteral("purchase");
        auto *form =
            open<EntryFormScreen>(sale ? QStringLiteral("/add-sale") : QStringLiteral("/add-purchase"));
        shoot(kind + QStringLiteral("-new"));
        form->form()->addEmptyItem();
        form->form()->addEmptyItem();
        settle();
        const QStringList names = {QStringLiteral("মিনিকেট চাল"), QStringLiteral("Lux Soap")};
        for (int row = 0; row < names.size(); ++row) {
            form->itemRows().at(row)->productButton()->click();
            settle();
            auto *picker = current<SearchableSelectionDialog>();
            type(picker->searchField(), names.at(row).left(3));
            if (row == 0)
                shoot(kind + QStringLiteral("-product-picker"));
            picker->choose(0);
            settle();
        }
        type(form->itemRows().at(1)->quantityField(), QStringLiteral("900"));
        form->partyCard()->click();
        settle();
        shoot(kind + QStringLiteral("-party-picker"));
        current<SearchableSelectionDialog>()->choose(0);
        settle();
        if (!form->walletChips().isEmpty())
            form->walletChips().first()->click();
        // Focus on the invoice field, so the filled picture shows it active.
        form->invoiceField()->setFocus();
        shoot(kind + QStringLiteral("-filled"));
        form->saveButton()->click();
        shoot(kind + QStringLiteral("-refused"));
        if (sale) {
            // The stock-issue picture is taken only when a "stockIssue" kind is registered. It is
            // built with `stack` as parent, so shootModal's child search finds it.
            const DialogKinds::Builder stockIssue = DialogKinds::find(QStringLiteral("stockIssue"));
            if (stockIssue)
                shootModal(QStringLiteral("stock-issue"), [&] {
                    stockIssue(&stack, {{QStringLiteral("lines"),
                                         QStringList{QStringLiteral("Lux Soap: only 12 pcs in stock")}}});
                });
        }
    }

    void returnEntry(bool sale)
    {
        const QString kind = sale ? QStringLiteral("sale") : QStringLiteral("purchase");
        // The first sale or purchase in the book, so the book must hold one of each.
        const qint64 id = sale ? shop()->sales().first().id : shop()->purchases().first().id;
        auto *screen = open<ReturnEntryScreen>(
            sale ? QStringLiteral("/sale-return") : QStringLiteral("/purchase-return"),
            {{sale ? QStringLiteral("saleId") : QStringLiteral("purchaseId"), id}});
        shoot(kind + QStringLiteral("-return"));
        // The cast yields null when the row's check is not a button; the row is then left
        // unticked.
        if (auto *check = qobject_cast<QAbstractButton *>(screen->rowCheck(0)))
            check->click();
        if (!screen->walletChips().isEmpty())
            screen->walletChips().first()->click();
        shoot(kind + QStringLiteral("-return-ticked"));
        screen->processButton()->click();
        shoot(kind + QStringLiteral("-return-refused"));
    }

    QString m_folder;
    bool m_started = false;
    // Picks the "-dark" or "-light" suffix; set at the start of each theme pass.
    bool m_dark = false;
};

TEST_F(TradeScreenshots, EveryScreenInBothThemes)
{
    // Light first, then dark. Each pass returns to "/" so it starts at the dashboard, and the
    // window is activated so focused fields draw as they do in an active window.
    for (const bool dark : {false, true}) {
        m_dark = dark;
        ThemeScope theme(dark);
        pages->offAllNamed(QStringLiteral("/"));
        settle();
        stack.activateWindow();
        QApplication::setActiveWindow(&stack);
        allScreens();
    }
}

} // namespace
