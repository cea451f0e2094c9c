#pragma once

#include "core/controller.h"
#include "db/ledger_results.h"

#include <QList>
#include <QString>

class AppDatabase;

// State of the ledger home tab: every active person with its totals, the summary, and the search
// and due/loan filter that decide which persons the tab lists. Search and filter work in memory
// over allPersons(); the last of them (or a reload) decides what persons() holds.
class LedgerController : public Controller
{
    Q_OBJECT

public:
    explicit LedgerController(QObject *parent = nullptr);

    void onInit() override;

    AppDatabase &database() const { return m_database; }
    const QList<PersonWithBalance> &persons() const { return m_persons; }
    const LedgerSummary &summary() const { return m_summary; }
    bool isLoading() const { return m_isLoading; }
    const QString &selectedFilter() const { return m_selectedFilter; }
    const QList<PersonWithBalance> &allPersons() const { return m_allPersons; }

    // Never throws: a failure becomes an error notice and the previous values stay.
    void loadAllPersons();
    void searchPersons(const QString &query);
    void clearSearch();
    // "all", "due" or "loan"; any other value lists everyone.
    void toggleFilter(const QString &filter);
    // Asks first; moves the person (not its entries) to the trash.
    void deletePerson(qint64 personId);

signals:
    void personsChanged();
    void summaryChanged();
    void isLoadingChanged();
    void selectedFilterChanged();
    void allPersonsChanged();

private:
    void applyFilter();
    void setPersons(QList<PersonWithBalance> persons);
    void setLoading(bool loading);

    AppDatabase &m_database;
    QList<PersonWithBalance> m_persons;
    LedgerSummary m_summary;
    bool m_isLoading = false;
    QString m_selectedFilter = QStringLiteral("all");
    QList<PersonWithBalance> m_allPersons;
};
