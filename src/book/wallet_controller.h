#pragma once

#include "core/controller.h"
#include "db/records.h"

#include <QList>
#include <QString>
#include <optional>

class AppDatabase;

// The active wallets that every book shows and chooses from, and the wallet operations of the
// wallet screen: add, edit, default mark, delete, reorder and transfer.
class WalletController : public Controller
{
    Q_OBJECT

public:
    explicit WalletController(QObject *parent = nullptr);

    void onInit() override;

    const QList<Wallet> &wallets() const { return m_wallets; }
    bool isLoading() const { return m_isLoading; }

    // Replaces the list; the income and expense book refills it through its own load.
    void setWallets(QList<Wallet> wallets);

    void loadWallets();
    // The active default wallet as stored now (the entry forms preselect it).
    std::optional<Wallet> defaultWallet();
    // Each answers whether it wrote; refusals and failures are reported as notices. The list
    // follows through the change hub.
    bool addWallet(const QString &name, double balance);
    bool updateWallet(qint64 id, bool isDefault, const QString &name, double balance);
    bool setDefaultWallet(qint64 id);
    bool deleteWallet(qint64 id);
    // newIndex counts positions before the dragged wallet is taken out, as a reorderable list
    // reports it.
    void reorderWallets(int oldIndex, int newIndex);
    bool transferFunds(qint64 fromWalletId, qint64 toWalletId, double amount);

signals:
    void walletsChanged();
    void isLoadingChanged();
    // The controller's own listeners: emitted with every new list.
    void changed();

private:
    void setLoading(bool loading);

    AppDatabase &m_database;
    QList<Wallet> m_wallets;
    bool m_isLoading = false;
};
