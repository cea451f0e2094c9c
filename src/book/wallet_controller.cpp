#include "book/wallet_controller.h"

#include "core/app_snack_bar.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/companions.h"

#include <cmath>
#include <exception>

namespace {

QString failure(const char *operation, const std::exception &e)
{
    return QStringLiteral("Failed to %1: %2").arg(QLatin1String(operation), QString::fromUtf8(e.what()));
}

} // namespace

WalletController::WalletController(QObject *parent) : Controller(parent), m_database(AppDatabase::instance())
{
}

void WalletController::onInit()
{
    loadWallets();
}

void WalletController::setWallets(QList<Wallet> wallets)
{
    m_wallets = std::move(wallets);
    emit walletsChanged();
    emit changed();
}

void WalletController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void WalletController::loadWallets()
{
    setLoading(true);
    try {
        setWallets(m_database.getAllWallets());
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("load wallets", e));
    }
    setLoading(false);
}

bool WalletController::addWallet(const QString &name, double balance)
{
    try {
        if (m_database.walletNameExists(name)) {
            AppSnackBar::error(QStringLiteral("Wallet name already exists"));
            return false;
        }
        // Marking the first wallet default clears the mark elsewhere first: both writes or neither.
        WalletsCompanion row;
        row.name = name;
        row.balance = balance;
        row.isDefault = m_wallets.isEmpty();
        row.order = qint64(m_wallets.size());
        row.createdAt = Timestamp::fromDateTime(Ports::clock().now());
        m_database.transaction([&] { m_database.addWallet(row); });
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("add wallet", e));
        return false;
    }
    loadWallets();
    AppSnackBar::success(QStringLiteral("Wallet added successfully"));
    return true;
}

bool WalletController::updateWallet(qint64 id, bool isDefault, const QString &name, double balance)
{
    try {
        const bool written = m_database.transaction([&] {
            const auto stored = m_database.getWalletById(id);
            if (!stored)
                return false;
            if (m_database.walletNameExists(name, id)) {
                AppSnackBar::error(QStringLiteral("Wallet name already exists"));
                return false;
            }
            m_database.updateWallet(
                Wallet{id, name, balance, isDefault, stored->order, stored->createdAt, stored->status});
            return true;
        });
        if (!written)
            return false;
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("update wallet", e));
        return false;
    }
    loadWallets();
    AppSnackBar::success(QStringLiteral("Wallet updated successfully"));
    return true;
}

bool WalletController::setDefaultWallet(qint64 id)
{
    try {
        const bool written = m_database.transaction([&] {
            const auto stored = m_database.getWalletById(id);
            if (!stored)
                return false;
            Wallet marked = *stored;
            marked.isDefault = true;
            m_database.updateWallet(marked);
            return true;
        });
        if (!written)
            return false;
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("set default wallet", e));
        return false;
    }
    loadWallets();
    AppSnackBar::success(QStringLiteral("Default wallet updated"));
    return true;
}

bool WalletController::deleteWallet(qint64 id)
{
    try {
        const bool written = m_database.transaction([&] {
            const auto stored = m_database.getWalletById(id);
            if (!stored)
                return false;
            if (stored->isDefault && m_wallets.size() > 1) {
                const auto next = std::find_if(m_wallets.cbegin(), m_wallets.cend(),
                                               [id](const Wallet &w) { return w.id != id; });
                // The listed copy may carry an old balance: the flag goes onto the stored row.
                if (next != m_wallets.cend()) {
                    if (auto promoted = m_database.getWalletById(next->id)) {
                        promoted->isDefault = true;
                        m_database.updateWallet(*promoted);
                    }
                }
            }
            m_database.softDeleteWallet(id);
            return true;
        });
        if (!written)
            return false;
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("delete wallet", e));
        return false;
    }
    loadWallets();
    AppSnackBar::success(QStringLiteral("Wallet deleted successfully"));
    return true;
}

void WalletController::reorderWallets(int oldIndex, int newIndex)
{
    if (oldIndex < newIndex)
        --newIndex;
    if (oldIndex < 0 || oldIndex >= m_wallets.size() || newIndex < 0 || newIndex >= m_wallets.size())
        return;
    m_wallets.move(oldIndex, newIndex);
    emit walletsChanged();
    try {
        m_database.updateWalletsOrder(m_wallets);
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("reorder wallets", e));
        loadWallets();
        return;
    }
    emit changed();
}

bool WalletController::transferFunds(qint64 fromWalletId, qint64 toWalletId, double amount)
{
    if (fromWalletId == toWalletId) {
        AppSnackBar::error(QStringLiteral("From এবং To একই wallet হতে পারবে না"));
        return false;
    }
    if (!std::isfinite(amount) || amount <= 0) {
        AppSnackBar::error(QStringLiteral("সঠিক amount দিন"));
        return false;
    }
    if (!InputLimits::acceptsNumber(amount)) {
        AppSnackBar::error(InputLimits::numberTooLargeText(QStringLiteral("Amount")));
        return false;
    }
    enum class Outcome
    {
        NoSource,
        NoDestination,
        Short,
        Done
    };
    Outcome outcome = Outcome::Done;
    try {
        // The balance test and both balance writes see one state of the file.
        outcome = m_database.transaction([&] {
            const auto source = m_database.getWalletById(fromWalletId);
            if (!source || source->status != QLatin1String("active"))
                return Outcome::NoSource;
            const auto destination = m_database.getWalletById(toWalletId);
            if (!destination || destination->status != QLatin1String("active"))
                return Outcome::NoDestination;
            if (amount > source->balance)
                return Outcome::Short;
            m_database.updateWalletBalance(fromWalletId, false, amount);
            m_database.updateWalletBalance(toWalletId, true, amount);
            return Outcome::Done;
        });
    } catch (const std::exception &e) {
        AppSnackBar::error(failure("transfer", e));
        return false;
    }
    switch (outcome) {
    case Outcome::NoSource:
        return false;
    case Outcome::NoDestination:
        AppSnackBar::error(QStringLiteral("Wallet not found"));
        return false;
    case Outcome::Short:
        AppSnackBar::error(QStringLiteral("পর্যাপ্ত balance নেই"));
        return false;
    case Outcome::Done:
        break;
    }
    loadWallets();
    AppSnackBar::success(QStringLiteral("Transfer সফল হয়েছে"));
    return true;
}
