/*
 * Tests the products list, the add/edit product form with its margin preview, the delete rules and
 * the low stock screen. Products are either typed through the form or inserted with the fixture's
 * addProductRow, which takes a name, a stock and optionally a minimum. The tests check how prices
 * and texts are parsed and limited, that an edit leaves alone stock that postings moved in the
 * meantime, that only a product at exactly zero stock can be deleted, and which products the low
 * stock screen lists and in what order.
 */
#include "core/input_limits.h"
#include "trade/ui/add_product_screen.h"
#include "trade/ui/low_stock_alert_screen.h"
#include "trade/ui/product_list_model.h"
#include "trade/ui/products_list_screen.h"
#include "trade_screens_fixture.h"
#include "widgets/empty_state.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>

namespace {

class ProductsScreensTest : public TradeScreensTest
{
protected:
    // Looks up the product by id, builds its context menu and returns that menu's delete action,
    // or nullptr for an unknown id. deleteLater frees the menu, and the action that is its child,
    // once the event loop runs again, so the caller must use the action straight away.
    QAction *deleteActionFor(ProductsListScreen *screen, qint64 productId)
    {
        for (const Product &product : shop()->products())
            if (product.id == productId) {
                QMenu *menu = screen->productMenu(product);
                menu->deleteLater();
                return menu->findChild<QAction *>(QStringLiteral("deleteAction"));
            }
        return nullptr;
    }
};

TEST_F(ProductsScreensTest, AddedProductShowsInTheListWithItsValues)
{
    auto *list = open<ProductsListScreen>(QStringLiteral("/products"));
    ASSERT_NE(list, nullptr);
    // With no products the empty state is visible.
    EXPECT_FALSE(list->emptyState()->isHidden());
    EXPECT_EQ(list->emptyState()->titleLabel()->text(), QStringLiteral("No products yet"));

    list->addButton()->click();
    settle();
    auto *form = current<AddProductScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isEditing());
    // A new product starts with a minimum stock of 5 and the unit "pcs".
    EXPECT_EQ(form->minimumField()->text(), QStringLiteral("5"));
    EXPECT_EQ(form->unitBox()->currentText(), QStringLiteral("pcs"));
    type(form->nameField(), QStringLiteral("চাল মিনিকেট"));
    type(form->skuField(), QStringLiteral("RICE-1"));
    type(form->sellingField(), QStringLiteral("120"));
    // The spaces around the purchase price are trimmed, and the value is stored as 100.
    type(form->purchaseField(), QStringLiteral(" 100 "));
    form->unitBox()->setCurrentText(QStringLiteral("kg"));
    form->saveButton()->click();
    settle();

    ASSERT_EQ(current<ProductsListScreen>(), list);
    ASSERT_EQ(list->model()->rowCount(), 1);
    const Product &stored = list->model()->productAt(0);
    EXPECT_EQ(stored.name, QStringLiteral("চাল মিনিকেট"));
    EXPECT_EQ(stored.sku, QStringLiteral("RICE-1"));
    // No image URL was typed, so it is stored as nullopt.
    EXPECT_EQ(stored.imageUrl, std::nullopt);
    EXPECT_EQ(stored.sellingPrice, 120.0);
    EXPECT_EQ(stored.purchasePrice, 100.0);
    EXPECT_EQ(stored.minimumStock, 5.0);
    // A new product always starts with zero stock.
    EXPECT_EQ(stored.currentStock, 0.0);
    EXPECT_EQ(stored.unit, QStringLiteral("kg"));
    EXPECT_TRUE(list->emptyState()->isHidden());
}

TEST_F(ProductsScreensTest, MarginBoxFollowsBothPrices)
{
    auto *form = open<AddProductScreen>(QStringLiteral("/add-product"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->marginBox()->isHidden());
    struct Case
    {
        QString selling, purchase;
        bool shown;
        QString text;
    };
    // The margin is taken against the purchase price: 120 over 100 gives 20/100 = 20.0% (৳ 20.00),
    // and 80 over 100 gives -20.0%. A purchase price of 0 shows "0%" instead of dividing by zero.
    // An empty purchase price, a decimal comma or an exponent is not read as a number, so the box
    // is hidden.
    for (const Case &c :
         {Case{"120", "100", true, "20.0% (৳ 20.00)"}, Case{"80", "100", true, "-20.0% (৳ -20.00)"},
          Case{"50", "0", true, "0%"}, Case{"120", "", false, ""}, Case{"12,5", "10", false, ""},
          Case{"1e3", "10", false, ""}}) {
        type(form->sellingField(), c.selling);
        type(form->purchaseField(), c.purchase);
        // The selling text is streamed into the failure message to show which case failed.
        EXPECT_EQ(!form->marginBox()->isHidden(), c.shown) << c.selling.toStdString();
        EXPECT_EQ(form->marginText(), c.text) << c.selling.toStdString();
    }
}

TEST_F(ProductsScreensTest, FieldChecksKeepTheFormOpenWithWhatWasTyped)
{
    auto *form = open<AddProductScreen>(QStringLiteral("/add-product"));
    ASSERT_NE(form, nullptr);
    struct Case
    {
        QString price;
        QString message;
    };
    const QString longName(201, QLatin1Char('x'));
    // Whitespace alone counts as "Invalid", not "Required". A comma, an exponent, nan, inf and a
    // hex prefix are all refused. The 14-digit value gives the shared too-large text, and a minus
    // sign gives its own message.
    for (const Case &c :
         {Case{"", "Required"}, Case{"   ", "Invalid"}, Case{"12,5", "Invalid"}, Case{"1e3", "Invalid"},
          Case{"nan", "Invalid"}, Case{"inf", "Invalid"}, Case{"0x10", "Invalid"},
          Case{"99999999999999", InputLimits::numberTooLargeText()}, Case{"-3", "Cannot be negative"}}) {
        // The overlong name is typed in every round, so each save shows the name error next to the
        // price error. The form reports all field errors at once.
        type(form->nameField(), longName);
        type(form->sellingField(), c.price);
        // A valid purchase price of 3 must show no error, which shows that each field is checked
        // on its own.
        type(form->purchaseField(), QStringLiteral("3"));
        form->saveButton()->click();
        settle();
        ASSERT_EQ(current<AddProductScreen>(), form) << c.price.toStdString();
        EXPECT_EQ(form->errorOf(form->sellingField()), c.message) << c.price.toStdString();
        EXPECT_EQ(form->errorOf(form->purchaseField()), QString());
        EXPECT_EQ(form->errorOf(form->nameField()),
                  QStringLiteral("Product name can be at most 200 characters"));
        EXPECT_EQ(form->nameField()->text(), longName);
    }
    type(form->nameField(), QString());
    form->saveButton()->click();
    // There is no settle here: the click sets the required-name error synchronously.
    EXPECT_EQ(form->errorOf(form->nameField()), QStringLiteral("Product name is required"));
    EXPECT_TRUE(shop()->products().isEmpty());
}

TEST_F(ProductsScreensTest, FormRefusesNegativeFiguresAndOverlongTextsBeforeItCloses)
{
    auto *form = open<AddProductScreen>(QStringLiteral("/add-product"));
    ASSERT_NE(form, nullptr);
    type(form->nameField(), QStringLiteral("Rice"));
    type(form->sellingField(), QStringLiteral("60"));
    type(form->purchaseField(), QStringLiteral("-1"));
    type(form->minimumField(), QStringLiteral("-5"));
    // The SKU and image are each one character past their limits of 100 and 2048.
    type(form->skuField(), QString(101, QLatin1Char('s')));
    type(form->imageField(), QString(2049, QLatin1Char('i')));
    form->saveButton()->click();
    settle();
    ASSERT_EQ(current<AddProductScreen>(), form);
    EXPECT_EQ(form->errorOf(form->purchaseField()), QStringLiteral("Cannot be negative"));
    EXPECT_EQ(form->errorOf(form->minimumField()), QStringLiteral("Cannot be negative"));
    EXPECT_EQ(form->errorOf(form->skuField()), QStringLiteral("SKU can be at most 100 characters"));
    EXPECT_EQ(form->errorOf(form->imageField()), QStringLiteral("Image URL can be at most 2048 characters"));
    EXPECT_TRUE(shop()->products().isEmpty());

    // Zero passes the non-negative checks, and the limits include their bound, so this second save
    // goes through.
    type(form->purchaseField(), QStringLiteral("0"));
    type(form->minimumField(), QStringLiteral("0"));
    type(form->skuField(), QString(100, QLatin1Char('s')));
    type(form->imageField(), QString(2048, QLatin1Char('i')));
    form->saveButton()->click();
    settle();
    ASSERT_EQ(shop()->products().size(), 1);
    EXPECT_EQ(shop()->products().first().sku->size(), 100);
}

TEST_F(ProductsScreensTest, EditingKeepsTheStockThatPostingsMoved)
{
    // The product starts with 12 in stock and a minimum of 2, and the form shows both.
    const qint64 id = addProductRow(QStringLiteral("Soap"), 12, 2);
    auto *form = open<AddProductScreen>(QStringLiteral("/add-product"), {{QStringLiteral("productId"), id}});
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isEditing());
    // Prices and minimums come back into the form with one decimal place.
    EXPECT_EQ(form->sellingField()->text(), QStringLiteral("120.0"));
    EXPECT_EQ(form->minimumField()->text(), QStringLiteral("2.0"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("currentStock"))->text(), QStringLiteral("12 pcs"));
    // The note shown for new products is missing when editing.
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("newProductNote")), nullptr);
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Update"));

    // A sale posted while the form is open moves the stock; the form must not write the old one back.
    db().updateProductStock(id, false, 5);
    // An SKU cleared on edit is stored as nullopt.
    type(form->skuField(), QString());
    type(form->sellingField(), QStringLiteral("130.5"));
    form->saveButton()->click();
    settle();
    const auto stored = db().getProductById(id);
    // 12 - 5 = 7: the save writes only the form's fields and never the stock read when the form
    // opened.
    EXPECT_EQ(stored->currentStock, 7.0);
    EXPECT_EQ(stored->sellingPrice, 130.5);
    EXPECT_EQ(stored->sku, std::nullopt);
}

TEST_F(ProductsScreensTest, DeleteCanBeChosenOnlyAtStockExactlyZero)
{
    const qint64 three = addProductRow(QStringLiteral("Three"), 3);
    const qint64 zero = addProductRow(QStringLiteral("Zero"), 0);
    // Fractional and negative stocks are not zero, so only the "Zero" product can be deleted.
    const qint64 part = addProductRow(QStringLiteral("Part"), 0.4);
    const qint64 negative = addProductRow(QStringLiteral("Negative"), -2);
    auto *list = open<ProductsListScreen>(QStringLiteral("/products"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(deleteActionFor(list, three)->isEnabled());
    EXPECT_TRUE(deleteActionFor(list, zero)->isEnabled());
    EXPECT_FALSE(deleteActionFor(list, part)->isEnabled());
    EXPECT_FALSE(deleteActionFor(list, negative)->isEnabled());

    Product zeroProduct = *db().getProductById(zero);
    // The first confirm is answered "no", so the product must stay active.
    dialogs.confirmAnswers.enqueue(false);
    list->confirmDelete(zeroProduct);
    EXPECT_EQ(db().getProductById(zero)->status, QStringLiteral("active"));
    dialogs.confirmAnswers.enqueue(true);
    list->confirmDelete(zeroProduct);
    ASSERT_EQ(dialogs.confirms.size(), 2);
    EXPECT_EQ(dialogs.confirms.last().title, QStringLiteral("Delete Product"));
    EXPECT_EQ(dialogs.confirms.last().message, QStringLiteral("Are you sure you want to delete \"Zero\"?"));
    // Deleting only marks the row's status as "deleted"; the row stays in the database.
    EXPECT_EQ(db().getProductById(zero)->status, QStringLiteral("deleted"));
    // The list drops the deleted product, going from 4 rows to 3.
    EXPECT_EQ(list->model()->rowCount(), 3);
}

// A disabled Delete gave no reason in the menu (a menu shows no tooltips), and none at all below zero.
TEST_F(ProductsScreensTest, ADeleteThatCannotBeChosenSaysWhyInTheMenu)
{
    struct Case
    {
        const char *name;
        double stock;
        bool deletable;
    };
    // In stock, fractional and negative stocks all block deletion; only a stock of 0 allows it.
    const Case cases[] = {
        {"In stock", 3, false}, {"Part", 0.4, false}, {"Below zero", -2, false}, {"Empty", 0, true}};
    for (const Case &c : cases)
        addProductRow(QString::fromLatin1(c.name), c.stock);
    auto *list = open<ProductsListScreen>(QStringLiteral("/products"));
    ASSERT_NE(list, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto products = shop()->products();
        const auto product = std::find_if(products.cbegin(), products.cend(),
                                          [&](const Product &p) { return p.name == QLatin1String(c.name); });
        ASSERT_NE(product, products.cend());
        // The test owns the menu, and the unique_ptr frees it at the end of each case.
        std::unique_ptr<QMenu> menu(list->productMenu(*product));
        EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("deleteAction"))->isEnabled(), c.deletable);
        // The reason is a separate action in the menu and is absent when deletion is allowed.
        QAction *reason = menu->findChild<QAction *>(QStringLiteral("deleteReason"));
        if (c.deletable) {
            EXPECT_EQ(reason, nullptr);
            continue;
        }
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->text(), QStringLiteral("Only a product with no stock can be deleted"));
        EXPECT_TRUE(menu->actions().contains(reason));
        // A non-zero geometry height shows the note is laid out in the menu, not only attached to
        // it.
        EXPECT_GT(menu->actionGeometry(reason).height(), 0);
        EXPECT_FALSE(reason->isEnabled()) << "a note, not an item";
    }
}

TEST_F(ProductsScreensTest, LowStockScreenKeepsTheProductOrder)
{
    // The screen opens before any product exists, so its model must update as rows are added.
    auto *screen = open<LowStockAlertScreen>(QStringLiteral("/low-stock"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->emptyState()->titleLabel()->text(), QStringLiteral("All products are in stock!"));
    // Each row gives a stock and a minimum. A product is listed when its stock is at or below its
    // minimum: Deep (-4 ≤ 1), Equal (5 ≤ 5), Zeros (0 ≤ 0) and Low (1 ≤ 3) are listed; Above (6 >
    // 5) is not.
    addProductRow(QStringLiteral("Deep"), -4, 1);
    addProductRow(QStringLiteral("Above"), 6, 5);
    addProductRow(QStringLiteral("Equal"), 5, 5);
    addProductRow(QStringLiteral("Zeros"), 0, 0);
    addProductRow(QStringLiteral("Low"), 1, 3);
    QStringList names;
    for (int row = 0; row < screen->model()->rowCount(); ++row)
        names << screen->model()->productAt(row).name;
    // Newest first as the product list, not sorted by stock.
    EXPECT_EQ(names, (QStringList{"Low", "Zeros", "Equal", "Deep"}));
    EXPECT_TRUE(screen->emptyState()->isHidden());
}

} // namespace
