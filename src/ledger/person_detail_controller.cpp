/*
 * Loads one person's entries, keeps the names of the wallets they use, and derives from them the
 * wallet-filtered list and the balance. loadTransactions is the one refresh path: it runs at start
 * and again whenever the book reports changed ledger entries or wallets, and it rebuilds the
 * filtered list and balance after the full list. Deleting goes through LedgerWriter, checked once
 * before the confirmation dialog and again while writing.
 */
#include "ledger/person_detail_controller.h"

#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "db/app_database.h"
#include "ledger/ledger_writer.h"

#include <QColor>
#include <exception>

PersonDetailController::PersonDetailController(PersonWithBalance person, QObject *parent)
    : Controller(parent), m_person(std::move(person)), m_database(AppDatabase::instance())
{
}

void PersonDetailController::onInit()
{
    // Wallet changes reload as well, since the wallet names are read in the same pass as the
    // entries.
    connect(&m_database.changes(), &BookChanges::changed, this, [this](BookParts parts) {
        if (parts & (BookParts(BookPart::LedgerEntries) | BookPart::Wallets))
            loadTransactions();
    });
    loadTransactions();
}

void PersonDetailController::loadTransactions()
{
    setLoading(true);
    try {
        m_allTransactions = m_database.getLedgerTransactionsByPerson(m_person.person.id);
        m_walletNames.clear();
        // Each wallet id is looked up once per load; a wallet that cannot be found gets an empty
        // name.
        for (const LedgerTransaction &entry : std::as_const(m_allTransactions)) {
            if (!entry.walletId || m_walletNames.contains(*entry.walletId))
                continue;
            const auto wallet = m_database.getWalletById(*entry.walletId);
            m_walletNames.insert(*entry.walletId, wallet ? wallet->name : QString());
        }
        emit allTransactionsChanged();
        // The filter and the balance both read m_allTransactions, so they must run after it is
        // replaced.
        applyWalletFilter();
        calculateBalance();
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("লেনদেন লোড করতে সমস্যা হয়েছে: "), e);
    }
    // Placed after the catch, so a failed load still turns the loading flag off.
    setLoading(false);
}

void PersonDetailController::calculateBalance()
{
    double given = 0.0;
    double received = 0.0;
    for (const LedgerTransaction &entry : m_allTransactions) {
        if (LedgerWriter::addsToWallet(entry.type))
            received += entry.amount;
        else
            given += entry.amount;
    }
    // Given minus received over every entry, ignoring the wallet filter: 500 given and 200
    // received give 300.
    m_currentBalance = given - received;
    emit currentBalanceChanged();
}

void PersonDetailController::filterByWallet(std::optional<qint64> walletId)
{
    // The signal fires only on a real change, but the list is filtered again either way.
    if (m_selectedWalletId != walletId) {
        m_selectedWalletId = walletId;
        emit selectedWalletIdChanged();
    }
    applyWalletFilter();
}

void PersonDetailController::applyWalletFilter()
{
    if (!m_selectedWalletId) {
        m_transactions = m_allTransactions;
    } else {
        m_transactions.clear();
        for (const LedgerTransaction &entry : m_allTransactions) {
            // Comparing optionals means an entry without a wallet never matches a chosen wallet.
            if (entry.walletId == m_selectedWalletId)
                m_transactions.append(entry);
        }
    }
    emit transactionsChanged();
}

void PersonDetailController::deleteTransaction(qint64 transactionId)
{
    // A refusal that needs no question is told before the question is asked.
    try {
        // The same check deleteEntry makes, run here only so that a refusal shows without asking.
        LedgerWriter::editableEntry(transactionId);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    const auto answer = DialogHelper::showConfirmDialog(
        this, QStringLiteral("Confirm"),
        QStringLiteral(
            "Are you sure you want to delete this transaction?\n(You can restore it from Trash later)"),
        QStringLiteral("Yes"), QStringLiteral("No"), AppColors::appRed, QStringLiteral("delete"),
        AppColors::appRed);
    // Anything but an explicit yes leaves the entry as it is.
    if (answer != true)
        return;
    try {
        // Checked again inside its own transaction, since the entry may have changed while the
        // dialog was open.
        LedgerWriter::deleteEntry(transactionId);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    AppSnackBar::success(QStringLiteral("Transaction moved to Trash"));
}

void PersonDetailController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}
