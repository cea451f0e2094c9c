#pragma once

// What the backup dialogs show in their tests and pictures: the counts of an export and the outcome
// of an import, table by table.

#include <QString>
#include <QVariantMap>

inline const QVariantMap kCounts{
    {QStringLiteral("categories"), 3},       {QStringLiteral("wallets"), 2},
    {QStringLiteral("transactions"), 10},    {QStringLiteral("persons"), 4},
    {QStringLiteral("purchases"), 5},        {QStringLiteral("purchase_items"), 12},
    {QStringLiteral("invoice_settings"), 1}, {QStringLiteral("app_settings"), 1}};

inline QVariantMap stats()
{
    const auto c = [](int added, int replaced) {
        return QVariantMap{{QStringLiteral("added"), added},
                           {QStringLiteral("replaced"), replaced},
                           {QStringLiteral("skipped"), 0}};
    };
    return {{QStringLiteral("transactions"), c(10, 2)}, {QStringLiteral("wallets"), c(0, 2)},
            {QStringLiteral("persons"), c(3, 0)},       {QStringLiteral("sales"), c(4, 1)},
            {QStringLiteral("sale_items"), c(9, 0)},    {QStringLiteral("invoice_settings"), c(0, 1)}};
}
