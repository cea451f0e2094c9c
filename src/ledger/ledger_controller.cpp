#include "ledger/ledger_controller.h"

#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "core/guarded_call.h"
#include "db/app_database.h"
#include "db/read_apart.h"
#include "ledger/ledger_writer.h"

#include <QColor>
#include <QSet>
#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QString kPersonsTable = QStringLiteral("persons");
const QString kEntriesTable = QStringLiteral("ledger_transactions");

} // namespace

LedgerController::LedgerController(QObject *parent, FirstRead firstRead)
    : Controller(parent), m_database(AppDatabase::instance()), m_firstRead(firstRead)
{
}

void LedgerController::onInit()
{
    // Parties reach the ledger through their mirror persons, which are persons writes themselves.
    connect(&m_database.changes(), &BookChanges::changed, this,
            [this](BookParts parts, const ChangedRows &rows) {
                // A read under way on a worker answers the ledger as it is after this change (it
                // reads again when a commit was announced meanwhile).
                if (!(parts & (BookParts(BookPart::Persons) | BookPart::LedgerEntries)) || m_readingApart)
                    return;
                // A posting names the one or two persons whose totals moved: only those are read again.
                if (!rows.known(kPersonsTable) || !rows.known(kEntriesTable) || !patchPersons(rows))
                    loadAllPersons();
            });
    if (m_firstRead == FirstRead::Apart) {
        QCoro::Task<> reading = reloadAllPersons();
    } else {
        loadAllPersons();
    }
}

void LedgerController::loadAllPersons()
{
    setLoading(true);
    try {
        takeAllPersons(m_database.getAllPersonsWithBalance());
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("ডেটা লোড করতে সমস্যা হয়েছে: "), e);
    }
    setLoading(false);
}

QCoro::Task<> LedgerController::reloadAllPersons()
{
    // Changes committed while the read is out are in what it answers (it reads again when a commit
    // was announced meanwhile): nothing is patched until then.
    m_readingApart = true;
    QCoro::Task<> reading = GuardedCall::run(
        this, &LedgerController::setLoading,
        [this] {
            return readApart(m_database, [](AppDatabase &book) { return book.getAllPersonsWithBalance(); });
        },
        [this](QList<PersonWithBalance> persons) {
            m_readingApart = false;
            takeAllPersons(std::move(persons));
        },
        // The load reads again, on this thread, and tells what failed.
        [this](const std::exception &) {
            m_readingApart = false;
            loadAllPersons();
        });
    co_await reading;
}

void LedgerController::takeAllPersons(QList<PersonWithBalance> persons)
{
    m_allPersons = std::move(persons);
    emit allPersonsChanged();
    applyFilter();
    showSummary();
}

void LedgerController::showSummary()
{
    // Added up from the persons held rather than read again: the same sums, without a walk of the
    // whole ledger on every posting.
    m_summary = LedgerSummary::of(m_allPersons);
    emit summaryChanged();
}

namespace {

// The order of the full list: newest created first, and among persons created at one time the higher
// id first, as the creation index hands them out.
bool listedBefore(const PersonWithBalance &a, const PersonWithBalance &b)
{
    return std::pair(a.person.createdAt.secs(), a.person.id) >
           std::pair(b.person.createdAt.secs(), b.person.id);
}

} // namespace

bool LedgerController::patchPersons(const ChangedRows &rows)
{
    std::vector<std::pair<qint64, std::optional<PersonWithBalance>>> read;
    try {
        QSet<qint64> persons = rows.rowsOf(kPersonsTable);
        for (const qint64 id : rows.rowsOf(kEntriesTable)) {
            const std::optional<LedgerTransaction> entry = m_database.getLedgerTransactionById(id);
            // A removed entry's person is named beside it: its removal names it, and so does the
            // removal of the person that took the entry with it.
            if (entry)
                persons.insert(entry->personId);
        }
        for (const qint64 id : std::as_const(persons))
            read.emplace_back(id, m_database.getPersonWithBalance(id));
    } catch (const std::exception &) {
        return false; // the full load reports it
    }
    setLoading(true);
    // The list shown follows the same way as the whole list, each person kept where the chip and the
    // search keep it: filtering every person again copied all of them after each posting.
    const QString lowered = m_searchQuery.toLower();
    for (auto &[id, row] : read) {
        const auto sameId = [id](const PersonWithBalance &p) { return p.person.id == id; };
        m_allPersons.removeIf(sameId);
        m_persons.removeIf(sameId);
        if (!row || row->person.status != QLatin1String("active"))
            continue;
        if (shows(*row, lowered))
            m_persons.insert(std::lower_bound(m_persons.cbegin(), m_persons.cend(), *row, listedBefore) -
                                 m_persons.cbegin(),
                             *row);
        m_allPersons.insert(std::lower_bound(m_allPersons.cbegin(), m_allPersons.cend(), *row, listedBefore) -
                                m_allPersons.cbegin(),
                            std::move(*row));
    }
    emit allPersonsChanged();
    emit personsChanged();
    showSummary();
    setLoading(false);
    return true;
}

void LedgerController::searchPersons(const QString &query)
{
    m_searchQuery = query;
    applyFilter();
}

void LedgerController::clearSearch()
{
    m_searchQuery.clear();
    applyFilter();
}

void LedgerController::toggleFilter(const QString &filter)
{
    if (m_selectedFilter != filter) {
        m_selectedFilter = filter;
        emit selectedFilterChanged();
    }
    applyFilter();
}

namespace {

// The search matches the name and the address in any case, the phone number as typed; it is not
// trimmed, so a query of spaces is not empty.
bool matchesSearch(const Person &p, const QString &query, const QString &lowered)
{
    return p.name.toLower().contains(lowered) || (p.phoneNumber && p.phoneNumber->contains(query)) ||
           (p.address && p.address->toLower().contains(lowered));
}

} // namespace

void LedgerController::applyFilter()
{
    // The chip and the search field both stay on screen, so the list is what both of them say, after
    // a change of the ledger as much as after a change of either.
    const QString lowered = m_searchQuery.toLower();
    QList<PersonWithBalance> kept;
    for (const PersonWithBalance &entry : m_allPersons)
        if (shows(entry, lowered))
            kept.append(entry);
    setPersons(std::move(kept));
}

bool LedgerController::shows(const PersonWithBalance &entry, const QString &loweredQuery) const
{
    const double balance = entry.balance();
    const bool chip = m_selectedFilter == QLatin1String("due")    ? balance > 0
                      : m_selectedFilter == QLatin1String("loan") ? balance < 0
                                                                  : true;
    return chip && (m_searchQuery.isEmpty() || matchesSearch(entry.person, m_searchQuery, loweredQuery));
}

void LedgerController::deletePerson(qint64 personId)
{
    const auto answer = DialogHelper::showConfirmDialog(
        this, QStringLiteral("Confirm"),
        QStringLiteral("Are you sure you want to delete this person?\n(You can restore from Trash later)"),
        QStringLiteral("Yes"), QStringLiteral("No"), AppColors::appRed, QStringLiteral("delete"),
        AppColors::appRed);
    if (answer != true)
        return;
    try {
        LedgerWriter::deletePerson(personId);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    AppSnackBar::success(QStringLiteral("Moved to Trash"));
}

std::optional<qint64> LedgerController::saveEntry(std::optional<qint64> existingId,
                                                  const LedgerEntryInput &input,
                                                  std::optional<qint64> *written)
{
    try {
        if (existingId) {
            LedgerWriter::updateEntry(*existingId, input);
            AppSnackBar::success(QStringLiteral("Transaction updated"));
            return existingId;
        }
        const qint64 id = LedgerWriter::addEntry(input).id;
        if (written)
            *written = id;
        AppSnackBar::success(QStringLiteral("Transaction added"));
        return id;
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Something went wrong: "), e);
        return std::nullopt;
    }
}

std::optional<qint64> LedgerController::savePerson(std::optional<qint64> existingId, const PersonInput &input,
                                                   std::optional<qint64> *written)
{
    try {
        if (existingId) {
            LedgerWriter::updatePerson(*existingId, input);
            AppSnackBar::success(QStringLiteral("Information updated successfully"));
            return existingId;
        }
        const qint64 id = LedgerWriter::addPerson(input);
        if (written)
            *written = id;
        AppSnackBar::success(QStringLiteral("New person added successfully"));
        return id;
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Error occurred: "), e);
        return std::nullopt;
    }
}

std::optional<qint64> LedgerController::defaultWalletId()
{
    try {
        if (const auto wallet = AppDatabase::instance().getDefaultWallet())
            return wallet->id;
    } catch (const std::exception &) {
        // Without a readable default the entry simply starts without a wallet.
    }
    return std::nullopt;
}

void LedgerController::setPersons(QList<PersonWithBalance> persons)
{
    m_persons = std::move(persons);
    emit personsChanged();
}

void LedgerController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}
