#pragma once

#include "db/companions.h"
#include "ledger/ledger_writer.h"
#include "support/database_fixture.h"

#include <QString>
#include <initializer_list>
#include <optional>

// Recording ports, an empty controller registry and a fresh database in a temporary documents
// folder, with small helpers that seed the ledger through the query layer.
class LedgerTest : public FreshBookTest
{
protected:
    void answerConfirms(std::initializer_list<std::optional<bool>> answers)
    {
        for (const auto &answer : answers)
            dialogs.confirmAnswers.enqueue(answer);
    }

    qint64 addPerson(const QString &name, std::optional<QString> phone = std::nullopt,
                     std::optional<QString> address = std::nullopt, qint64 createdSecs = 1700000000)
    {
        PersonsCompanion row;
        row.name = name;
        row.phoneNumber = phone;
        row.address = address;
        row.createdAt = Timestamp::fromSecs(createdSecs);
        return db().addPerson(row);
    }

    qint64 addEntry(qint64 personId, double amount, const QString &type,
                    std::optional<qint64> walletId = std::nullopt, qint64 dateSecs = 1700000000,
                    const QString &status = QStringLiteral("active"))
    {
        LedgerTransactionsCompanion row;
        row.personId = personId;
        row.amount = amount;
        row.type = type;
        row.description = std::optional<QString>();
        row.date = Timestamp::fromSecs(dateSecs);
        row.createdAt = Timestamp::fromSecs(dateSecs);
        row.status = status;
        row.walletId = walletId;
        return db().addLedgerTransaction(row);
    }

    // The due entry a sale or purchase of `dateSecs` writes for its due: "Sale Due: S-07", "given", or
    // "Purchase Due: P-03", "received"; the document's links must name it and its figures match.
    qint64 addDueEntry(qint64 personId, double amount, const QString &type, const QString &description,
                       qint64 dateSecs = 1710000000)
    {
        LedgerTransactionsCompanion row;
        row.personId = personId;
        row.amount = amount;
        row.type = type;
        row.description = std::optional<QString>(description);
        row.date = Timestamp::fromSecs(dateSecs);
        row.createdAt = Timestamp::fromSecs(dateSecs);
        return db().addLedgerTransaction(row);
    }

    // The sale S-07 (or the purchase P-03) of 1710000000 that owns the due entry `dueId`: its total
    // and due are `amount`, as the entry's, its status `status`.
    qint64 addDueSale(qint64 dueId, double amount, const QString &status = QStringLiteral("active"))
    {
        SalesCompanion sale;
        sale.invoiceNumber = QStringLiteral("S-07");
        sale.saleDate = Timestamp::fromSecs(1710000000);
        sale.totalAmount = amount;
        sale.dueAmount = amount;
        sale.paymentMethod = QStringLiteral("Cash");
        sale.createdAt = Timestamp::fromSecs(1710000000);
        sale.status = status;
        sale.linkedLedgerTransactionId = std::optional<qint64>(dueId);
        return db().addSale(sale);
    }
    qint64 addDuePurchase(qint64 dueId, double amount)
    {
        PurchasesCompanion purchase;
        purchase.invoiceNumber = QStringLiteral("P-03");
        purchase.purchaseDate = Timestamp::fromSecs(1710000000);
        purchase.totalAmount = amount;
        purchase.dueAmount = amount;
        purchase.paymentMethod = QStringLiteral("Cash");
        purchase.createdAt = Timestamp::fromSecs(1710000000);
        purchase.linkedLedgerTransactionId = std::optional<qint64>(dueId);
        return db().addPurchase(purchase);
    }

    qint64 addWallet(const QString &name, double balance, bool isDefault = false)
    {
        WalletsCompanion row;
        row.name = name;
        row.balance = balance;
        row.isDefault = isDefault;
        row.order = 0;
        row.createdAt = Timestamp::fromSecs(1700000000);
        return db().addWallet(row);
    }

    double balanceOf(qint64 walletId) { return db().getWalletById(walletId)->balance; }

    // A form's input for `personId`: a fixed note and date.
    static LedgerEntryInput entryInput(qint64 personId, double amount, const QString &type,
                                       std::optional<qint64> wallet)
    {
        LedgerEntryInput in;
        in.personId = personId;
        in.amount = amount;
        in.type = type;
        in.description = QStringLiteral("note");
        in.date = Timestamp::fromSecs(1710000000);
        in.walletId = wallet;
        return in;
    }
};
