#pragma once

// What the backup dialogs show, worked out apart from the widgets: the count sections and totals of
// the export summary and the import confirmation, the statistics sections and totals of the import
// summary, and the step text and percentage of the import progress.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace BackupDialogModel {

enum class Section
{
    IncomeExpense,
    Ledger,
    Stock,
    InvoiceSettings,
};

struct CountRow
{
    QString key;
    QString label;
    qint64 count = 0;
};

struct CountSection
{
    Section section;
    QString title;
    QList<CountRow> rows;
};

struct StatRow
{
    QString key;
    QString label;
    qint64 added = 0;
    qint64 replaced = 0;
};

struct StatSection
{
    Section section;
    QString title;
    QList<StatRow> rows;
};

// A count of `counts` ("counts" of a document): 0 when missing or null.
qint64 countOf(const QVariantMap &counts, const QString &key);

// The sections of the export summary and the import confirmation (Bengali labels), in order; a
// section shows when its test keys count, and lists its keys whose count is above 0.
QList<CountSection> countSections(const QVariantMap &counts);
// Totals: the export summary sums ten keys, the confirmation those and the lines and payments.
qint64 exportTotal(const QVariantMap &counts);
qint64 confirmTotal(const QVariantMap &counts);

// The import summary: `stats` maps a data key to {"added", "replaced", "skipped"}.
QList<StatSection> statSections(const QVariantMap &stats);
qint64 totalAdded(const QVariantMap &stats);
qint64 totalReplaced(const QVariantMap &stats);

// The progress dialog's step text and percentage ("35%").
QString progressText(double progress);
QString percentText(double progress);

} // namespace BackupDialogModel
