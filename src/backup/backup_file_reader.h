#pragma once

// Reading a backup file without holding its document: a first reading checks the whole file and
// keeps only what the checks before the confirmation need and where each table begins; the merge
// then reads the tables again, each from its place, a batch of rows at a time.

#include "backup/backup_document.h"

#include <QCoroTask>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <rapidjson/document.h>

namespace BackupFileReader {

// Where the merge finds a member of "data".
enum class MemberKind
{
    Missing,
    Array,
    // Any other value (null included).
    Other,
};

// What the first reading found. Each member is the first of its name, as a parsed document's
// lookup would find it.
struct Outline
{
    bool isObject = false;
    std::optional<QString> backupType; // when a text
    bool accountLocked = false;        // "account_locked" is true
    std::optional<QString> userHash;   // when a text
    bool hasData = false;
    bool dataIsObject = false;
    // The tables of "data" by their position in BackupDocument::dataKeys, with the file offset of
    // each array that begins there.
    std::array<MemberKind, 16> kinds{};
    std::array<qint64, 16> offsets{};
    // "counts" and the two settings members, which are small, are kept whole (null when missing);
    // they live in `values`' allocator.
    std::shared_ptr<rapidjson::Document> values = std::make_shared<rapidjson::Document>();
    const rapidjson::Value *counts = nullptr;
    const rapidjson::Value *invoiceSettings = nullptr;
    const rapidjson::Value *appSettings = nullptr;
};

// Reads the whole file at `path` once, as JsonReading reads text (core/json_reading.h): numbers
// exact, nesting bounded. Throws FormatException when it is not JSON or nests too deep (with the
// reason and the offset, as for a text held in memory), std::runtime_error when it cannot be read.
// Meant for a worker thread.
Outline outline(const QString &path);

class TableFeed;
class RowBuffer;

// The tables of one file for the merge, read on a worker thread of their own a batch of rows ahead
// of the merge, so the merge never waits for parsing and never holds more than a few batches.
// Tables come in the order they are asked for, which must be the order given at the start.
class TableStream
{
public:
    // Starts reading the tables at `keys` (positions in BackupDocument::dataKeys, each an array in
    // `outline`) in that order.
    TableStream(const QString &path, const Outline &outline, std::vector<int> keys);
    // Stops the reading, which ends on its own thread soon after.
    ~TableStream();
    TableStream(const TableStream &) = delete;
    TableStream &operator=(const TableStream &) = delete;

    // The next batch of rows (an array) of the table at `key`, null when the table has no more.
    // The batch lives until the next call. Throws FormatException when the file no longer reads as
    // it did, or when the application is quitting.
    QCoro::Task<const rapidjson::Value *> nextRows(int key);
    // nextRows() on the thread that merges, waiting up to `waitMs` for the batch to be read; none
    // when it was not read by then.
    std::optional<const rapidjson::Value *> readyRows(int key, int waitMs);

    static constexpr int batchRows = 256;
    static constexpr int batchesAhead = 8;

private:
    std::shared_ptr<TableFeed> m_feed;
    std::unique_ptr<RowBuffer> m_current;
};

} // namespace BackupFileReader
