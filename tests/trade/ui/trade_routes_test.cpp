// The trade screens reached through the real route table.

#include "shell/ui/not_found_screen.h"
#include "support/navigator_fixture.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/return_entry_screen.h"

// Adds nothing to NavigatorTest, so every route below goes through the fixture's navigator and
// route table unchanged.
class TradeRoutesTest : public NavigatorTest
{
};

TEST_F(TradeRoutesTest, ReturnRoutesOpenTheDocumentByIdAndAnUnknownOneShowsNotFound)
{
    // The sale is written through the registered controller, so the return screen opened later
    // finds the same document by its id.
    auto *shop = ControllerRegistry::instance().find<PurchaseSalesController>();
    const qint64 product = db().addProduct(ProductsCompanion{.name = QStringLiteral("Rice"),
                                                             .sellingPrice = 80,
                                                             .purchasePrice = 60,
                                                             .currentStock = 10,
                                                             .minimumStock = 0,
                                                             .unit = QStringLiteral("kg"),
                                                             .createdAt = Timestamp::now()});
    const auto sale = shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                        .items = {{product, 2, 80}},
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .date = QDateTime::currentDateTime()});
    ASSERT_TRUE(sale);
    // Clears the stack down to the root so the return screen is the current page and back()
    // returns to the root.
    pages->offAllNamed(QStringLiteral("/"));
    settle();

    // The route receives only the sale's id; the header proves the screen resolved it to the
    // document numbered S-01.
    pages->toNamed(QStringLiteral("/sale-return"), {{QStringLiteral("saleId"), *sale}});
    settle();
    auto *screen = current<AddSaleReturnScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->headerTexts().first(), "Original Sale: S-01");
    pages->back();
    settle();

    // No purchase was ever written in this book, so id 4242 resolves to nothing and the route must
    // fall back to NotFoundScreen.
    pages->toNamed(QStringLiteral("/purchase-return"), {{QStringLiteral("purchaseId"), 4242}});
    settle();
    EXPECT_NE(current<NotFoundScreen>(), nullptr);
}
