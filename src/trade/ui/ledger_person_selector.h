#pragma once

#include "core/controller.h"
#include "db/ledger_results.h"
#include "widgets/row_following_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

class LedgerController;
class QLineEdit;
class QListView;

// The persons of the ledger's visible list whose name contains the strip's search text (both
// lower-cased), in that list's order. A new list or query is taken row by row.
class PersonChipModel : public RowFollowingModel
{
    Q_OBJECT

public:
    enum Role
    {
        BadgeRole = Qt::UserRole + 1,
        BalanceRole,
        ChosenRole
    };

    using RowFollowingModel::RowFollowingModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const PersonWithBalance &personAt(int row) const { return m_shown.at(row); }

    void setPersons(const QList<PersonWithBalance> &persons);
    void setQuery(const QString &query);
    void setSelectedPersonId(std::optional<qint64> id);

private:
    void refilter();

    QList<PersonWithBalance> m_persons;
    QList<PersonWithBalance> m_shown;
    QString m_query;
    std::optional<qint64> m_selected;
};

// One line of ledger persons to choose who carries a document's due: a small search field, then a
// chip per person with its balance badge. A tap chooses the person, a tap on the chosen chip clears
// the choice; the owner keeps the choice and hands it back with setSelectedPersonId. Hidden while
// the ledger loads or has no persons. Thousands of persons are one list model, painted as they
// scroll into view.
//
// The strip holds the ledger it is handed for as long as it lives; one made for it reads the persons
// on a worker thread.
class LedgerPersonSelector : public QWidget
{
    Q_OBJECT

public:
    LedgerPersonSelector(const QColor &accentColor, const MadeFor<LedgerController> &ledger,
                         QWidget *parent = nullptr);
    ~LedgerPersonSelector() override;

    std::optional<qint64> selectedPersonId() const { return m_selected; }
    void setSelectedPersonId(std::optional<qint64> id);

    LedgerController *ledger() const;
    QLineEdit *searchField() const { return m_search; }
    QListView *chips() const { return m_chips; }
    PersonChipModel *model() const { return m_model; }
    // Taps the chip of the listed row.
    void tapChip(int row);

signals:
    void personSelected(std::optional<qint64> personId);

private:
    void refresh();

    QColor m_accent;
    QPointer<LedgerController> m_ledger;
    std::optional<qint64> m_selected;
    QLineEdit *m_search;
    QListView *m_chips;
    PersonChipModel *m_model;
};
