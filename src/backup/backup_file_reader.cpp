#include "backup/backup_file_reader.h"

#include "core/json_reading.h"
#include "core/worker_thread.h"
#include "db/column_value.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QWaitCondition>
#include <coroutine>
#include <cstdio>
#include <cstring>
#include <deque>
#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace BackupFileReader {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

class OpenFile
{
public:
    explicit OpenFile(const QString &path) : m_file(std::fopen(QFile::encodeName(path).constData(), "rb"))
    {
        if (!m_file)
            throw std::runtime_error(QStringLiteral("%1: %2")
                                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toStdString());
    }
    ~OpenFile() { std::fclose(m_file); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    std::FILE *get() const { return m_file; }

private:
    std::FILE *m_file;
};

// The parser's words (or the guard's) and the offset, as parseJson gives them for a text in memory.
template <class Handler>
[[noreturn]] void refuseText(const rapidjson::ParseResult &result, const JsonReading::Guard<Handler> &guard)
{
    throw FormatException(JsonReading::errorText(result, guard));
}

// Builds one value from the parser's events into an allocator, the way a parsed document would
// hold it. Containers wait on a stack until they close.
class ValueBuilder
{
public:
    void start(rapidjson::Document::AllocatorType &allocator)
    {
        m_allocator = &allocator;
        m_stack.clear();
        m_frames.clear();
    }
    // Whether a value is open (the builder takes every event until it closes).
    bool open() const { return !m_frames.empty(); }
    // The value finished last.
    rapidjson::Value take()
    {
        rapidjson::Value value(std::move(m_stack.back()));
        m_stack.pop_back();
        return value;
    }

    bool Null() { return push(rapidjson::Value()); }
    bool Bool(bool b) { return push(rapidjson::Value(b)); }
    bool Int(int i) { return push(rapidjson::Value(i)); }
    bool Uint(unsigned u) { return push(rapidjson::Value(u)); }
    bool Int64(int64_t i) { return push(rapidjson::Value(i)); }
    bool Uint64(uint64_t u) { return push(rapidjson::Value(u)); }
    bool Double(double d) { return push(rapidjson::Value(d)); }
    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        return push(rapidjson::Value(text, length, *m_allocator));
    }
    bool Key(const char *text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    bool StartObject()
    {
        m_frames.push_back(m_stack.size());
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        const size_t from = m_frames.back();
        m_frames.pop_back();
        rapidjson::Value object(rapidjson::kObjectType);
        for (size_t i = from; i + 1 < m_stack.size(); i += 2)
            object.AddMember(m_stack[i], m_stack[i + 1], *m_allocator);
        m_stack.resize(from);
        return push(std::move(object));
    }
    bool StartArray()
    {
        m_frames.push_back(m_stack.size());
        return true;
    }
    bool EndArray(rapidjson::SizeType elements)
    {
        const size_t from = m_frames.back();
        m_frames.pop_back();
        rapidjson::Value array(rapidjson::kArrayType);
        array.Reserve(elements, *m_allocator);
        for (size_t i = from; i < m_stack.size(); ++i)
            array.PushBack(m_stack[i], *m_allocator);
        m_stack.resize(from);
        return push(std::move(array));
    }

private:
    bool push(rapidjson::Value &&value)
    {
        m_stack.push_back(std::move(value));
        return true;
    }

    rapidjson::Document::AllocatorType *m_allocator = nullptr;
    std::vector<rapidjson::Value> m_stack;
    std::vector<size_t> m_frames;
};

// The first reading: follows the whole file, keeps the top members the checks read and notes
// where each table of "data" begins.
class OutlineHandler
{
public:
    OutlineHandler(Outline &outline, const rapidjson::FileReadStream &stream)
        : m_outline(outline), m_stream(stream)
    {
    }

    bool Null()
    {
        return scalar([](ValueBuilder &b) { return b.Null(); }, Scalar::Other);
    }
    bool Bool(bool v)
    {
        return scalar([v](ValueBuilder &b) { return b.Bool(v); }, v ? Scalar::True : Scalar::Other);
    }
    bool Int(int v)
    {
        return scalar([v](ValueBuilder &b) { return b.Int(v); }, Scalar::Other);
    }
    bool Uint(unsigned v)
    {
        return scalar([v](ValueBuilder &b) { return b.Uint(v); }, Scalar::Other);
    }
    bool Int64(int64_t v)
    {
        return scalar([v](ValueBuilder &b) { return b.Int64(v); }, Scalar::Other);
    }
    bool Uint64(uint64_t v)
    {
        return scalar([v](ValueBuilder &b) { return b.Uint64(v); }, Scalar::Other);
    }
    bool Double(double v)
    {
        return scalar([v](ValueBuilder &b) { return b.Double(v); }, Scalar::Other);
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy)
    {
        if (m_builder.open())
            return m_builder.String(text, length, copy);
        m_text = std::string_view(text, length);
        return scalar([&](ValueBuilder &b) { return b.String(text, length, copy); }, Scalar::Text);
    }
    bool Key(const char *text, rapidjson::SizeType length, bool copy)
    {
        if (m_builder.open())
            return m_builder.Key(text, length, copy);
        if (m_depth == 1 || (m_depth == 2 && m_inData))
            m_key.assign(text, length);
        return true;
    }
    bool StartObject() { return container(true); }
    bool StartArray() { return container(false); }
    bool EndObject(rapidjson::SizeType members)
    {
        if (m_builder.open()) {
            m_builder.EndObject(members);
            if (!m_builder.open())
                captured();
            return true;
        }
        return close();
    }
    bool EndArray(rapidjson::SizeType elements)
    {
        if (m_builder.open()) {
            m_builder.EndArray(elements);
            if (!m_builder.open())
                captured();
            return true;
        }
        return close();
    }

private:
    enum class Scalar
    {
        Text,
        True,
        Other,
    };
    // What the member that begins now is kept as.
    enum class Use
    {
        None,
        BackupType,
        AccountLocked,
        UserHash,
        Counts,
        Data,
        Table,
        Settings,
    };

    Use use()
    {
        if (m_depth == 1) {
            static const std::pair<const char *, Use> members[] = {
                {"backup_type", Use::BackupType},
                {"account_locked", Use::AccountLocked},
                {"user_hash", Use::UserHash},
                {"counts", Use::Counts},
                {"data", Use::Data},
            };
            for (size_t i = 0; i < std::size(members); ++i) {
                if (m_key == members[i].first) {
                    if (m_seenTop & (1u << i))
                        return Use::None;
                    m_seenTop |= 1u << i;
                    return members[i].second;
                }
            }
            return Use::None;
        }
        if (m_depth == 2 && m_inData) {
            for (size_t i = 0; i < BackupDocument::dataKeys.size(); ++i) {
                if (m_key == BackupDocument::dataKeys[i]) {
                    if (m_outline.kinds[i] != MemberKind::Missing)
                        return Use::None;
                    m_dataKey = int(i);
                    const bool settings = m_key == "invoice_settings" || m_key == "app_settings";
                    return settings ? Use::Settings : Use::Table;
                }
            }
        }
        return Use::None;
    }

    template <class Event> bool scalar(Event event, Scalar kind)
    {
        if (m_builder.open())
            return event(m_builder);
        if (m_depth == 0)
            return true; // a root that is not an object
        switch (use()) {
        case Use::BackupType:
            if (kind == Scalar::Text)
                m_outline.backupType = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
            break;
        case Use::AccountLocked:
            m_outline.accountLocked = kind == Scalar::True;
            break;
        case Use::UserHash:
            if (kind == Scalar::Text)
                m_outline.userHash = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
            break;
        case Use::Data:
            m_outline.hasData = true;
            break;
        case Use::Table:
            m_outline.kinds[size_t(m_dataKey)] = MemberKind::Other;
            break;
        case Use::Settings:
            m_outline.kinds[size_t(m_dataKey)] = MemberKind::Other;
            m_builder.start(m_outline.values->GetAllocator());
            event(m_builder);
            m_captureKey = m_dataKey;
            captured();
            break;
        case Use::Counts:
        case Use::None:
            break;
        }
        return true;
    }

    bool container(bool object)
    {
        if (m_builder.open())
            return object ? m_builder.StartObject() : m_builder.StartArray();
        if (m_depth == 0) {
            m_outline.isObject = object;
        } else {
            switch (use()) {
            case Use::Data:
                m_outline.hasData = true;
                m_outline.dataIsObject = object;
                m_inData = object;
                m_dataDepth = m_depth + 1;
                break;
            case Use::Table:
                m_outline.kinds[size_t(m_dataKey)] = object ? MemberKind::Other : MemberKind::Array;
                // The parser has just taken the bracket.
                m_outline.offsets[size_t(m_dataKey)] = qint64(m_stream.Tell()) - 1;
                break;
            case Use::Counts:
            case Use::Settings:
                if (m_depth == 2)
                    m_outline.kinds[size_t(m_dataKey)] = MemberKind::Other;
                m_captureKey = m_depth == 1 ? -1 : m_dataKey;
                m_builder.start(m_outline.values->GetAllocator());
                return object ? m_builder.StartObject() : m_builder.StartArray();
            default:
                break;
            }
        }
        ++m_depth;
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_inData && m_depth < m_dataDepth)
            m_inData = false;
        return true;
    }

    // A kept member is whole: "counts" (-1) or a settings member of "data".
    void captured()
    {
        auto *kept = new (m_outline.values->GetAllocator().Malloc(sizeof(rapidjson::Value)))
            rapidjson::Value(m_builder.take());
        if (m_captureKey < 0)
            m_outline.counts = kept;
        else if (qstrcmp(BackupDocument::dataKeys[size_t(m_captureKey)], "invoice_settings") == 0)
            m_outline.invoiceSettings = kept;
        else
            m_outline.appSettings = kept;
    }

    Outline &m_outline;
    const rapidjson::FileReadStream &m_stream;
    ValueBuilder m_builder;
    int m_depth = 0;
    std::string m_key;
    std::string_view m_text;
    unsigned m_seenTop = 0;
    bool m_inData = false;
    int m_dataDepth = 0;
    int m_dataKey = -1;
    int m_captureKey = -1;
};

// A parsed document skips a byte-order mark the same way.
void skipByteOrderMark(rapidjson::FileReadStream &stream)
{
    for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
        if (static_cast<unsigned char>(stream.Peek()) == mark)
            stream.Take();
}

} // namespace

Outline outline(const QString &path)
{
    Outline result;
    OpenFile file(path);
    std::vector<char> buffer(kBufferBytes);
    rapidjson::FileReadStream stream(file.get(), buffer.data(), buffer.size());
    skipByteOrderMark(stream);
    OutlineHandler handler(result, stream);
    JsonReading::Guard guard(handler);
    rapidjson::Reader reader;
    const rapidjson::ParseResult parsed = reader.Parse<JsonReading::parseFlags>(stream, guard);
    if (std::ferror(file.get()))
        throw std::runtime_error(QStringLiteral("%1 could not be read").arg(path).toStdString());
    if (parsed.IsError())
        refuseText(parsed, guard);
    return result;
}

// ---- the tables, read ahead on a worker thread ------------------------------------------------------

// The rows of one batch (an array) and the memory they are built in. A stream fills the same few
// batches again and again: the merge hands each back once it is done with it, and only the reading
// thread empties one. So neither thread frees memory the other took while both run: a block freed
// on another thread than the one that took it waits for that thread's heap, which the reading
// thread, building rows, holds most of the time.
class RowBuffer
{
public:
    RowBuffer()
        : m_space(std::make_unique<char[]>(kSpaceBytes)), m_allocator(m_space.get(), kSpaceBytes),
          m_rows(rapidjson::kArrayType, &m_allocator)
    {
        m_rows.Reserve(TableStream::batchRows, m_allocator);
    }
    RowBuffer(const RowBuffer &) = delete;
    RowBuffer &operator=(const RowBuffer &) = delete;

    rapidjson::Document &rows() { return m_rows; }
    rapidjson::Document::AllocatorType &allocator() { return m_allocator; }
    // Empty again, its space kept; what outgrew the space is given back.
    void clear()
    {
        m_rows.SetArray();
        m_allocator.Clear();
        m_rows.Reserve(TableStream::batchRows, m_allocator);
    }

private:
    // Room for a batch of the widest rows a book writes (under a kilobyte each).
    static constexpr size_t kSpaceBytes = 256 * 1024;

    std::unique_ptr<char[]> m_space;
    rapidjson::Document::AllocatorType m_allocator;
    rapidjson::Document m_rows;
};

// Batches of rows between the reading thread and the merge on the application's thread.
class TableFeed : public std::enable_shared_from_this<TableFeed>
{
public:
    struct Batch
    {
        int key = -1;
        // The rows; null at the end of a table.
        std::unique_ptr<RowBuffer> rows;
        // Set when the reading failed: the merge stops with it.
        QString failure;
    };

    // Every batch the stream needs, made here on the merge's thread: as many as can be queued, one
    // with the merge and one being filled.
    TableFeed()
    {
        m_spent.reserve(kBatches);
        for (int i = 0; i < kBatches; ++i)
            m_spent.push_back(std::make_unique<RowBuffer>());
    }

    // The merge: done with the rows of `rows`.
    void giveBack(std::unique_ptr<RowBuffer> rows)
    {
        if (!rows)
            return;
        QMutexLocker lock(&m_mutex);
        m_spent.push_back(std::move(rows));
    }
    // The reading thread: an empty batch to fill (a new one only should the merge keep more than
    // its one).
    std::unique_ptr<RowBuffer> emptyBatch()
    {
        std::unique_ptr<RowBuffer> rows;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_spent.empty()) {
                rows = std::move(m_spent.back());
                m_spent.pop_back();
            }
        }
        if (!rows)
            return std::make_unique<RowBuffer>();
        rows->clear();
        return rows;
    }

    // The reading thread: waits while the merge is that far behind. False once the merge stopped
    // listening (or the application quits, which hands the merge a failure).
    bool push(Batch batch)
    {
        Wake wake;
        QMutexLocker lock(&m_mutex);
        if (workerThreadsStopping() && !m_stopped) {
            wake = failLocked(QStringLiteral("The application is quitting"));
            lock.unlock();
            wake.post();
            return false;
        }
        while (!m_stopped && int(m_batches.size()) >= TableStream::batchesAhead) {
            if (workerThreadsStopping()) {
                wake = failLocked(QStringLiteral("The application is quitting"));
                lock.unlock();
                wake.post();
                return false;
            }
            m_room.wait(&m_mutex, 50);
        }
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        wake = waiterLocked();
        lock.unlock();
        wake.post();
        return true;
    }
    void fail(const QString &failure)
    {
        QMutexLocker lock(&m_mutex);
        Wake wake = failLocked(failure);
        lock.unlock();
        wake.post();
    }
    bool stopped()
    {
        QMutexLocker lock(&m_mutex);
        return m_stopped;
    }
    // The merge, on the thread it runs on: the next batch, waiting up to `waitMs` for it to be read.
    bool takeWithin(Batch &batch, int waitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        QMutexLocker lock(&m_mutex);
        while (m_batches.empty())
            if (!m_arrived.wait(&m_mutex, deadline) && m_batches.empty())
                return false;
        batch = takeLocked();
        return true;
    }
    // The merge: no more batches are wanted.
    void stop()
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        m_room.wakeAll();
    }

    // The merge's wait for the next batch, into `out`. Trivial to copy, as awaiters are.
    class Next
    {
    public:
        Next(TableFeed *feed, Batch *out) : m_feed(feed), m_out(out) {}

        bool await_ready() { return m_have = m_feed->tryTake(*m_out); }
        bool await_suspend(std::coroutine_handle<> waiter)
        {
            QMutexLocker lock(&m_feed->m_mutex);
            if (!m_feed->m_batches.empty()) {
                *m_out = m_feed->takeLocked();
                m_have = true;
                return false;
            }
            m_feed->m_waiter = waiter;
            m_feed->m_keepWhileWaiting = m_feed->shared_from_this();
            return true;
        }
        void await_resume()
        {
            if (!m_have)
                m_feed->tryTake(*m_out);
        }

    private:
        TableFeed *m_feed;
        Batch *m_out;
        bool m_have = false;
    };

private:
    bool tryTake(Batch &batch)
    {
        QMutexLocker lock(&m_mutex);
        if (m_batches.empty())
            return false;
        batch = takeLocked();
        return true;
    }
    Batch takeLocked()
    {
        Batch batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_room.wakeAll();
        return batch;
    }
    // The waiting merge, resumed on the application's thread, where it runs. Posted once the lock
    // is let go: the merge takes the same lock, and must not wait while the event is made and
    // posted.
    struct Wake
    {
        std::coroutine_handle<> waiter;
        std::shared_ptr<TableFeed> keep;

        void post()
        {
            if (!waiter)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter = waiter, keep = std::move(keep)] { waiter.resume(); },
                Qt::QueuedConnection);
        }
    };

    Wake failLocked(const QString &failure)
    {
        // Ahead of the queue's limit: the merge must hear of it whatever it has not taken yet.
        m_batches.push_back(Batch{.key = -1, .rows = nullptr, .failure = failure});
        m_stopped = true;
        return waiterLocked();
    }
    Wake waiterLocked()
    {
        m_arrived.wakeAll();
        if (!m_waiter)
            return {};
        return Wake{std::exchange(m_waiter, nullptr), std::move(m_keepWhileWaiting)};
    }

    static constexpr int kBatches = TableStream::batchesAhead + 2;

    QMutex m_mutex;
    QWaitCondition m_room;
    // A batch, or the reading's failure, has been queued.
    QWaitCondition m_arrived;
    std::deque<Batch> m_batches;
    std::vector<std::unique_ptr<RowBuffer>> m_spent;
    bool m_stopped = false;
    std::coroutine_handle<> m_waiter;
    std::shared_ptr<TableFeed> m_keepWhileWaiting;
};

namespace {

// The rows of one table: each element of the array is built into the batch being filled.
class RowsHandler
{
public:
    RowsHandler(TableFeed &feed, int key) : m_feed(feed), m_key(key) { fresh(); }
    ~RowsHandler() { m_feed.giveBack(std::move(m_batch)); }
    RowsHandler(const RowsHandler &) = delete;
    RowsHandler &operator=(const RowsHandler &) = delete;

    bool Null()
    {
        return m_depth == 1 ? row([](ValueBuilder &b) { return b.Null(); }) : m_builder.Null();
    }
    bool Bool(bool v)
    {
        return m_depth == 1 ? row([v](ValueBuilder &b) { return b.Bool(v); }) : m_builder.Bool(v);
    }
    bool Int(int v)
    {
        return m_depth == 1 ? row([v](ValueBuilder &b) { return b.Int(v); }) : m_builder.Int(v);
    }
    bool Uint(unsigned v)
    {
        return m_depth == 1 ? row([v](ValueBuilder &b) { return b.Uint(v); }) : m_builder.Uint(v);
    }
    bool Int64(int64_t v)
    {
        return m_depth == 1 ? row([v](ValueBuilder &b) { return b.Int64(v); }) : m_builder.Int64(v);
    }
    bool Uint64(uint64_t v)
    {
        return m_depth == 1 ? row([v](ValueBuilder &b) { return b.Uint64(v); }) : m_builder.Uint64(v);
    }
    bool Double(double v)
    {
        return m_depth == 1 ? row([v](ValueBuilder &b) { return b.Double(v); }) : m_builder.Double(v);
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy)
    {
        return m_depth == 1 ? row([&](ValueBuilder &b) { return b.String(text, length, copy); })
                            : m_builder.String(text, length, copy);
    }
    bool Key(const char *text, rapidjson::SizeType length, bool copy)
    {
        return m_builder.Key(text, length, copy);
    }
    bool StartObject()
    {
        ++m_depth;
        return m_builder.StartObject();
    }
    bool StartArray()
    {
        // The table's own array.
        if (m_depth++ == 0)
            return true;
        return m_builder.StartArray();
    }
    bool EndObject(rapidjson::SizeType members)
    {
        m_builder.EndObject(members);
        return --m_depth == 1 ? rowDone() : true;
    }
    bool EndArray(rapidjson::SizeType elements)
    {
        if (--m_depth == 0)
            return true;
        m_builder.EndArray(elements);
        return m_depth == 1 ? rowDone() : true;
    }

    // Hands on the rows not yet handed on, then the end of the table.
    bool finish()
    {
        if (!m_batch->rows().Empty() && !send())
            return false;
        return m_feed.push(TableFeed::Batch{.key = m_key, .rows = nullptr, .failure = {}});
    }

private:
    template <class Event> bool row(Event event)
    {
        event(m_builder);
        return rowDone();
    }
    bool rowDone()
    {
        m_batch->rows().PushBack(m_builder.take(), m_batch->allocator());
        if (int(m_batch->rows().Size()) < TableStream::batchRows)
            return true;
        return send();
    }
    bool send()
    {
        const bool taken =
            m_feed.push(TableFeed::Batch{.key = m_key, .rows = std::move(m_batch), .failure = {}});
        fresh();
        return taken;
    }
    void fresh()
    {
        m_batch = m_feed.emptyBatch();
        m_builder.start(m_batch->allocator());
    }

    TableFeed &m_feed;
    int m_key;
    int m_depth = 0;
    std::unique_ptr<RowBuffer> m_batch;
    ValueBuilder m_builder;
};

void readTables(const std::shared_ptr<TableFeed> &feed, const QString &path, const std::vector<int> &keys,
                const std::array<qint64, 16> &offsets)
{
    try {
        OpenFile file(path);
        std::vector<char> buffer(kBufferBytes);
        for (const int key : keys) {
            if (std::fseek(file.get(), long(offsets[size_t(key)]), SEEK_SET) != 0)
                throw std::runtime_error("the file could not be read again");
            rapidjson::FileReadStream stream(file.get(), buffer.data(), buffer.size());
            if (stream.Peek() != '[')
                throw FormatException(QStringLiteral("The file changed while it was being imported"));
            RowsHandler handler(*feed, key);
            JsonReading::Guard guard(handler);
            rapidjson::Reader reader;
            const rapidjson::ParseResult parsed =
                reader.Parse<JsonReading::parseFlags | rapidjson::kParseStopWhenDoneFlag>(stream, guard);
            if (feed->stopped())
                return;
            if (parsed.IsError())
                refuseText(parsed, guard);
            if (!handler.finish())
                return;
        }
    } catch (const std::exception &e) {
        feed->fail(QString::fromUtf8(e.what()));
    }
}

} // namespace

TableStream::TableStream(const QString &path, const Outline &outline, std::vector<int> keys)
    : m_feed(std::make_shared<TableFeed>())
{
    // Left to run on: the merge takes its batches, or stops listening and the reading ends.
    QCoro::Task<> reading =
        runOnWorkerThread([feed = m_feed, path, keys = std::move(keys), offsets = outline.offsets] {
            readTables(feed, path, keys, offsets);
        });
    Q_UNUSED(reading);
}

TableStream::~TableStream()
{
    m_feed->stop();
    m_feed->giveBack(std::move(m_current));
}

namespace {

// The rows of a batch taken for the table at `key`, kept in `current` until the next is taken.
const rapidjson::Value *handOn(TableFeed::Batch &batch, int key, std::unique_ptr<RowBuffer> &current)
{
    if (!batch.failure.isEmpty())
        throw FormatException(batch.failure);
    if (batch.key != key)
        throw std::logic_error("tables asked for out of their order");
    current = std::move(batch.rows);
    return current ? &current->rows() : nullptr;
}

} // namespace

QCoro::Task<const rapidjson::Value *> TableStream::nextRows(int key)
{
    m_feed->giveBack(std::move(m_current));
    TableFeed::Batch batch;
    co_await TableFeed::Next(m_feed.get(), &batch);
    co_return handOn(batch, key, m_current);
}

std::optional<const rapidjson::Value *> TableStream::readyRows(int key, int waitMs)
{
    m_feed->giveBack(std::move(m_current));
    TableFeed::Batch batch;
    if (!m_feed->takeWithin(batch, waitMs))
        return std::nullopt;
    return handOn(batch, key, m_current);
}

} // namespace BackupFileReader
