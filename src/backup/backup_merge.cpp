#include "backup/backup_merge.h"

#include "core/ports.h"
#include "db/app_database.h"
#include "db/backup_rows.h"
#include "db/query_errors.h"
#include "db/validation.h"

#include <QDebug>
#include <QElapsedTimer>
#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <cmath>
#include <new>
#include <sqlite3.h>

namespace {

// The console line of each table's skipped rows.
const char *errorLine(const char *key)
{
    static const std::pair<const char *, const char *> lines[] = {
        {"categories", "Category import error: "},
        {"wallets", "Wallet import error: "},
        {"transactions", "Transaction import error: "},
        {"persons", "Person import error: "},
        {"ledger_transactions", "Ledger transaction import error: "},
        {"parties", "Party import error: "},
        {"products", "Product import error: "},
        {"purchases", "Purchase import error: "},
        {"purchase_items", "Purchase item import error: "},
        {"sales", "Sale import error: "},
        {"sale_items", "Sale item import error: "},
        {"payment_history", "Payment history import error: "},
        {"product_returns", "Product return import error: "},
        {"product_return_items", "Product return item import error: "},
    };
    for (const auto &[table, line] : lines)
        if (qstrcmp(table, key) == 0)
            return line;
    return "Import error: ";
}

// Whether a failed write refused only the row it wrote: the book's own column rules (constraints,
// types, sizes). Any other database error (the file locked, full or unreadable) leaves the rows after
// it no better off, and is the whole merge's failure.
bool refusesOnlyTheRow(const SQLite::Exception &e)
{
    switch (e.getErrorCode() & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

// Passes on a failure that is not the row's own: a database error other than a row's refusal, or
// memory running out.
void rethrowUnlessTheRows(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SQLite::Exception &e) {
        if (!refusesOnlyTheRow(e))
            throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (...) {
    }
}

[[noreturn]] void refuse(const QString &text)
{
    throw FormatException(text);
}

QString memberText(const rapidjson::Value &value)
{
    return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
}

// A member that may be missing or null.
const rapidjson::Value *member(const rapidjson::Value &object, const char *name)
{
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || it->value.IsNull())
        return nullptr;
    return &it->value;
}

QString textOr(const rapidjson::Value &object, const char *name, const QString &fallback)
{
    const rapidjson::Value *value = member(object, name);
    if (!value)
        return fallback;
    if (!value->IsString())
        refuse(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(name)));
    return memberText(*value);
}

} // namespace

QVariantMap ImportStats::toVariantMap() const
{
    QVariantMap map;
    for (size_t i = 0; i < counters.size(); ++i)
        map.insert(QLatin1String(BackupDocument::dataKeys[i]),
                   QVariantMap{{QStringLiteral("added"), counters[i].added},
                               {QStringLiteral("replaced"), counters[i].replaced},
                               {QStringLiteral("skipped"), counters[i].skipped}});
    return map;
}

void ClockPause::await_suspend(std::coroutine_handle<> handle) const
{
    Ports::clock().singleShot(ms, nullptr, [handle] { handle.resume(); });
}

BackupMerge::BackupMerge(AppDatabase &db, ResetReason reason) : m_db(db), m_reason(reason) {}

namespace {

// The data of a document parsed whole (the online restore's).
class DocumentSource : public BackupSource
{
public:
    explicit DocumentSource(const rapidjson::Value &data) : m_data(data) {}

    bool dataIsObject() const override { return m_data.IsObject(); }
    BackupFileReader::MemberKind table(int key) const override
    {
        const rapidjson::Value *value = find(key);
        if (!value)
            return BackupFileReader::MemberKind::Missing;
        return value->IsArray() ? BackupFileReader::MemberKind::Array : BackupFileReader::MemberKind::Other;
    }
    QCoro::Task<const rapidjson::Value *> nextRows(int key) override
    {
        // The whole array at once, then its end.
        if (m_given == key)
            co_return nullptr;
        m_given = key;
        co_return find(key);
    }
    const rapidjson::Value *settings(int key) const override
    {
        const rapidjson::Value *value = find(key);
        return value && !value->IsNull() ? value : nullptr;
    }

private:
    const rapidjson::Value *find(int key) const
    {
        const auto found = m_data.FindMember(BackupDocument::dataKeys[size_t(key)]);
        return found == m_data.MemberEnd() ? nullptr : &found->value;
    }

    const rapidjson::Value &m_data;
    int m_given = -1;
};

int indexOf(const char *key)
{
    return BackupDocument::keyIndex(QLatin1String(key));
}

} // namespace

QCoro::Task<> BackupMerge::run(const rapidjson::Value &data, std::function<void(double)> progress,
                               bool stepPauses)
{
    DocumentSource source(data);
    // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
    QCoro::Task<> merging = run(source, std::move(progress), stepPauses);
    co_await merging;
}

QCoro::Task<> BackupMerge::run(BackupSource &source, std::function<void(double)> progress, bool stepPauses)
{
    if (!source.dataIsObject())
        refuse(QStringLiteral("\"data\" must be an object"));

    // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
    QCoro::Task<> writable = m_db.untilWritable();
    co_await writable;
    // The merge spans turns of the event loop (its pauses keep the progress dialog alive), so it
    // holds its transaction in a scope rather than in a body function.
    AppDatabase::TransactionScope transaction(m_db);
    const WriteStatementScope reuseWrites(m_db);
    const BackupRows::Lookups reuseLookups(m_db);

    m_slices.restart();
    for (const auto &[key, step] : tableSteps) {
        const int index = indexOf(key);
        const BackupFileReader::MemberKind kind = source.table(index);
        if (kind == BackupFileReader::MemberKind::Missing)
            continue;
        if (kind != BackupFileReader::MemberKind::Array)
            refuse(QStringLiteral("\"%1\" must be an array").arg(QLatin1String(key)));
        // The rows being merged (null once the table has no more) and the next of them.
        QCoro::Task<const rapidjson::Value *> reading = source.nextRows(index);
        const rapidjson::Value *rows = co_await reading;
        rapidjson::SizeType next = 0;
        while (rows) {
            // Written on a worker: a large book's rows spill pages into the log as they go, and the
            // window must not wait for the disk meanwhile. The slice goes on into the batches read
            // already, rather than coming back here for each.
            QCoro::Task<> slice = transaction.runApart([&, table = key, index] {
                // Counted from the worker's start, as the other lent slices are.
                m_slices.restart();
                for (;;) {
                    next = mergeSlice(table, *rows, next);
                    if (next < rows->Size() || m_slices.usedUp())
                        return;
                    const std::optional<const rapidjson::Value *> ready =
                        source.readyRows(index, m_slices.msLeft());
                    if (!ready)
                        return;
                    rows = *ready;
                    next = 0;
                    if (!rows)
                        return;
                }
            });
            co_await slice;
            if (rows && next >= rows->Size()) {
                QCoro::Task<const rapidjson::Value *> waiting = source.nextRows(index);
                rows = co_await waiting;
                next = 0;
            }
            // The slice runs across batches: the event loop turns once it is used up.
            if (m_slices.usedUp())
                co_await m_slices.turn();
        }
        if (qstrcmp(key, "parties") == 0) {
            QCoro::Task<> relinking = transaction.runApart([this] { relinkPersons(); });
            co_await relinking;
        }
        progress(step);
        co_await ClockPause{stepPauses ? stepPauseMs : 0};
        m_slices.restart();
    }

    if (const rapidjson::Value *invoice = source.settings(indexOf("invoice_settings"))) {
        mergeInvoiceSettings(*invoice);
        progress(invoiceSettingsStep);
        co_await ClockPause{stepPauses ? stepPauseMs : 0};
    }
    if (const rapidjson::Value *settings = source.settings(indexOf("app_settings"))) {
        mergeAppSettings(*settings);
        progress(appSettingsStep);
        co_await ClockPause{stepPauses ? stepPauseMs : 0};
    }
    m_db.announceReset(m_reason);
    // The COMMIT waits for the disk: a large merge's takes longer than the progress dialog may stand.
    // The log it leaves is copied into the book file on a worker after it, as after every commit.
    QCoro::Task<> committing = transaction.commitApart();
    co_await committing;
}

rapidjson::SizeType BackupMerge::mergeSlice(const char *key, const rapidjson::Value &rows,
                                            rapidjson::SizeType from)
{
    ImportCounters &counters = m_stats.of(key);
    rapidjson::SizeType i = from;
    const auto mergeAll = [&](auto tag) {
        using R = decltype(tag);
        // The clock is read every 8 rows: a row takes tens of microseconds, on a large book whose
        // pages are not in memory up to a millisecond.
        while (i < rows.Size()) {
            mergeRow<R>(key, rows[i], counters);
            ++i;
            if (i % 8 == 0 && m_slices.usedUp())
                return;
        }
    };
    const QLatin1String name(key);
    if (name == QLatin1String("categories"))
        mergeAll(Category{});
    else if (name == QLatin1String("wallets"))
        mergeAll(Wallet{});
    else if (name == QLatin1String("transactions"))
        mergeAll(Transaction{});
    else if (name == QLatin1String("persons"))
        mergeAll(Person{});
    else if (name == QLatin1String("ledger_transactions"))
        mergeAll(LedgerTransaction{});
    else if (name == QLatin1String("parties"))
        mergeAll(Party{});
    else if (name == QLatin1String("products"))
        mergeAll(Product{});
    else if (name == QLatin1String("purchases"))
        mergeAll(Purchase{});
    else if (name == QLatin1String("purchase_items"))
        mergeAll(PurchaseItem{});
    else if (name == QLatin1String("sales"))
        mergeAll(Sale{});
    else if (name == QLatin1String("sale_items"))
        mergeAll(SaleItem{});
    else if (name == QLatin1String("payment_history"))
        mergeAll(PaymentHistoryData{});
    else if (name == QLatin1String("product_returns"))
        mergeAll(ProductReturn{});
    else if (name == QLatin1String("product_return_items"))
        mergeAll(ProductReturnItem{});
    return i;
}

template <class R>
void BackupMerge::mergeRow(const char *key, const rapidjson::Value &element, ImportCounters &counters)
{
    try {
        R record = R::fromJson(element);
        const bool known = BackupRows::exists<R>(m_db, record.id);
        if constexpr (std::is_same_v<R, Wallet>) {
            // The wallet writes keep one default wallet among the active ones.
            if (known)
                m_db.updateWallet(record);
            else
                m_db.addWallet(WalletsCompanion{.id = record.id,
                                                .name = record.name,
                                                .balance = record.balance,
                                                .isDefault = record.isDefault,
                                                .order = record.order,
                                                .createdAt = record.createdAt,
                                                .status = record.status});
        } else if constexpr (std::is_same_v<R, Person>) {
            // The party may arrive later in the merge (parties come after persons): the link is
            // written now only when that party is already in the book, and again once parties are in.
            const std::optional<qint64> partyId = record.partyId;
            if (partyId)
                m_personParties.emplace_back(record.id, *partyId);
            if (!known || (partyId && !BackupRows::exists<Party>(m_db, *partyId)))
                record.partyId = std::nullopt;
            if (known)
                BackupRows::replaceWhole(m_db, record);
            else
                BackupRows::insertWithId(m_db, record);
        } else if constexpr (std::is_same_v<R, PurchaseItem> || std::is_same_v<R, SaleItem> ||
                             std::is_same_v<R, PaymentHistoryData> || std::is_same_v<R, ProductReturn> ||
                             std::is_same_v<R, ProductReturnItem>) {
            if (known)
                BackupRows::replaceKeepingCreation(m_db, record);
            else
                BackupRows::insertWithId(m_db, record);
        } else {
            if (known)
                BackupRows::replaceWhole(m_db, record);
            else
                BackupRows::insertWithId(m_db, record);
        }
        ++(known ? counters.replaced : counters.added);
    } catch (const std::exception &e) {
        rethrowUnlessTheRows(std::current_exception());
        qWarning().noquote() << errorLine(key) << e.what();
        ++counters.skipped;
    }
}

void BackupMerge::relinkPersons()
{
    for (const auto &[personId, partyId] : m_personParties) {
        try {
            if (BackupRows::exists<Party>(m_db, partyId) && BackupRows::exists<Person>(m_db, personId))
                BackupRows::linkPersonToParty(m_db, personId, partyId);
        } catch (const std::exception &e) {
            rethrowUnlessTheRows(std::current_exception());
            qWarning().noquote() << "Person import error: " << e.what();
        }
    }
    m_personParties.clear();
}

void BackupMerge::mergeInvoiceSettings(const rapidjson::Value &object)
{
    ImportCounters &counters = m_stats.of("invoice_settings");
    try {
        m_db.transaction([&] {
            if (!object.IsObject())
                refuse(QStringLiteral("\"invoice_settings\" must be an object"));
            const std::optional<InvoiceSetting> local = m_db.getInvoiceSettings();
            InvoiceSettingsCompanion values;
            values.companyName = textOr(object, "companyName", QStringLiteral("My Business"));
            const auto optionalText = [&](Value<std::optional<QString>> &field, const char *name) {
                if (member(object, name))
                    field = std::optional<QString>(textOr(object, name, QString()));
            };
            optionalText(values.companySubtitle, "companySubtitle");
            optionalText(values.companyLogoUrl, "companyLogoUrl");
            optionalText(values.companyPhone, "companyPhone");
            optionalText(values.companyEmail, "companyEmail");
            optionalText(values.companyAddress, "companyAddress");
            optionalText(values.signatureUrl, "signatureUrl");
            optionalText(values.authorizedPersonName, "authorizedPersonName");
            optionalText(values.authorizedPersonDesignation, "authorizedPersonDesignation");
            optionalText(values.termsAndConditions, "termsAndConditions");
            values.currency = textOr(object, "currency", QStringLiteral("Tk"));

            const rapidjson::Value *vat = member(object, "defaultVatRate");
            if (!vat)
                vat = member(object, "defaultTaxRate");
            if (vat && !vat->IsNumber())
                refuse(QStringLiteral("\"defaultVatRate\" must be a number"));
            if (vat && std::isnan(vat->GetDouble()))
                refuse(QStringLiteral("\"defaultVatRate\" must be a number a double can hold"));
            values.defaultVatRate = vat ? vat->GetDouble() : 0.0;

            values.purchaseInvoicePrefix = textOr(object, "purchaseInvoicePrefix", QStringLiteral("P-"));
            values.saleInvoicePrefix = textOr(object, "saleInvoicePrefix", QStringLiteral("S-"));
            values.returnInvoicePrefix = textOr(object, "returnInvoicePrefix", QStringLiteral("R-"));
            // A counter must be an integer (5.0 is not). An older file must not hand out numbers that
            // documents written since already carry: the larger counter wins.
            const auto counter = [&](const char *name, qint64 localValue) -> qint64 {
                const rapidjson::Value *value = member(object, name);
                if (value && !value->IsInt64())
                    refuse(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(name)));
                const qint64 fileValue = value ? value->GetInt64() : 1;
                return local ? std::max(fileValue, localValue) : fileValue;
            };
            values.purchaseInvoiceNextNumber =
                counter("purchaseInvoiceNextNumber", local ? local->purchaseInvoiceNextNumber : 0);
            values.saleInvoiceNextNumber =
                counter("saleInvoiceNextNumber", local ? local->saleInvoiceNextNumber : 0);
            values.returnInvoiceNextNumber =
                counter("returnInvoiceNextNumber", local ? local->returnInvoiceNextNumber : 0);
            m_db.updateInvoiceSettings(values);
            (local ? counters.replaced : counters.added) = 1;
        });
    } catch (const std::exception &e) {
        rethrowUnlessTheRows(std::current_exception());
        qWarning().noquote() << "Error importing invoice settings: " << e.what();
        counters.added = 0;
        counters.replaced = 0;
        counters.skipped = 1;
    }
}

void BackupMerge::mergeAppSettings(const rapidjson::Value &object)
{
    if (!object.IsObject())
        refuse(QStringLiteral("\"app_settings\" must be an object"));
    const auto readSwitch = [&](const char *name, const char *snakeName, bool fallback) {
        const rapidjson::Value *value = member(object, name);
        if (!value)
            value = member(object, snakeName);
        if (!value)
            return fallback;
        if (!value->IsBool())
            refuse(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(name)));
        return value->GetBool();
    };
    const bool offline = readSwitch("autoOfflineBackup", "auto_offline_backup", false);
    const bool online = readSwitch("autoOnlineBackup", "auto_online_backup", true);
    m_db.updateAppSettings(AppSettingsCompanion{.autoOfflineBackup = offline, .autoOnlineBackup = online});
    qInfo().noquote() << "📥 App Settings imported: offline=" << offline << ", online=" << online;
    m_appSettings = std::make_pair(offline, online);
}

namespace {

std::vector<int> arraysInMergeOrder(const BackupFileReader::Outline &outline)
{
    std::vector<int> keys;
    for (const auto &[key, step] : BackupMerge::tableSteps) {
        const int index = BackupDocument::keyIndex(QLatin1String(key));
        if (outline.kinds[size_t(index)] == BackupFileReader::MemberKind::Array)
            keys.push_back(index);
    }
    return keys;
}

} // namespace

BackupFileSource::BackupFileSource(const QString &path, const BackupFileReader::Outline &outline)
    : m_outline(outline), m_stream(path, outline, arraysInMergeOrder(outline))
{
}

QCoro::Task<const rapidjson::Value *> BackupFileSource::nextRows(int key)
{
    QCoro::Task<const rapidjson::Value *> reading = m_stream.nextRows(key);
    const rapidjson::Value *rows = co_await reading;
    if (rows)
        m_rows[size_t(key)] += rows->Size();
    co_return rows;
}

std::optional<const rapidjson::Value *> BackupFileSource::readyRows(int key, int waitMs)
{
    const std::optional<const rapidjson::Value *> rows = m_stream.readyRows(key, waitMs);
    if (rows && *rows)
        m_rows[size_t(key)] += (*rows)->Size();
    return rows;
}

const rapidjson::Value *BackupFileSource::settings(int key) const
{
    const rapidjson::Value *value = qstrcmp(BackupDocument::dataKeys[size_t(key)], "invoice_settings") == 0
                                        ? m_outline.invoiceSettings
                                        : m_outline.appSettings;
    return value && !value->IsNull() ? value : nullptr;
}
