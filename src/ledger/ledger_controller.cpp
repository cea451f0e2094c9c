#include "ledger/ledger_controller.h"

#include "core/app_snack_bar.h"
#include "core/dialog_helper.h"
#include "db/app_database.h"
#include "ledger/ledger_writer.h"

#include <QColor>
#include <exception>

LedgerController::LedgerController(QObject *parent) : Controller(parent), m_database(AppDatabase::instance())
{
}

void LedgerController::onInit()
{
    loadAllPersons();
}

void LedgerController::loadAllPersons()
{
    setLoading(true);
    try {
        QList<PersonWithBalance> loaded = m_database.getAllPersonsWithBalance();
        m_allPersons = loaded;
        emit allPersonsChanged();
        setPersons(std::move(loaded));
        m_summary = m_database.getLedgerSummary();
        emit summaryChanged();
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("ডেটা লোড করতে সমস্যা হয়েছে: "), e);
    }
    setLoading(false);
}

void LedgerController::searchPersons(const QString &query)
{
    if (query.isEmpty()) {
        setPersons(m_allPersons);
        return;
    }
    const QString lowered = query.toLower();
    QList<PersonWithBalance> found;
    for (const PersonWithBalance &entry : m_allPersons) {
        const Person &p = entry.person;
        if (p.name.toLower().contains(lowered) || (p.phoneNumber && p.phoneNumber->contains(query)) ||
            (p.address && p.address->toLower().contains(lowered)))
            found.append(entry);
    }
    setPersons(std::move(found));
}

void LedgerController::clearSearch()
{
    setPersons(m_allPersons);
}

void LedgerController::toggleFilter(const QString &filter)
{
    if (m_selectedFilter != filter) {
        m_selectedFilter = filter;
        emit selectedFilterChanged();
    }
    applyFilter();
}

void LedgerController::applyFilter()
{
    QList<PersonWithBalance> kept;
    for (const PersonWithBalance &entry : m_allPersons) {
        const double balance = entry.balance();
        if (m_selectedFilter == QLatin1String("due")    ? balance > 0
            : m_selectedFilter == QLatin1String("loan") ? balance < 0
                                                        : true)
            kept.append(entry);
    }
    setPersons(std::move(kept));
}

void LedgerController::deletePerson(qint64 personId)
{
    const auto answer = DialogHelper::showConfirmDialog(
        QStringLiteral("Confirm"),
        QStringLiteral("Are you sure you want to delete this person?\n(You can restore from Trash later)"),
        QStringLiteral("Yes"), QStringLiteral("No"), QColor(Qt::red), QStringLiteral("delete"),
        QColor(Qt::red));
    if (answer != true)
        return;
    try {
        LedgerWriter::deletePerson(personId);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    loadAllPersons();
    AppSnackBar::success(QStringLiteral("Moved to Trash"));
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
