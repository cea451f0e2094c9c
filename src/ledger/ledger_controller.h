#pragma once

#include "core/controller.h"
#include "db/book_changes.h"
#include "db/ledger_results.h"
#include "ledger/ledger_writer.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class AppDatabase;

// State of the ledger home tab: every active person with its totals, the summary, and the search
// and due/loan filter that decide which persons the tab lists. Search and filter work in memory
// over allPersons(): persons() holds the persons that both the chosen filter and the search keep,
// after every change of either and of the ledger.
class LedgerController : public Controller
{
    Q_OBJECT

public:
    // How the persons are read as the controller starts: at once, or (the ledger tab's, as the
    // whole ledger's totals take longer than the window may stand still) on a worker while the tab
    // shows it loading.
    enum class FirstRead
    {
        AtOnce,
        Apart,
    };
    explicit LedgerController(QObject *parent = nullptr, FirstRead firstRead = FirstRead::AtOnce);

    void onInit() override;

    const QList<PersonWithBalance> &persons() const { return m_persons; }
    const LedgerSummary &summary() const { return m_summary; }
    bool isLoading() const { return m_isLoading; }
    const QString &selectedFilter() const { return m_selectedFilter; }
    const QList<PersonWithBalance> &allPersons() const { return m_allPersons; }

    // Never throws: a failure becomes an error notice and the previous values stay.
    void loadAllPersons();
    // loadAllPersons with the persons and the summary read on a worker thread while the event loop
    // turns: the same lists, summary and signals. A read that fails there is done again here, where
    // its failure is told as loadAllPersons tells it.
    QCoro::Task<> reloadAllPersons();
    void searchPersons(const QString &query);
    void clearSearch();
    const QString &searchQuery() const { return m_searchQuery; }
    // "all", "due" or "loan"; any other value lists everyone.
    void toggleFilter(const QString &filter);
    // Asks first; moves the person (not its entries) to the trash.
    void deletePerson(qint64 personId);

    // The saves of the entry and person forms, which need no loaded state: each adds (no id given)
    // or changes the row, reports the outcome as a notice and answers the row's id, or nothing when
    // the save failed. Every list follows through the change hub. `written`, when given, receives the
    // id as soon as the row is committed, even when a later step (the notice) fails: a form pressed
    // again then changes that row instead of adding a second one.
    static std::optional<qint64> saveEntry(std::optional<qint64> existingId, const LedgerEntryInput &input,
                                           std::optional<qint64> *written = nullptr);
    static std::optional<qint64> savePerson(std::optional<qint64> existingId, const PersonInput &input,
                                            std::optional<qint64> *written = nullptr);
    // The wallet a new entry starts with: the active default wallet, or none when there is none or
    // it cannot be read.
    static std::optional<qint64> defaultWalletId();

signals:
    void personsChanged();
    void summaryChanged();
    void isLoadingChanged();
    void selectedFilterChanged();
    void allPersonsChanged();

private:
    // After a change that named its rows: the persons of the named persons and entries are read again
    // with their totals and put where a full load would list them, with the summary read again; the
    // signals follow as after loadAllPersons. False, with nothing changed, when the rows cannot say
    // which persons moved (an entry removed for good) or a read failed.
    bool patchPersons(const ChangedRows &rows);
    void showSummary();
    // persons() from allPersons() by the filter and the search.
    void applyFilter();
    // Whether the chip and the search keep `entry` (`loweredQuery`: the search in lower case).
    bool shows(const PersonWithBalance &entry, const QString &loweredQuery) const;
    // Every active person as read, in the full list and in the listed one.
    void takeAllPersons(QList<PersonWithBalance> persons);
    void setPersons(QList<PersonWithBalance> persons);
    void setLoading(bool loading);

    AppDatabase &m_database;
    FirstRead m_firstRead;
    QList<PersonWithBalance> m_persons;
    LedgerSummary m_summary;
    bool m_isLoading = false;
    bool m_readingApart = false;
    QString m_selectedFilter = QStringLiteral("all");
    QString m_searchQuery;
    QList<PersonWithBalance> m_allPersons;
};
