#pragma once

// The bulk reads of the shop's figures: every line of every document at once, one statement per
// table over hundreds of thousands of rows, and the few facts of purchases and products the costs
// are made of.

#include <QHash>
#include <QtGlobal>
#include <functional>
#include <vector>

class AppDatabase;

// What the figures take from one line of a sale, purchase or return.
struct LineFigures
{
    qint64 productId = 0;
    double quantity = 0.0;
    double unitPrice = 0.0;
};

// A line with what orders it: its document, then creation time and id, as the query layer lists a
// document's lines.
struct DocumentLine
{
    qint64 document = 0;
    qint64 createdAt = 0;
    qint64 id = 0;
    LineFigures line;
};

namespace TradeLines {

// Every line of the table, whatever the status of its document, ordered by document, then creation
// time and id.
std::vector<DocumentLine> sales(AppDatabase &db);
// The lines sales() answers, handed to `take` as they are read, where the table holds them in that
// order already (as a book the app wrote mostly does): a large shop's lines are then kept without a
// second, wider copy of them all beside. `expect` first gets a close bound of their count. False,
// having handed over the lines before the first one out of order, where the table holds them in
// another order.
bool salesInOrder(AppDatabase &db, const std::function<void(std::size_t)> &expect,
                  const std::function<void(const DocumentLine &)> &take);
std::vector<DocumentLine> purchases(AppDatabase &db);
std::vector<DocumentLine> returns(AppDatabase &db);

// The discount of each active purchase, by purchase id.
QHash<qint64, double> activePurchaseDiscounts(AppDatabase &db);
// The purchase price of every product, whatever its status, by product id.
QHash<qint64, double> purchasePrices(AppDatabase &db);

// One purchase line of a product with what its share of the purchase's discount is made of.
struct CostLine
{
    double quantity = 0.0;
    double unitPrice = 0.0;
    // Whether the line's purchase exists and is active; the rest is read for such a line only.
    bool active = false;
    double discount = 0.0;
    // The purchase's lines' quantity × unit price, added in the order of its lines (creation time,
    // then id).
    double subtotal = 0.0;
};
// Every purchase line of the product, newest first (creation time, then id), whatever the status of
// its purchase: two statements, where reading each line's purchase and its lines takes two a line.
std::vector<CostLine> costLines(AppDatabase &db, qint64 productId);

} // namespace TradeLines
