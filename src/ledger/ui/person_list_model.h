#pragma once

#include "db/ledger_results.h"
#include "widgets/row_following_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

// The persons that the ledger home lists, one card per row; a new list is taken row by row.
class PersonListModel : public RowFollowingModel
{
    Q_OBJECT

public:
    enum Role
    {
        PersonRole = Qt::UserRole + 1,
        BalanceRole,
        PhoneRole,
        ImageUrlRole
    };

    explicit PersonListModel(QObject *parent = nullptr);

    void setPersons(const QList<PersonWithBalance> &persons);
    const PersonWithBalance &personAt(int row) const { return m_persons.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void imageArrived(const QString &address);

    QList<PersonWithBalance> m_persons;
};

// Paints a person card: avatar, name and phone, the balance's magnitude, and the "more" button.
// Red when the user owes the person, brand green otherwise.
class PersonCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 76;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The area of the "more" button within a row's rectangle.
    static QRect moreButtonRect(const QRect &rowRect);
    static QColor cardColor(double balance);
};
