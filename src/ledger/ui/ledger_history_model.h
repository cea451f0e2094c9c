#pragma once

#include "db/records.h"
#include "widgets/row_following_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

// The history of one person: one row per entry, newest first, with the name of the wallet it
// names (found whatever the wallet's status). A new list is taken row by row.
class LedgerHistoryModel : public RowFollowingModel
{
    Q_OBJECT

public:
    enum Role
    {
        EntryIdRole = Qt::UserRole + 1,
        ReceivedRole,
        AmountRole,
        DateTextRole,
        WalletNameRole
    };

    explicit LedgerHistoryModel(QObject *parent = nullptr);

    // The names come with the entries (PersonDetailController::walletNames): a row shows its
    // wallet's name as a pill.
    void setEntries(const QList<LedgerTransaction> &entries, const QHash<qint64, QString> &walletNames);
    const LedgerTransaction &entryAt(int row) const { return m_entries.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<LedgerTransaction> m_entries;
    QHash<qint64, QString> m_walletNames;
};

// Paints a history row: arrow badge, title and date, amount with its wallet pill, "more" button.
class LedgerHistoryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 72;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect moreButtonRect(const QRect &rowRect);
};
