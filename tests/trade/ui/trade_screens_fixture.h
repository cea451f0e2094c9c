#pragma once

#include "db/companions.h"
#include "support/navigator_fixture.h"
#include "trade/purchase_sales_controller.h"

#include <QLineEdit>
#include <QTest>

// The real navigator and route table with the start-up registrations over a fresh book, and helpers
// that seed the catalogue through the query layer and reload the trade controller.
class TradeScreensTest : public NavigatorTest
{
protected:
    PurchaseSalesController *shop() { return registry().find<PurchaseSalesController>(); }

    qint64 addProductRow(const QString &name, double stock, double minimum = 0.0,
                         double purchasePrice = 100.0, double sellingPrice = 120.0,
                         const QString &unit = QStringLiteral("pcs"))
    {
        const qint64 id =
            db().addProduct(ProductsCompanion{.name = name,
                                              .sellingPrice = sellingPrice,
                                              .purchasePrice = purchasePrice,
                                              .currentStock = stock,
                                              .minimumStock = minimum,
                                              .unit = unit,
                                              .createdAt = Timestamp::fromSecs(1700000000 + ++m_age)});
        shop()->loadProducts();
        return id;
    }

    // Opens `route` as the user would reach it and answers its page.
    template <class T> T *open(const QString &route, const QVariantMap &arguments = {})
    {
        pages->toNamed(route, arguments);
        settle();
        return current<T>();
    }

    static void type(QLineEdit *field, const QString &text)
    {
        // As typed: the field's edit signals fire (key clicks cannot carry Bengali letters).
        field->selectAll();
        field->del();
        field->insert(text);
    }

private:
    qint64 m_age = 0;
};
