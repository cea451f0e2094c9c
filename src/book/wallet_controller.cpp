/*
 * Keeps the cached list of wallets and turns each wallet operation into a BookWriter call, a
 * notice and a yes-or-no answer. The list is read from the database and read again whenever the
 * change hub reports the Wallets part. Adding, editing, default marking, deleting and transferring
 * leave m_wallets alone and wait for that reload. Reordering moves the cached list at once and
 * writes afterwards. onInit must run before the list follows the hub.
 */
#include "book/wallet_controller.h"

#include "book/book_writer.h"
#include "core/app_snack_bar.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "db/app_database.h"

#include <exception>

namespace {

// A refusal carries the text the user sees; anything else is a failure of the operation.
void reportFailure(const char *operation, const std::exception &e)
{
    // Only a BookError's text is shown unchanged; any other error with what() "disk full" from
    // "add wallet" is shown as "Failed to add wallet: disk full".
    if (dynamic_cast<const BookError *>(&e))
        AppSnackBar::error(QString::fromUtf8(e.what()));
    else
        AppSnackBar::failedTo(operation, e);
}

} // namespace

WalletController::WalletController(QObject *parent) : Controller(parent), m_database(AppDatabase::instance())
{
}

void WalletController::onInit()
{
    // With this as the context object, the connection ends when the controller is destroyed;
    // changes to other parts of the book do not reload the wallets.
    connect(&m_database.changes(), &BookChanges::changed, this, [this](BookParts parts) {
        if (parts.testFlag(BookPart::Wallets))
            loadWallets();
    });
    // Connecting first and loading afterwards means a change committed after this load is still
    // caught by the connection.
    loadWallets();
}

void WalletController::setWallets(QList<Wallet> wallets)
{
    m_wallets = std::move(wallets);
    // Both signals fire on every replacement, even when the new list equals the old one.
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
    // The catch swallows the error, so the flag always returns to false; after a failed query the
    // previous list stays in place.
    setLoading(true);
    try {
        setWallets(m_database.getAllWallets());
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("load wallets", e);
    }
    setLoading(false);
}

std::optional<Wallet> WalletController::defaultWallet()
{
    // Asks the database each time rather than the cached list, so the answer is the stored state
    // even before a reload arrives.
    return m_database.getDefaultWallet();
}

bool WalletController::addWallet(const QString &name, double balance)
{
    // The cached list decides both the default flag and the position: with three wallets cached,
    // the new one gets position 3 and is not the default.
    try {
        // The first wallet becomes the default.
        BookWriter::addWallet(name, balance, m_wallets.isEmpty(), qint64(m_wallets.size()));
    } catch (const std::exception &e) {
        reportFailure("add wallet", e);
        // Returning false keeps the caller's form open with what was typed.
        return false;
    }
    AppSnackBar::success(QStringLiteral("Wallet added successfully"));
    return true;
}

bool WalletController::updateWallet(qint64 id, bool isDefault, const QString &name, double balance)
{
    try {
        if (!BookWriter::updateWallet(id, isDefault, name, balance)) {
            // Deleted while its form was open: the form stays, and says why.
            AppSnackBar::error(QStringLiteral("Wallet not found"));
            return false;
        }
    } catch (const std::exception &e) {
        reportFailure("update wallet", e);
        return false;
    }
    AppSnackBar::success(QStringLiteral("Wallet updated successfully"));
    return true;
}

bool WalletController::setDefaultWallet(qint64 id)
{
    try {
        // A false answer here ends quietly, with no notice, unlike updateWallet.
        if (!BookWriter::setDefaultWallet(id))
            return false;
    } catch (const std::exception &e) {
        reportFailure("set default wallet", e);
        return false;
    }
    AppSnackBar::success(QStringLiteral("Default wallet updated"));
    return true;
}

bool WalletController::deleteWallet(qint64 id)
{
    // Missing is only a starting value; the catch returns before it could be read.
    BookWriter::Outcome outcome = BookWriter::Outcome::Missing;
    try {
        outcome = BookWriter::deleteWallet(id);
    } catch (const std::exception &e) {
        reportFailure("delete wallet", e);
        return false;
    }
    if (outcome == BookWriter::Outcome::NotActive) {
        // Already in the trash ("deletes check status"): nothing changes; the list may just be stale.
        loadWallets();
        return false;
    }
    // Any outcome other than Written, such as Missing, ends with no notice.
    if (outcome != BookWriter::Outcome::Written)
        return false;
    AppSnackBar::success(QStringLiteral("Wallet deleted successfully"));
    return true;
}

void WalletController::reorderWallets(int oldIndex, int newIndex)
{
    // Moving down from 1 to a drop at 4 in five wallets becomes move(1, 3), because removing the
    // dragged wallet first shifts the later ones up; moving up, 3 to 1 stays as given.
    if (oldIndex < newIndex)
        --newIndex;
    // Out-of-range indexes change nothing and give no notice.
    if (oldIndex < 0 || oldIndex >= m_wallets.size() || newIndex < 0 || newIndex >= m_wallets.size())
        return;
    m_wallets.move(oldIndex, newIndex);
    // The view shows the new order before the write; changed is not emitted here.
    emit walletsChanged();
    try {
        // The committed order comes back through the change hub, which notifies the listeners.
        BookWriter::reorderWallets(m_wallets);
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("reorder wallets", e);
        // Reloading from the database undoes the local move.
        loadWallets();
    }
}

bool WalletController::transferFunds(qint64 fromWalletId, qint64 toWalletId, double amount)
{
    // Each refusal gives its own notice and returns before any write, in this order: the same
    // wallet twice, then the amount's sign, then its size.
    if (fromWalletId == toWalletId) {
        AppSnackBar::error(QStringLiteral("From এবং To একই wallet হতে পারবে না"));
        return false;
    }
    if (!InputLimits::showsAsPositive(amount)) {
        AppSnackBar::error(QStringLiteral("সঠিক amount দিন"));
        return false;
    }
    if (!InputLimits::acceptsNumber(amount)) {
        AppSnackBar::error(InputLimits::numberTooLargeText(QStringLiteral("Amount")));
        return false;
    }
    BookWriter::TransferOutcome outcome = BookWriter::TransferOutcome::Done;
    try {
        outcome = BookWriter::transfer(fromWalletId, toWalletId, amount);
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("transfer", e);
        return false;
    }
    // Both missing-wallet outcomes share one notice; a short balance is a refusal, and only Done
    // reaches the success notice.
    switch (outcome) {
    case BookWriter::TransferOutcome::NoSource:
    case BookWriter::TransferOutcome::NoDestination:
        AppSnackBar::error(QStringLiteral("Wallet not found"));
        return false;
    case BookWriter::TransferOutcome::Short:
        AppSnackBar::error(QStringLiteral("পর্যাপ্ত balance নেই"));
        return false;
    case BookWriter::TransferOutcome::Done:
        break;
    }
    AppSnackBar::success(QStringLiteral("Transfer সফল হয়েছে"));
    return true;
}
