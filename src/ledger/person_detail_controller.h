#pragma once

#include "core/controller.h"
#include "db/ledger_results.h"
#include "db/records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class AppDatabase;

// The entries of the one person that the person detail screen shows, its balance and the wallet
// filter of its history. The balance always covers every active entry, whatever the filter.
class PersonDetailController : public Controller
{
    Q_OBJECT

public:
    explicit PersonDetailController(PersonWithBalance person, QObject *parent = nullptr);

    void onInit() override;

    const PersonWithBalance &person() const { return m_person; }
    bool isLoading() const { return m_isLoading; }
    const QList<LedgerTransaction> &transactions() const { return m_transactions; }
    const QList<LedgerTransaction> &allTransactions() const { return m_allTransactions; }
    double currentBalance() const { return m_currentBalance; }
    std::optional<qint64> selectedWalletId() const { return m_selectedWalletId; }
    // The names of the wallets the entries name, whatever the wallets' status; read with the entries.
    const QHash<qint64, QString> &walletNames() const { return m_walletNames; }

    // Never throws: a failure becomes an error notice and the lists keep what they held.
    void loadTransactions();
    void calculateBalance();
    // nullopt clears the filter.
    void filterByWallet(std::optional<qint64> walletId);
    // Asks first; reverses the entry's wallet effect and moves it to the trash.
    void deleteTransaction(qint64 transactionId);

signals:
    void isLoadingChanged();
    void transactionsChanged();
    void allTransactionsChanged();
    void currentBalanceChanged();
    void selectedWalletIdChanged();

private:
    void applyWalletFilter();
    void setLoading(bool loading);

    PersonWithBalance m_person;
    AppDatabase &m_database;
    bool m_isLoading = false;
    QList<LedgerTransaction> m_transactions;
    QList<LedgerTransaction> m_allTransactions;
    QHash<qint64, QString> m_walletNames;
    double m_currentBalance = 0.0;
    std::optional<qint64> m_selectedWalletId;
};

// How a person's page is handed its controller: made for that person and held by the page.
using PersonDetailFor = std::function<PersonDetailController *(const PersonWithBalance &, QObject *holder)>;
