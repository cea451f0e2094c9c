#pragma once

// The merge of a backup document's "data" into the book, shared by the file import and the online
// restore: each row whose id the book holds replaces that row, a row with a new id is added with its
// id, rows the document lacks stay. Everything runs in one transaction; a row that fails the checks
// (its fields, the column rules) is skipped and counted, while a structural error or any other database
// error (the file locked, full or failing) undoes the whole merge.

#include "backup/backup_document.h"
#include "backup/backup_file_reader.h"
#include "core/work_slices.h"
#include "db/book_changes.h"

#include <QCoroTask>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>
#include <rapidjson/document.h>
#include <utility>
#include <vector>

class AppDatabase;

struct ImportCounters
{
    int added = 0;
    int replaced = 0;
    int skipped = 0;
};

// The import statistics: three counters per data key.
struct ImportStats
{
    std::array<ImportCounters, 16> counters{};

    ImportCounters &of(const char *key)
    {
        return counters[size_t(BackupDocument::keyIndex(QLatin1String(key)))];
    }
    const ImportCounters &of(const char *key) const
    {
        return counters[size_t(BackupDocument::keyIndex(QLatin1String(key)))];
    }
    // key to {"added", "replaced", "skipped"}, as the import summary takes it.
    QVariantMap toVariantMap() const;
};

// An awaitable pause on the ports' clock; 0 ms lets the event loop turn once.
struct ClockPause
{
    int ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};

// Where the merge reads the document's "data" from: a parsed document, or a file read a batch of
// rows at a time. Keys are positions in BackupDocument::dataKeys.
class BackupSource
{
public:
    virtual ~BackupSource() = default;
    virtual bool dataIsObject() const = 0;
    virtual BackupFileReader::MemberKind table(int key) const = 0;
    // The next rows (an array) of the table at `key`, which is an array; null when it has no more.
    // The rows live until the next call.
    virtual QCoro::Task<const rapidjson::Value *> nextRows(int key) = 0;
    // nextRows() on whichever thread merges, waiting up to `waitMs` for the rows to be read: none
    // when they are not at hand by then (nextRows then waits for them with the event loop turning).
    virtual std::optional<const rapidjson::Value *> readyRows(int, int) { return std::nullopt; }
    // A settings member; null when it is missing or null.
    virtual const rapidjson::Value *settings(int key) const = 0;
};

class BackupMerge
{
public:
    // The progress after each table, in merge order (the progress dialog follows them).
    static constexpr std::array<std::pair<const char *, double>, 14> tableSteps = {{
        {"categories", 0.35},
        {"wallets", 0.4},
        {"transactions", 0.5},
        {"persons", 0.55},
        {"ledger_transactions", 0.6},
        {"parties", 0.65},
        {"products", 0.7},
        {"purchases", 0.75},
        {"purchase_items", 0.8},
        {"sales", 0.85},
        {"sale_items", 0.9},
        {"payment_history", 0.93},
        {"product_returns", 0.97},
        {"product_return_items", 0.98},
    }};
    static constexpr double invoiceSettingsStep = 0.96;
    static constexpr double appSettingsStep = 0.99;
    // The fixed pause after each merged table and settings object.
    static constexpr int stepPauseMs = 100;

    // `reason` is the reset the merge announces (a file import or the online restore).
    BackupMerge(AppDatabase &db, ResetReason reason);

    // Merges `data` (the document's "data" member) in one transaction, pausing after each table
    // (`stepPauses` false: only the brief turns of the event loop between slices). Reports each step's
    // progress value. Throws, with nothing written, when `data` is not an object, a table is not an
    // array, "app_settings" is not an object or one of its switches is not a boolean. The commit
    // announces the reset in place of the parts written, so every book reloads once, after it.
    QCoro::Task<> run(const rapidjson::Value &data, std::function<void(double)> progress,
                      bool stepPauses = true);
    // The same from any source of the document's data.
    QCoro::Task<> run(BackupSource &source, std::function<void(double)> progress, bool stepPauses = true);

    const ImportStats &stats() const { return m_stats; }
    // The switches of the app settings, when the document carried them; their controllers re-read
    // them after the commit.
    std::optional<std::pair<bool, bool>> appSettings() const { return m_appSettings; }

private:
    // Merges elements from `from` on until the slice's time is up (or `rows` ends); answers where to
    // continue.
    rapidjson::SizeType mergeSlice(const char *key, const rapidjson::Value &rows, rapidjson::SizeType from);
    template <class R>
    void mergeRow(const char *key, const rapidjson::Value &element, ImportCounters &counters);
    void relinkPersons();
    void mergeInvoiceSettings(const rapidjson::Value &object);
    void mergeAppSettings(const rapidjson::Value &object);

    AppDatabase &m_db;
    ResetReason m_reason;
    ImportStats m_stats;
    // Persons whose document row names a party: the link is written once the parties are merged.
    std::vector<std::pair<qint64, qint64>> m_personParties;
    std::optional<std::pair<bool, bool>> m_appSettings;
    // Rows are merged in slices, so the progress dialog keeps moving.
    WorkSlices m_slices;
};

// The data of a backup file, its tables read again from the file a batch of rows at a time in the
// merge's order, counting the rows handed on of each table.
class BackupFileSource : public BackupSource
{
public:
    BackupFileSource(const QString &path, const BackupFileReader::Outline &outline);

    bool dataIsObject() const override { return m_outline.dataIsObject; }
    BackupFileReader::MemberKind table(int key) const override { return m_outline.kinds[size_t(key)]; }
    QCoro::Task<const rapidjson::Value *> nextRows(int key) override;
    std::optional<const rapidjson::Value *> readyRows(int key, int waitMs) override;
    const rapidjson::Value *settings(int key) const override;
    // How many rows of the table at `key` were handed on so far.
    qint64 rowsHandedOn(int key) const { return m_rows[size_t(key)]; }

private:
    BackupFileReader::Outline m_outline;
    BackupFileReader::TableStream m_stream;
    std::array<qint64, BackupDocument::dataKeys.size()> m_rows{};
};
