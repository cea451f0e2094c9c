#pragma once

#include "db/records.h"
#include "widgets/row_following_model.h"

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

class PurchaseSalesController;

// The controller's active customers or suppliers (newest first) as list rows; follows each reload
// row by row.
class PartyListModel : public RowFollowingModel
{
    Q_OBJECT

public:
    PartyListModel(PurchaseSalesController *controller, const QString &type, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Party &partyAt(int row) const { return m_rows.at(row); }
    const QString &type() const { return m_type; }

    void reload();

private:
    PurchaseSalesController *m_controller;
    QString m_type;
    QList<Party> m_rows;
};

// A party row: picture or type icon, name, phone and e-mail, and the menu button at its end.
class PartyRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    PartyRowDelegate(const QColor &color, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The menu button's place in a row of `rowRect`.
    static QRect menuButtonRect(const QRect &rowRect);

private:
    QColor m_color;
};
