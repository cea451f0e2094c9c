#include "account_service.h"

#include "core/socket_owner.h"
#include "json_object_check.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <coroutine>
#include <cstdio>
#include <utility>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/socket.h>
#endif

// ---- helpers -------------------------------------------------------------------------------------

struct AccountService::Account
{
    qint64 id = 0;
    QString name;
    QString email; // empty: none
    QString phone; // empty: none
    QString passwordRecord;
    bool emailVerified = false;
    bool phoneVerified = false;
    QString authMethod;
    bool isAdmin = false;
    QString profileImageUrl;
    QString createdAt;
};

// The account a request's token signs in, and the token's digest.
struct AccountService::Session
{
    Account account;
    QString tokenDigest;
};

// A refusal with its status and "detail", thrown by the handlers and turned into the answer.
class AccountService::Refusal
{
public:
    Refusal(int status, QString detail) : status(status), detail(std::move(detail)) {}
    int status;
    QString detail;
};

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

AccountService::Reply answer(int status, const QJsonObject &object)
{
    return {status, json(object), "application/json", {}};
}

AccountService::Reply detail(int status, const QString &text)
{
    return answer(status, {{QStringLiteral("detail"), text}});
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QString randomToken()
{
    return QString::fromLatin1(
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A text value of the body, trimmed; empty when absent or not text.
QString textOf(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// A password exactly as typed.
QString passwordOf(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QString normalEmail(const QString &email)
{
    return email.trimmed().toLower();
}

bool plausibleEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

// One number has one spelling: the national form the app's phone field asks for ("01XXXXXXXXX"),
// whether it was typed so or as "+880 1...", "880 1..." or "00880 1...". Other numbers keep their
// digits and a leading "+".
QString normalPhone(const QString &phone)
{
    QString out = phone.trimmed();
    out.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    static const QRegularExpression international(QStringLiteral(R"(^(?:\+|00)?880(1\d{9})$)"));
    if (const auto match = international.match(out); match.hasMatch())
        return QLatin1Char('0') + match.captured(1);
    return out;
}

// A name is shown in the app, the outbox and the stand-in: no control characters (NUL, line breaks)
// and no marks that turn the direction of the text around it (U+202E and its kin).
bool plainName(const QString &name)
{
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return c.category() == QChar::Other_Control || u == 0x200E || u == 0x200F ||
               (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
}

bool plausiblePhone(const QString &phone)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\+?\d{6,15}$)"));
    return pattern.match(phone).hasMatch();
}

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

constexpr qsizetype maxImageAddressLength = 2048;

constexpr qint64 hourMs = 60 * 60 * 1000;
constexpr qint64 dayMs = 24 * hourMs;

// Whole seconds and minutes of a wait, rounded up: a client that waits that long is let in.
qint64 secondsOf(qint64 ms)
{
    return std::max<qint64>(1, (ms + 999) / 1000);
}

qint64 minutesOf(qint64 ms)
{
    return std::max<qint64>(1, (ms + 59'999) / 60'000);
}

QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool isLoopbackRedirect(const QUrl &url)
{
    // It is stored with the grant until the exchange.
    if (url.toString().size() > 2048 || !url.isValid() || url.scheme() != QLatin1String("http") ||
        url.port() <= 0)
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

// Whether `password` is the one of a stored record (below). Runs on a worker thread.
bool passwordMatches(const QString &password, const QString &record);

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString qtext(const SQLite::Column &column)
{
    return column.isNull() ? QString() : QString::fromStdString(column.getString());
}

} // namespace

// ---- set-up --------------------------------------------------------------------------------------

AccountService::AccountService(Options options) : m_options(std::move(options))
{
    m_db = std::make_unique<SQLite::Database>(utf8(m_options.databasePath),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    m_db->exec("PRAGMA foreign_keys=ON");
    m_backupFolder = m_options.backupFolder;
    if (m_backupFolder.isEmpty() && m_options.databasePath == QLatin1String(":memory:")) {
        m_scratchFolder = std::make_unique<QTemporaryDir>();
        m_backupFolder = m_scratchFolder->path();
    } else if (m_backupFolder.isEmpty()) {
        m_backupFolder = QFileInfo(m_options.databasePath).dir().filePath(QStringLiteral("backups"));
    }
    if (!QDir().mkpath(m_backupFolder))
        throw std::runtime_error("cannot create the backup folder " + utf8(m_backupFolder));
    // Backups are the books of their owners alone.
    QFile::setPermissions(m_backupFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    initSchema();
    m_hashers.setMaxThreadCount(std::max(1, m_options.hashThreads));
    // What a password check costs here, until real ones tell.
    QElapsedTimer timer;
    timer.start();
    passwordMatches(QString(), unmatchableRecord());
    m_checkMs.store(timer.elapsed());
}

AccountService::AccountService() : AccountService(Options()) {}

AccountService::~AccountService()
{
    // A hashing that ends now posts to this object, which must still be there to drop the post.
    m_hashers.waitForDone();
}

void AccountService::initSchema()
{
    m_db->exec(R"(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  email TEXT UNIQUE,
  phone TEXT UNIQUE,
  password TEXT,
  email_verified INTEGER NOT NULL DEFAULT 0,
  phone_verified INTEGER NOT NULL DEFAULT 0,
  auth_method TEXT NOT NULL,
  is_admin INTEGER NOT NULL DEFAULT 0,
  profile_image_url TEXT,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS one_time_codes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
  contact TEXT NOT NULL,
  purpose TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  sent_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  tries_left INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS one_time_codes_contact ON one_time_codes (contact, purpose);
CREATE TABLE IF NOT EXISTS throttle_events (
  subject TEXT NOT NULL,
  kind TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS throttle_events_subject ON throttle_events (subject, kind, at);
CREATE INDEX IF NOT EXISTS throttle_events_at ON throttle_events (at);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  last_used_at INTEGER);
CREATE TABLE IF NOT EXISTS reset_tokens (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS proven_contacts (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  contact TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, contact));
CREATE TABLE IF NOT EXISTS backups (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  document BLOB NOT NULL,
  updated_at TEXT NOT NULL,
  file_size INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_clashes (
  phone TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS form_tokens (
  token_hash TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS google_codes (
  code_hash TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  name TEXT NOT NULL,
  challenge TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0);
)");
    // Earlier versions kept codes, which last minutes, in a table whose codes all needed an account
    // (the browser sign-in now sends codes to addresses without one): they are not carried over.
    m_db->exec("DROP TABLE IF EXISTS codes");
    // Their tokens did not lapse; from now on they do, counted from their last use or their making.
    SQLite::Statement renewal(*m_db, "SELECT 1 FROM pragma_table_info('tokens') WHERE name = 'last_used_at'");
    if (!renewal.executeStep())
        m_db->exec("ALTER TABLE tokens ADD COLUMN last_used_at INTEGER");
    renewal.reset();
    respellPhones();
    moveStoredDocumentsToFiles();
}

void AccountService::moveStoredDocumentsToFiles()
{
    QList<qint64> stored;
    {
        SQLite::Statement query(*m_db, "SELECT account_id FROM backups WHERE length(document) > 0");
        while (query.executeStep())
            stored.append(query.getColumn(0).getInt64());
    }
    // One at a time: each was at most as large as a body the earlier versions read whole.
    for (const qint64 accountId : stored) {
        SQLite::Statement query(*m_db, "SELECT document FROM backups WHERE account_id = ?");
        query.bind(1, static_cast<int64_t>(accountId));
        query.executeStep();
        const SQLite::Column column = query.getColumn(0);
        QSaveFile file(backupPath(accountId));
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(static_cast<const char *>(column.getBlob()), column.getBytes()) != column.getBytes() ||
            !file.commit())
            throw std::runtime_error("cannot write " + utf8(file.fileName()) + ": " +
                                     utf8(file.errorString()));
        query.reset();
        SQLite::Statement clear(*m_db, "UPDATE backups SET document = X'' WHERE account_id = ?");
        clear.bind(1, static_cast<int64_t>(accountId));
        clear.exec();
    }
}

void AccountService::respellPhones()
{
    // Numbers stored before they had one spelling take it now. Two accounts whose numbers are two
    // spellings of one number cannot both have it, and neither may stand for the other: the number
    // finds neither (a sign-in, reset, code or registration with it gets a clear refusal), so no
    // count or code made for one reaches the other, and both still sign in by e-mail. Worked out
    // anew at every start, so a clash one of them has resolved is gone.
    QHash<QString, QList<QPair<qint64, QString>>> byNumber;
    {
        SQLite::Statement query(*m_db, "SELECT id, phone FROM accounts WHERE phone IS NOT NULL");
        while (query.executeStep()) {
            const QString stored = qtext(query.getColumn(1));
            byNumber[normalPhone(stored)].append({query.getColumn(0).getInt64(), stored});
        }
    }
    SQLite::Transaction transaction(*m_db);
    m_db->exec("DELETE FROM phone_clashes");
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        if (it.value().size() > 1) {
            QStringList ids;
            for (const auto &[id, stored] : it.value())
                ids << QString::number(id);
            qWarning().noquote() << "accounts" << ids.join(QLatin1Char(',')) << "have one phone number in"
                                 << "different spellings: it signs in neither";
            SQLite::Statement clash(*m_db, "INSERT INTO phone_clashes (phone) VALUES (?)");
            clash.bind(1, utf8(it.key()));
            clash.exec();
            continue;
        }
        const auto &[id, stored] = it.value().constFirst();
        if (stored == it.key())
            continue;
        SQLite::Statement update(*m_db, "UPDATE accounts SET phone = ? WHERE id = ?");
        update.bind(1, utf8(it.key()));
        update.bind(2, static_cast<int64_t>(id));
        update.exec();
    }
    transaction.commit();
}

namespace {

const char *const passedKey = "tolven-gate-passed";
const char *const arrivedKey = "tolven-gate-arrived";

// Looks at each connection's request head before the HTTP server reads any of it: the server reads a
// whole request into memory, however large it says it is, and waits for it however long it takes.
// So a backup upload never reaches it: once its head is here, the connection goes to `takeUpload`.
// Any other body longer than `smallBody` is refused by its announced length before it is read; a
// request has a few seconds to arrive whole (an upload its head); connections are capped, and when
// all are in use the one that has waited longest for its request makes room. Each connection carries
// one request (answers close it), so that every request passes here.
class RequestGate : public QTcpServer
{
public:
    struct Limits
    {
        qint64 smallBody;
        int arrivalMs;
        int maxConnections;
    };
    // Takes the connection of an upload whose head (a request without body) has come, with the
    // body's announced length and the size of the head, which is still to be read.
    using TakeUpload =
        std::function<void(QTcpSocket *, const AccountService::Request &, std::optional<qint64>, qsizetype)>;

    RequestGate(Limits limits, TakeUpload takeUpload, QObject *parent)
        : QTcpServer(parent), m_limits(limits), m_takeUpload(std::move(takeUpload))
    {
    }

    // The HTTP server has the request of `socket` whole: no deadline for it, and nothing more is read.
    static void arrived(QTcpSocket *socket)
    {
        socket->setProperty(arrivedKey, true);
        socket->setReadBufferSize(1);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        m_open.removeAll(nullptr);
        if (m_open.size() >= m_limits.maxConnections) {
            const auto slowest =
                std::find_if(m_open.cbegin(), m_open.cend(), [](const QPointer<QTcpSocket> &open) {
                    return open && !open->property(arrivedKey).toBool();
                });
            if (slowest != m_open.cend()) {
                QPointer<QTcpSocket> evicted = *slowest;
                m_open.erase(slowest);
                evicted->abort();
            }
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor) || m_open.size() >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_open.append(socket);
        socket->setReadBufferSize(headLimit);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, [socket] {
            if (!socket->property(passedKey).toBool())
                socket->deleteLater();
        });
        expireAfter(socket, m_limits.arrivalMs);
    }

private:
    static constexpr qint64 headLimit = 16 * 1024;

    static void expireAfter(QTcpSocket *socket, int ms)
    {
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            if (!socket->property(arrivedKey).toBool())
                socket->abort();
        });
        deadline->start(ms);
    }

    void inspect(QTcpSocket *socket)
    {
        const QByteArray head = socket->peek(headLimit);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head.size() >= headLimit)
                refuse(socket, 431, "Request header fields too large");
            return;
        }
        const QList<QByteArray> lines = head.left(end).split('\n');
        const QList<QByteArray> request = lines.constFirst().trimmed().split(' ');
        if (request.size() != 3)
            return refuse(socket, 400, "Bad request");
        AccountService::Request call;
        std::optional<qint64> length;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                return refuse(socket, 400, "Bad request");
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "transfer-encoding")
                return refuse(socket, 411, "A body needs its Content-Length");
            if (name == "authorization")
                call.authorization = value;
            else if (name == "content-type")
                call.contentType = value;
            else if (name == "host")
                call.host = value;
            else if (name == "origin")
                call.origin = value;
            if (name == "content-length") {
                bool ok = false;
                const qint64 announced = value.toLongLong(&ok);
                if (!ok || announced < 0 || (length && *length != announced) || value.size() > 18)
                    return refuse(socket, 400, "Bad Content-Length");
                length = announced;
            }
        }
        const QByteArray path = request[1].split('?').constFirst();
        if (request[0] == "POST" && path == "/backup/upload") {
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            const QUrl target(QString::fromLatin1(request[1]));
            call.method = request[0];
            call.path = target.path();
            call.query = QUrlQuery(target);
            m_takeUpload(socket, call, length, end + 4);
            return;
        }
        if (length.value_or(0) > m_limits.smallBody)
            return refuse(socket, 413, "Request too large");
        // No more than the request is buffered, in pieces as it comes; what a client sends after it is
        // left unread.
        socket->setReadBufferSize(end + 4 + std::max<qint64>(length.value_or(0), 1));
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        socket->setProperty(passedKey, true);
        addPendingConnection(socket);
        emit newConnection();
        // What has arrived is already buffered: the HTTP server reads it now.
        emit socket->readyRead();
    }

    static void refuse(QTcpSocket *socket, int status, const char *detail)
    {
        const QByteArray body = QByteArray(R"({"detail":")") + detail + "\"}";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + detail +
                      "\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    Limits m_limits;
    TakeUpload m_takeUpload;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 421:
        return "Misdirected Request";
    case 507:
        return "Insufficient Storage";
    default:
        return "Error";
    }
}

// The status line and headers of `reply`, whose body has `length` bytes, for a connection that the
// HTTP server does not write.
QByteArray rawHead(const AccountService::Reply &reply, qint64 length)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) +
                      "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + QByteArray::number(length) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    return head + "\r\n";
}

// Sends a reply whose body is a file (a stored backup) a piece at a time, as the client takes it, so
// that a backup of any size is never held whole; then closes the connection.
class FileReply : public QObject
{
public:
    static constexpr qint64 pieceBytes = 1024 * 1024;

    FileReply(QTcpSocket *socket, const AccountService::Reply &reply)
        : QObject(socket), m_socket(socket), m_file(reply.bodyFile)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "not sent:" << m_file.errorString();
            socket->abort();
            return;
        }
        socket->write(rawHead(reply, m_file.size()));
        connect(socket, &QTcpSocket::bytesWritten, this, &FileReply::send);
        send();
    }

private:
    void send()
    {
        while (!m_file.atEnd() && m_socket->bytesToWrite() < pieceBytes) {
            const QByteArray piece = m_file.read(pieceBytes);
            if (piece.isEmpty()) {
                qWarning().noquote() << "not sent whole:" << m_file.errorString();
                m_socket->abort();
                return;
            }
            m_socket->write(piece);
        }
        if (m_file.atEnd() && !std::exchange(m_sent, true))
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    QFile m_file;
    bool m_sent = false;
};

} // namespace

quint16 AccountService::listen(const QHostAddress &address, quint16 port)
{
    int maxConnections = std::max(1, m_options.maxConnections);
#ifdef Q_OS_UNIX
    // Below the open-file limit, with room for the database and the rest.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        maxConnections = int(std::clamp<rlim_t>(files.rlim_cur / 2, 1, rlim_t(maxConnections)));
#endif
    const RequestGate::Limits limits{m_options.maxSmallBodyBytes, m_options.requestArrivalSeconds * 1000,
                                     maxConnections};
    m_server = std::make_unique<QHttpServer>();
    auto *gate = new RequestGate(
        limits,
        [this](QTcpSocket *socket, const Request &head, std::optional<qint64> length, qsizetype headSize) {
            receiveUpload(socket, head, length, headSize);
        },
        m_server.get());
    if (!gate->listen(address, port))
        return 0;
    m_server->bind(gate);
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        QTcpSocket *socket = responder.socket();
        // One request a connection: a second one sent before the answer is not taken.
        if (socket->property(arrivedKey).toBool())
            return;
        RequestGate::arrived(socket);
        // Every client on this machine has a loopback address: a local one is told by its user.
        const QHostAddress from = socket->peerAddress();
        const std::optional<uint> user =
            from.isLoopback()
                ? SocketOwner::peerUser(from, socket->peerPort(), socket->localAddress(), socket->localPort())
                : std::nullopt;
        Request r{AccountService::methodName(request.method()),
                  request.url().path(),
                  QUrlQuery(request.url()),
                  request.value("Authorization"),
                  request.value("Content-Type"),
                  request.body(),
                  request.value("Host"),
                  request.value("Origin"),
                  user ? "uid " + QByteArray::number(*user) : "address " + from.toString().toLatin1()};
        // Answered when the answer is ready (a hashing may still run); not at all when the client has
        // gone by then, with its socket.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        QCoro::connect(respond(std::move(r)), socket, [held, socket](const Reply &reply) {
            if (!reply.bodyFile.isEmpty()) {
                new FileReply(socket, reply);
                return;
            }
            held->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
            held->writeHeader("Content-Type", reply.contentType);
            held->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
            held->writeHeader("Cache-Control", "no-store");
            held->writeHeader("Connection", "close");
            for (const auto &header : reply.headers)
                held->writeHeader(header.first, header.second);
            held->writeBody(reply.body);
            socket->disconnectFromHost();
        });
    });
    m_port = gate->serverPort();
    return m_port;
}

QString AccountService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

qint64 AccountService::nowMs() const
{
    return m_options.now().toMSecsSinceEpoch();
}

// ---- dispatch ------------------------------------------------------------------------------------

AccountService::Reply AccountService::handle(const Request &request)
{
    Reply reply = QCoro::waitFor(respond(request));
    if (!reply.bodyFile.isEmpty()) {
        QFile file(reply.bodyFile);
        if (file.open(QIODevice::ReadOnly))
            reply.body = file.readAll();
        reply.bodyFile.clear();
    }
    return reply;
}

QCoro::Task<AccountService::Reply> AccountService::respond(Request request)
{
    Reply reply;
    try {
        requireUnforged(request);
        auto routed = route(request);
        reply = co_await routed;
    } catch (const Refusal &refusal) {
        reply = detail(refusal.status, refusal.detail);
    } catch (const std::exception &e) {
        qWarning().noquote() << "account service error:" << e.what();
        reply = detail(500, QStringLiteral("Internal server error"));
    }
    // Method, path and status only: bodies carry passwords, codes and tokens.
    qInfo().noquote() << request.method << request.path << reply.status;
    co_return reply;
}

namespace {

const QLatin1String standInPath("/o/oauth2/v2/auth");

// Whether `host` (a "Host" header) names this service: "localhost" or an address, with its port. A
// page of another site whose name was made to resolve to 127.0.0.1 still sends its own name.
bool ownHost(const QByteArray &host, quint16 port)
{
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(host));
    if (!url.isValid() || !url.userInfo().isEmpty() || !url.path().isEmpty())
        return false;
    const QString name = url.host();
    const bool ours = name == QLatin1String("localhost") || !QHostAddress(name).isNull();
    return ours && (port == 0 || url.port(80) == port);
}

QByteArray mediaType(const QByteArray &contentType)
{
    return contentType.split(';').constFirst().trimmed().toLower();
}

} // namespace

void AccountService::requireUnforged(const Request &request) const
{
    if (!request.host.isEmpty() && !ownHost(request.host, m_port))
        throw Refusal(421, QStringLiteral("This service answers only at its own address"));
    // The stand-in is a page of its own, whose form the browser posts with the Origin "null".
    if (request.path == standInPath)
        return;
    // The app sends no Origin; a browser sends the page's.
    if (!request.origin.isEmpty() && request.origin.toLower() != "http://" + request.host.toLower())
        throw Refusal(403, QStringLiteral("Calls from web pages are not accepted"));
    // A page may post text/plain or a form without asking; application/json it may not.
    if ((request.method == "POST" || request.method == "PUT") &&
        mediaType(request.contentType) != "application/json")
        throw Refusal(415, QStringLiteral("The request body must be application/json"));
}

void AccountService::forgetLapsedRegistrations()
{
    // ISO texts of one format order as their times do.
    SQLite::Statement lapse(*m_db, "DELETE FROM accounts WHERE email_verified = 0 AND phone_verified = 0 "
                                   "AND created_at < ?");
    lapse.bind(1, utf8(isoUtc(m_options.now().addSecs(-qint64(m_options.unconfirmedLifetimeSeconds)))));
    lapse.exec();
}

QCoro::Task<AccountService::Reply> AccountService::route(Request request)
{
    const QByteArray &method = request.method;
    const QString &path = request.path;
    // A registration nobody confirmed keeps its contact from its owner only for a while.
    forgetLapsedRegistrations();

    if (path == standInPath) {
        if (method == "GET")
            co_return authorisationPage(request);
        if (method == "POST") {
            auto answered = authorisationAnswer(request);
            co_return co_await answered;
        }
        co_return detail(405, QStringLiteral("Method Not Allowed"));
    }
    if (path == QLatin1String("/auth/app/version") && method == "GET") {
        co_return answer(200, {{"latest_version", m_options.latestVersion},
                               {"download_url", m_options.downloadUrl},
                               {"force_update", false},
                               {"release_notes", m_options.releaseNotes}});
    }

    if (request.body.size() > m_options.maxBodyBytes)
        co_return detail(413, QStringLiteral("Request too large"));
    QJsonObject body;
    if (!request.body.isEmpty() && method != "GET") {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            co_return detail(400, QStringLiteral("The request body must be a JSON object"));
        body = document.object();
    }

    // The calls that hash a password, which they do on a worker thread.
    struct Hashing
    {
        const char *method;
        const char *path;
        std::function<QCoro::Task<Reply>()> run;
    };
    const Hashing hashing[] = {
        {"POST", "/auth/register/email", [&] { return registerAccount(body, false); }},
        {"POST", "/auth/register/phone", [&] { return registerAccount(body, true); }},
        {"POST", "/auth/login/email", [&] { return login(body, false, request.peer); }},
        {"POST", "/auth/login/phone", [&] { return login(body, true, request.peer); }},
        {"POST", "/auth/password/reset", [&] { return resetPassword(body); }},
    };
    for (const auto &call : hashing) {
        if (method == call.method && path == QLatin1String(call.path)) {
            auto running = call.run();
            co_return co_await running;
        }
    }
    if (method == "POST" && path == QLatin1String("/auth/password/change")) {
        auto changing = changePassword(requireToken(request), body, request.peer);
        co_return co_await changing;
    }
    if (method == "POST" && path == QLatin1String("/auth/password/set")) {
        auto setting = setPassword(requireToken(request).account, body);
        co_return co_await setting;
    }

    struct Open
    {
        const char *method;
        const char *path;
        std::function<Reply(const QJsonObject &)> run;
    };
    const Open open[] = {
        {"POST", "/auth/verify-otp", [&](const QJsonObject &b) { return verifyOtp(b, request.peer); }},
        {"POST", "/auth/resend-otp", [&](const QJsonObject &b) { return resendOtp(b); }},
        {"POST", "/auth/password/forgot", [&](const QJsonObject &b) { return forgotPassword(b); }},
        {"POST", "/auth/password/verify-otp",
         [&](const QJsonObject &b) { return verifyForgotOtp(b, request.peer); }},
        {"POST", "/auth/google/desktop", [&](const QJsonObject &b) { return googleDesktop(b); }},
    };
    for (const auto &call : open)
        if (method == call.method && path == QLatin1String(call.path))
            co_return call.run(body);

    struct Signed
    {
        const char *method;
        const char *path;
        std::function<Reply(const Session &)> run;
    };
    const Signed withToken[] = {
        {"POST", "/auth/send-verification-otp",
         [&](const Session &s) { return sendVerificationOtp(s.account); }},
        {"POST", "/auth/send-update-otp", [&](const Session &s) { return sendUpdateOtp(s.account, body); }},
        {"GET", "/auth/profile", [&](const Session &s) { return answer(200, userJson(s.account)); }},
        {"PUT", "/auth/profile/update", [&](const Session &s) { return updateProfile(s.account, body); }},
        {"DELETE", "/auth/account/delete", [&](const Session &s) { return deleteAccount(s.account); }},
        {"POST", "/backup/upload", [&](const Session &s) { return uploadBackup(s.account, request.body); }},
        {"GET", "/backup/download", [&](const Session &s) { return downloadBackup(s.account); }},
        {"GET", "/backup/status", [&](const Session &s) { return backupStatus(s.account); }},
    };
    for (const auto &call : withToken)
        if (method == call.method && path == QLatin1String(call.path))
            co_return call.run(requireToken(request));

    co_return detail(404, QStringLiteral("Not Found"));
}

// ---- accounts ------------------------------------------------------------------------------------

std::optional<AccountService::Account> AccountService::accountById(qint64 id) const
{
    SQLite::Statement query(
        *m_db, "SELECT id, name, email, phone, password, email_verified, phone_verified, "
               "auth_method, is_admin, profile_image_url, created_at FROM accounts WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep())
        return std::nullopt;
    Account a;
    a.id = query.getColumn(0).getInt64();
    a.name = qtext(query.getColumn(1));
    a.email = qtext(query.getColumn(2));
    a.phone = qtext(query.getColumn(3));
    a.passwordRecord = qtext(query.getColumn(4));
    a.emailVerified = query.getColumn(5).getInt() != 0;
    a.phoneVerified = query.getColumn(6).getInt() != 0;
    a.authMethod = qtext(query.getColumn(7));
    a.isAdmin = query.getColumn(8).getInt() != 0;
    a.profileImageUrl = qtext(query.getColumn(9));
    a.createdAt = qtext(query.getColumn(10));
    return a;
}

std::optional<AccountService::Account> AccountService::accountByContact(const QString &column,
                                                                        const QString &value) const
{
    if (column == QLatin1String("phone")) {
        SQLite::Statement clash(*m_db, "SELECT 1 FROM phone_clashes WHERE phone = ?");
        clash.bind(1, utf8(value));
        if (clash.executeStep())
            throw Refusal(400, QStringLiteral("This phone number belongs to more than one account. Sign in "
                                              "with your email address"));
    }
    // `column` is one of two fixed names, never user input.
    const std::string sql = column == QLatin1String("email") ? "SELECT id FROM accounts WHERE email = ?"
                                                             : "SELECT id FROM accounts WHERE phone = ?";
    SQLite::Statement query(*m_db, sql);
    query.bind(1, utf8(value));
    if (!query.executeStep())
        return std::nullopt;
    return accountById(query.getColumn(0).getInt64());
}

bool AccountService::heldByOther(const Account &account, const QString &column, const QString &value) const
{
    // A registration still waiting for its code does not hold its contact against someone who proves it.
    const auto other = accountByContact(column, value);
    return other && other->id != account.id && (other->emailVerified || other->phoneVerified);
}

AccountService::Session AccountService::requireToken(const Request &request)
{
    const QByteArray header = request.authorization.trimmed();
    if (!header.startsWith("Bearer ") || header.size() <= 7)
        throw Refusal(401, QStringLiteral("Not authenticated"));
    const std::string digest = utf8(sha256Hex(header.mid(7).trimmed()));
    SQLite::Statement query(
        *m_db, "SELECT account_id, COALESCE(last_used_at, created_at) FROM tokens WHERE token_hash = ?");
    query.bind(1, digest);
    if (!query.executeStep())
        throw Refusal(401, QStringLiteral("Invalid or expired token"));
    const qint64 accountId = query.getColumn(0).getInt64();
    const bool lapsed =
        query.getColumn(1).getInt64() + qint64(m_options.tokenLifetimeSeconds) * 1000 <= nowMs();
    query.reset();
    if (lapsed) {
        SQLite::Statement remove(*m_db, "DELETE FROM tokens WHERE token_hash = ?");
        remove.bind(1, digest);
        remove.exec();
        throw Refusal(401, QStringLiteral("Invalid or expired token"));
    }
    const auto account = accountById(accountId);
    if (!account)
        throw Refusal(401, QStringLiteral("Invalid or expired token"));
    SQLite::Statement renew(*m_db, "UPDATE tokens SET last_used_at = ? WHERE token_hash = ?");
    renew.bind(1, static_cast<int64_t>(nowMs()));
    renew.bind(2, digest);
    renew.exec();
    return {*account, QString::fromStdString(digest)};
}

QJsonObject AccountService::userJson(const Account &a) const
{
    auto orNull = [](const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
    return {{"id", a.id},
            {"name", a.name},
            {"email", orNull(a.email)},
            {"phone", orNull(a.phone)},
            {"email_verified", a.emailVerified},
            {"phone_verified", a.phoneVerified},
            {"auth_method", a.authMethod},
            {"is_admin", a.isAdmin},
            {"profile_image_url", orNull(a.profileImageUrl)},
            {"created_at", a.createdAt}};
}

AccountService::Reply AccountService::signedIn(qint64 accountId)
{
    const QString token = randomToken();
    SQLite::Statement insert(
        *m_db, "INSERT INTO tokens (token_hash, account_id, created_at, last_used_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, utf8(sha256Hex(token.toLatin1())));
    insert.bind(2, static_cast<int64_t>(accountId));
    insert.bind(3, static_cast<int64_t>(nowMs()));
    insert.bind(4, static_cast<int64_t>(nowMs()));
    insert.exec();
    const auto account = accountById(accountId);
    return answer(200, {{"access_token", token}, {"token_type", "bearer"}, {"user", userJson(*account)}});
}

namespace {

// The stored record of a password: salted PBKDF2. Runs on a worker thread.
QString passwordRecord(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

// Runs on a worker thread.
bool passwordMatches(const QString &password, const QString &record)
{
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    const int iterations = parts[1].toInt();
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (iterations <= 0 || salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, iterations, quint64(expected.size()));
    return constantTimeEquals(key, expected);
}

// Resumes the coroutine that awaits it on `context`'s thread after `ms`; not at all when `context` is
// gone by then.
class Pause
{
public:
    Pause(QObject *context, qint64 ms) : m_context(context), m_ms(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QTimer::singleShot(std::chrono::milliseconds(m_ms), m_context, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

private:
    QObject *m_context;
    qint64 m_ms;
};

// Resumes the coroutine that awaits it on `context`'s thread with what `work` gave on a thread of
// `pool`. A coroutine whose context is gone by then is not resumed.
template <typename Result> class PoolWork
{
public:
    PoolWork(QThreadPool &pool, QObject *context, std::function<Result()> work)
        : m_pool(pool), m_context(context), m_work(std::move(work))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_pool.start([this, waiting] {
            m_result = m_work();
            QMetaObject::invokeMethod(
                m_context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    Result await_resume() { return std::move(m_result); }

private:
    QThreadPool &m_pool;
    QObject *m_context;
    std::function<Result()> m_work;
    Result m_result{};
};

} // namespace

QString AccountService::unmatchableRecord() const
{
    // A random key is the derivation of no password anyone knows; checking against it costs what a
    // real check costs.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(m_options.passwordIterations)
        .arg(QString::fromLatin1(randomBytes(16).toBase64()),
             QString::fromLatin1(randomBytes(32).toBase64()));
}

template <typename Result> QCoro::Task<Result> AccountService::offThread(std::function<Result()> work)
{
    if (m_hashJobs >= m_options.hashQueue)
        throw Refusal(503, QStringLiteral("The service is busy. Please try again in a moment"));
    ++m_hashJobs;
    PoolWork<Result> job(m_hashers, this, std::move(work));
    Result result = co_await job;
    --m_hashJobs;
    co_return result;
}

QString AccountService::passwordRecordFor(const QString &contact) const
{
    const bool email = contact.contains(QLatin1Char('@'));
    const auto account = email ? accountByContact(QStringLiteral("email"), normalEmail(contact))
                               : accountByContact(QStringLiteral("phone"), normalPhone(contact));
    return account ? account->passwordRecord : QString();
}

// ---- throttles -----------------------------------------------------------------------------------

void AccountService::recordEvent(const QString &subject, const char *kind)
{
    // No window is longer than a day, except one set longer. Every subject's old events go, those of
    // made-up contacts too.
    const qint64 kept = std::max(
        {dayMs, qint64(m_options.signInWindowSeconds) * 1000, qint64(m_options.codeWindowSeconds) * 1000});
    SQLite::Statement forget(*m_db, "DELETE FROM throttle_events WHERE at <= ?");
    forget.bind(1, static_cast<int64_t>(nowMs() - kept));
    forget.exec();
    SQLite::Statement insert(*m_db, "INSERT INTO throttle_events (subject, kind, at) VALUES (?, ?, ?)");
    insert.bind(1, utf8(subject));
    insert.bind(2, kind);
    insert.bind(3, static_cast<int64_t>(nowMs()));
    insert.exec();
}

int AccountService::eventCount(const QString &subject, const char *kind, qint64 windowMs) const
{
    SQLite::Statement query(*m_db,
                            "SELECT COUNT(*) FROM throttle_events WHERE subject = ? AND kind = ? AND at > ?");
    query.bind(1, utf8(subject));
    query.bind(2, kind);
    query.bind(3, static_cast<int64_t>(nowMs() - windowMs));
    query.executeStep();
    return query.getColumn(0).getInt();
}

qint64 AccountService::blockedMs(const QString &subject, const char *kind, int limit, qint64 windowMs) const
{
    // The limit-th newest event within the window: once it has left the window, fewer than `limit` remain.
    SQLite::Statement query(*m_db, "SELECT at FROM throttle_events WHERE subject = ? AND kind = ? AND at > ? "
                                   "ORDER BY at DESC LIMIT 1 OFFSET ?");
    query.bind(1, utf8(subject));
    query.bind(2, kind);
    query.bind(3, static_cast<int64_t>(nowMs() - windowMs));
    query.bind(4, std::max(limit, 1) - 1);
    if (!query.executeStep())
        return 0;
    return std::max<qint64>(0, query.getColumn(0).getInt64() + windowMs - nowMs());
}

QCoro::Task<> AccountService::requirePassword(std::optional<Account> account, QString contact,
                                              QString password, QString refusal, QByteArray peer)
{
    // Counted per account and per contact typed: a contact without an account is locked as one with
    // an account would be, so that the lock tells nothing, and it locks no real account. (Text that
    // is no contact at all is not kept.) Each guesser has counts of its own: another local user's
    // wrong passwords never keep the owner's right one out.
    const QString guesser = QLatin1Char('|') + QString::fromLatin1(peer);
    QStringList subjects;
    if (!contact.isEmpty() && contact.size() <= 254)
        subjects << QStringLiteral("contact ") + contact + guesser;
    if (account)
        subjects << QStringLiteral("account %1").arg(account->id) + guesser;
    const qint64 window = qint64(m_options.signInWindowSeconds) * 1000;
    qint64 wait = 0;
    for (const QString &subject : subjects)
        wait =
            std::max(wait, blockedMs(subject, "wrong password", m_options.signInFailuresPerAccount, window));
    // Refused before the password is looked at, so that a locked sign-in tells a guesser nothing.
    if (wait > 0)
        throw Refusal(429, QStringLiteral("Too many failed sign-in attempts. Please try again in %1 minutes")
                               .arg(minutesOf(wait)));
    if (m_hashJobs >= m_options.hashQueue)
        throw Refusal(503, QStringLiteral("The service is busy. Please try again in a moment"));
    // Counted as wrong before the check, which runs a while on a worker: guesses sent together see
    // each other. The right password takes it back.
    for (const QString &subject : subjects)
        recordEvent(subject, "wrong password");
    if (!account || account->passwordRecord.isEmpty()) {
        // Nothing could match: the answer waits as long as a check takes, but holds no hashing
        // slot, so that sign-ins with made-up addresses never keep a real one waiting.
        co_await Pause(this, m_checkMs.load());
        throw Refusal(401, refusal);
    }
    const QString record = account->passwordRecord;
    std::atomic<qint64> *checkMs = &m_checkMs;
    auto checking = offThread<bool>([password, record, checkMs] {
        QElapsedTimer timer;
        timer.start();
        const bool matches = passwordMatches(password, record);
        checkMs->store(timer.elapsed());
        return matches;
    });
    const bool matches = co_await checking;
    // A reset or a deletion meanwhile makes the checked password an old one.
    const auto current = account ? accountById(account->id) : std::nullopt;
    if (!matches || !current || current->passwordRecord != record)
        throw Refusal(401, refusal);
    // The owner is back: earlier wrong guesses no longer bring the lock nearer.
    for (const QString &subject : subjects) {
        SQLite::Statement forget(*m_db, "DELETE FROM throttle_events WHERE subject = ? AND kind = ?");
        forget.bind(1, utf8(subject));
        forget.bind(2, "wrong password");
        forget.exec();
    }
}

// ---- one-time codes ------------------------------------------------------------------------------

qint64 AccountService::resendWaitMs(const QString &contact, const QString &purpose) const
{
    SQLite::Statement query(*m_db,
                            "SELECT MAX(sent_at) FROM one_time_codes WHERE contact = ? AND purpose = ?");
    query.bind(1, utf8(contact));
    query.bind(2, utf8(purpose));
    if (!query.executeStep() || query.getColumn(0).isNull())
        return 0;
    return std::max<qint64>(0, query.getColumn(0).getInt64() + qint64(m_options.codeResendSeconds) * 1000 -
                                   nowMs());
}

void AccountService::requireCodeMaySend(const QString &contact, const QString &purpose) const
{
    if (const qint64 wait = resendWaitMs(contact, purpose); wait > 0)
        throw Refusal(
            429, QStringLiteral("Please wait %1 seconds before requesting a new OTP").arg(secondsOf(wait)));
    if (const qint64 wait = blockedMs(contact, "code sent", m_options.codesPerWindow,
                                      qint64(m_options.codeWindowSeconds) * 1000);
        wait > 0)
        throw Refusal(
            429,
            QStringLiteral("Too many OTP requests. Please try again in %1 minutes").arg(minutesOf(wait)));
}

QString AccountService::issueCode(qint64 accountId, const QString &contact, const QString &purpose,
                                  bool toOutbox)
{
    requireCodeMaySend(contact, purpose);
    recordEvent(contact, "code sent");
    // Codes last minutes; a day on, not even the resend interval needs them.
    SQLite::Statement forget(*m_db, "DELETE FROM one_time_codes WHERE expires_at <= ?");
    forget.bind(1, static_cast<int64_t>(nowMs() - dayMs));
    forget.exec();
    // A new code replaces the earlier ones of the same contact and purpose.
    SQLite::Statement retire(
        *m_db, "UPDATE one_time_codes SET used = 1 WHERE contact = ? AND purpose = ? AND used = 0");
    retire.bind(1, utf8(contact));
    retire.bind(2, utf8(purpose));
    retire.exec();

    const QString code =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QLatin1Char('0'));
    SQLite::Statement insert(*m_db, "INSERT INTO one_time_codes (account_id, contact, purpose, code_hash, "
                                    "sent_at, expires_at, tries_left) VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (accountId == 0)
        insert.bind(1);
    else
        insert.bind(1, static_cast<int64_t>(accountId));
    insert.bind(2, utf8(contact));
    insert.bind(3, utf8(purpose));
    // An undelivered code is stored as the digest of a text no one can type in its place.
    const QString digested = toOutbox ? code : randomToken();
    insert.bind(4, utf8(sha256Hex((contact + QLatin1Char('|') + digested).toUtf8())));
    insert.bind(5, static_cast<int64_t>(nowMs()));
    insert.bind(6, static_cast<int64_t>(nowMs() + qint64(m_options.codeLifetimeSeconds) * 1000));
    insert.bind(7, m_options.codeTries);
    insert.exec();
    if (!toOutbox)
        return {};

    static const QHash<QString, QString> purposes = {
        {QStringLiteral("verify"), QStringLiteral("verification")},
        {QStringLiteral("update"), QStringLiteral("contact change")},
        {QStringLiteral("reset"), QStringLiteral("password reset")},
        {QStringLiteral("browser"), QStringLiteral("browser sign-in")}};
    const OutboxMessage message{m_options.now(), contact, purposes.value(purpose, purpose), code, {}};
    deliver(message, QStringLiteral("code %1  (%2, valid %3 min)")
                         .arg(message.code, message.purpose)
                         .arg(m_options.codeLifetimeSeconds / 60));
    emit codeSent(message);
    return code;
}

void AccountService::notify(const QString &contact, const QString &purpose, const QString &text)
{
    deliver({m_options.now(), contact, purpose, {}, text}, text);
}

void AccountService::deliver(const OutboxMessage &message, const QString &what)
{
    m_outbox.append(message);
    if (m_outbox.size() > m_options.outboxMessagesKept)
        m_outbox.remove(0, m_outbox.size() - m_options.outboxMessagesKept);
    const QString line = QStringLiteral("%1  to %2  %3")
                             .arg(message.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  message.to, what);
    if (m_options.printOutbox) {
        std::fprintf(stdout, "[outbox] %s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    if (!m_options.outboxPath.isEmpty()) {
        // A full file becomes the one earlier file, which it replaces: the outbox never takes more
        // than twice the bound.
        if (QFileInfo(m_options.outboxPath).size() >= m_options.outboxFileBytes) {
            const QString earlier = m_options.outboxPath + QStringLiteral(".1");
            QFile::remove(earlier);
            QFile::rename(m_options.outboxPath, earlier);
        }
        QFile file(m_options.outboxPath);
        // Codes are secrets: only the service's user may read them, whatever the umask.
        if (file.open(QIODevice::Append | QIODevice::Text,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file.write(line.toUtf8() + '\n');
        } else {
            qWarning().noquote() << "outbox file cannot be written:" << m_options.outboxPath;
        }
    }
}

QString AccountService::lastCodeFor(const QString &contact) const
{
    for (auto it = m_outbox.crbegin(); it != m_outbox.crend(); ++it)
        if (it->to == contact && !it->code.isEmpty())
            return it->code;
    return {};
}

qint64 AccountService::consumeCode(const QString &contact, const QString &purpose,
                                   std::optional<qint64> account, const QString &code, const QByteArray &peer)
{
    // Wrong codes are counted per guesser, so that a stranger's never cost the owner a try: per
    // code (a fresh code starts with tries of its own) and per contact and day, which bounds what
    // one guesser can try. A locked guesser is refused before the code is looked at, so that the
    // lock tells nothing.
    const QString guesser = QLatin1Char('|') + QString::fromLatin1(peer);
    const QString contactSubject = QStringLiteral("contact ") + contact + guesser;
    if (const qint64 wait = blockedMs(contactSubject, "wrong code", m_options.codeGuessesPerDay, dayMs);
        wait > 0)
        throw Refusal(
            429,
            QStringLiteral("Too many wrong attempts. Please try again in %1 minutes").arg(minutesOf(wait)));
    SQLite::Statement query(*m_db, account
                                       ? "SELECT id, account_id, code_hash, expires_at FROM one_time_codes "
                                         "WHERE contact = ? AND used = 0 AND purpose = ? AND account_id = ? "
                                         "ORDER BY id DESC LIMIT 1"
                                       : "SELECT id, account_id, code_hash, expires_at FROM one_time_codes "
                                         "WHERE contact = ? AND used = 0 AND purpose = ? "
                                         "ORDER BY id DESC LIMIT 1");
    query.bind(1, utf8(contact));
    query.bind(2, utf8(purpose));
    if (account)
        query.bind(3, static_cast<int64_t>(*account));
    if (!query.executeStep())
        throw Refusal(400, QStringLiteral("Invalid or expired OTP"));
    const qint64 id = query.getColumn(0).getInt64();
    const qint64 accountId = query.getColumn(1).getInt64();
    const QString stored = qtext(query.getColumn(2));
    const qint64 expiresAt = query.getColumn(3).getInt64();

    if (expiresAt <= nowMs())
        throw Refusal(400, QStringLiteral("OTP has expired. Please request a new one"));
    const QString codeSubject = QStringLiteral("code %1").arg(id) + guesser;
    const int spent = eventCount(codeSubject, "wrong code", dayMs);
    if (spent >= m_options.codeTries)
        throw Refusal(400, QStringLiteral("Too many wrong attempts. Please request a new OTP"));
    const QString given = sha256Hex((contact + QLatin1Char('|') + code.trimmed()).toUtf8());
    if (!constantTimeEquals(given.toLatin1(), stored.toLatin1())) {
        recordEvent(codeSubject, "wrong code");
        recordEvent(contactSubject, "wrong code");
        const int left =
            std::min(m_options.codeTries - spent - 1,
                     m_options.codeGuessesPerDay - eventCount(contactSubject, "wrong code", dayMs));
        if (left <= 0)
            throw Refusal(400, QStringLiteral("Too many wrong attempts. Please request a new OTP"));
        throw Refusal(400, left == 1 ? QStringLiteral("Invalid OTP. 1 attempt left")
                                     : QStringLiteral("Invalid OTP. %1 attempts left").arg(left));
    }
    SQLite::Statement use(*m_db, "UPDATE one_time_codes SET used = 1 WHERE id = ?");
    use.bind(1, static_cast<int64_t>(id));
    use.exec();
    return accountId;
}

// ---- the calls -----------------------------------------------------------------------------------

void AccountService::noticeRegistrationOfHeld(const Account &holder, const QString &contact)
{
    // Rationed as the code of a new registration would be, so that the answer tells nothing.
    requireCodeMaySend(contact, QStringLiteral("verify"));
    recordEvent(contact, "code sent");
    const bool confirmed = contact == holder.phone ? holder.phoneVerified : holder.emailVerified;
    // Whoever registered first keeps the password: a second registrant must not replace it, nor
    // have it confirmed for them by the owner of the contact.
    notify(contact, QStringLiteral("registration notice"),
           confirmed
               ? QStringLiteral("Someone tried to register a new Tolven account with this contact, which "
                                "already has one. If it was you, sign in, or reset the password.")
               : QStringLiteral("Someone tried to register a new Tolven account with this contact, which "
                                "has a registration waiting for its code. Whoever registered first signs "
                                "in to get a new code; if the contact is yours, reset the password to "
                                "take the account over."));
}

QCoro::Task<AccountService::Reply> AccountService::registerAccount(QJsonObject body, bool byPhone)
{
    const QString name = textOf(body, "name");
    const QString password = passwordOf(body, "password");
    const QString column = byPhone ? QStringLiteral("phone") : QStringLiteral("email");
    const QString contact = byPhone ? normalPhone(textOf(body, "phone")) : normalEmail(textOf(body, "email"));
    if (name.isEmpty())
        co_return detail(400, QStringLiteral("Name is required"));
    if (name.size() > 100)
        co_return detail(400, QStringLiteral("Name is too long"));
    if (!plainName(name))
        co_return detail(400, QStringLiteral("Name contains characters that are not allowed"));
    if (byPhone ? !plausiblePhone(contact) : !plausibleEmail(contact))
        co_return detail(400, byPhone ? QStringLiteral("Invalid phone number")
                                      : QStringLiteral("Invalid email address"));
    if (password.size() < 6)
        co_return detail(400, QStringLiteral("Password must be at least 6 characters"));
    if (password.size() > 128)
        co_return detail(400, QStringLiteral("Password is too long"));
    // Hashed whether the contact is held or not, so that both cost the same.
    const int iterations = m_options.passwordIterations;
    auto hashing =
        offThread<QString>([password, iterations] { return passwordRecord(password, iterations); });
    const QString record = co_await hashing;
    const Reply sent =
        answer(201, {{"message", byPhone ? "OTP sent to your phone" : "OTP sent to your email"},
                     {byPhone ? "phone" : "email", contact}});
    // A contact held by an account (perhaps registered while this one was hashed) is answered as a
    // free one is, and keeps its account as it is.
    if (const auto holder = accountByContact(column, contact)) {
        noticeRegistrationOfHeld(*holder, contact);
        co_return sent;
    }

    SQLite::Transaction transaction(*m_db);
    SQLite::Statement insert(*m_db, byPhone ? "INSERT INTO accounts (name, phone, password, auth_method, "
                                              "created_at) VALUES (?, ?, ?, 'phone', ?)"
                                            : "INSERT INTO accounts (name, email, password, auth_method, "
                                              "created_at) VALUES (?, ?, ?, 'email', ?)");
    insert.bind(1, utf8(name));
    insert.bind(2, utf8(contact));
    insert.bind(3, utf8(record));
    insert.bind(4, utf8(isoUtc(m_options.now())));
    insert.exec();
    issueCode(m_db->getLastInsertRowid(), contact, QStringLiteral("verify"));
    transaction.commit();
    co_return sent;
}

QCoro::Task<AccountService::Reply> AccountService::login(QJsonObject body, bool byPhone, QByteArray peer)
{
    const QString column = byPhone ? QStringLiteral("phone") : QStringLiteral("email");
    const QString contact = byPhone ? normalPhone(textOf(body, "phone")) : normalEmail(textOf(body, "email"));
    const QString password = passwordOf(body, "password");
    const QString refused = byPhone ? QStringLiteral("Invalid phone number or password")
                                    : QStringLiteral("Invalid email or password");
    // An account without a password (made by the browser sign-in) is refused as an unknown contact
    // is: saying that it signs in otherwise would tell that it exists.
    const auto account = contact.isEmpty() ? std::nullopt : accountByContact(column, contact);
    auto checking = requirePassword(account, contact, password, refused, peer);
    co_await checking;
    const bool verified = byPhone ? account->phoneVerified : account->emailVerified;
    if (!verified) {
        // Within the resend interval the code sent moments ago is still the one to type.
        if (resendWaitMs(contact, QStringLiteral("verify")) == 0)
            issueCode(account->id, contact, QStringLiteral("verify"));
        co_return detail(403, byPhone ? QStringLiteral("Phone not verified. OTP sent to your phone")
                                      : QStringLiteral("Email not verified. OTP sent to your email"));
    }
    co_return signedIn(account->id);
}

AccountService::Reply AccountService::verifyOtp(const QJsonObject &body, const QByteArray &peer)
{
    const QString otp = textOf(body, "otp");
    const QString phone = normalPhone(textOf(body, "phone"));
    const QString email = normalEmail(textOf(body, "email"));
    const QString contact = !phone.isEmpty() ? phone : email;
    if (contact.isEmpty())
        return detail(400, QStringLiteral("Email or phone is required"));
    if (otp.isEmpty())
        return detail(400, QStringLiteral("OTP is required"));

    // A contact that an account holds (confirmed or waiting for its code) is confirmed only by that
    // account's own code; a contact change code goes only to a contact that no account holds. So a
    // code made for one purpose or account never serves another.
    const auto holder =
        accountByContact(contact == phone ? QStringLiteral("phone") : QStringLiteral("email"), contact);
    const QString purpose = holder ? QStringLiteral("verify") : QStringLiteral("update");
    // A wrong code spends its try whatever happens next, so the check runs before the transaction.
    const qint64 accountId =
        consumeCode(contact, purpose, holder ? std::optional<qint64>(holder->id) : std::nullopt, otp, peer);
    SQLite::Transaction transaction(*m_db);
    if (purpose == QLatin1String("update")) {
        // Whoever holds the new contact is signed in by this answer, which the app's profile change
        // relies on; a mistyped contact would sign a stranger in, so the account's own contacts hear
        // of it.
        if (const auto account = accountById(accountId)) {
            for (const QString &own : {account->email, account->phone})
                if (!own.isEmpty() && own != contact)
                    notify(own, QStringLiteral("contact change notice"),
                           QStringLiteral("%1 was confirmed for your Tolven account and signed in to it. If "
                                          "you did not ask for this, reset your password and check the "
                                          "account's contacts in the profile.")
                               .arg(contact));
        }
        // The new contact is proven; the profile update that follows may now take it.
        SQLite::Statement prove(*m_db,
                                "INSERT OR REPLACE INTO proven_contacts (account_id, contact, expires_at) "
                                "VALUES (?, ?, ?)");
        prove.bind(1, static_cast<int64_t>(accountId));
        prove.bind(2, utf8(contact));
        prove.bind(3, static_cast<int64_t>(nowMs() + qint64(m_options.codeLifetimeSeconds) * 1000));
        prove.exec();
    } else {
        SQLite::Statement verify(*m_db,
                                 contact == phone && !phone.isEmpty()
                                     ? "UPDATE accounts SET phone_verified = 1 WHERE id = ? AND phone = ?"
                                     : "UPDATE accounts SET email_verified = 1 WHERE id = ? AND email = ?");
        verify.bind(1, static_cast<int64_t>(accountId));
        verify.bind(2, utf8(contact));
        verify.exec();
    }
    Reply reply = signedIn(accountId);
    transaction.commit();
    return reply;
}

AccountService::Reply AccountService::resendOtp(const QJsonObject &body)
{
    const QString phone = normalPhone(textOf(body, "phone"));
    const QString email = normalEmail(textOf(body, "email"));
    const QString contact = !phone.isEmpty() ? phone : email;
    if (contact.isEmpty())
        return detail(400, QStringLiteral("Email or phone is required"));
    // The code is sent again for what it was first sent for, as verify-otp takes it: the holder's
    // confirmation of a contact it holds, else the newest contact change to a contact nobody holds.
    const auto holder =
        accountByContact(contact == phone ? QStringLiteral("phone") : QStringLiteral("email"), contact);
    const QString purpose = holder ? QStringLiteral("verify") : QStringLiteral("update");
    SQLite::Statement pending(*m_db, holder ? "SELECT account_id FROM one_time_codes WHERE contact = ? AND "
                                              "purpose = 'verify' AND account_id = ? ORDER BY id DESC LIMIT 1"
                                            : "SELECT account_id FROM one_time_codes WHERE contact = ? AND "
                                              "purpose = 'update' ORDER BY id DESC LIMIT 1");
    pending.bind(1, utf8(contact));
    if (holder)
        pending.bind(2, static_cast<int64_t>(holder->id));
    // Nothing waits for a confirmed contact or one without an account: a code for it is rationed
    // alike but goes nowhere, so that the answer does not tell them apart from a pending one.
    const bool confirmed =
        holder && (contact == holder->phone ? holder->phoneVerified : holder->emailVerified);
    const bool waiting = pending.executeStep() && !confirmed;
    const qint64 accountId = waiting ? pending.getColumn(0).getInt64() : 0;
    pending.reset();
    SQLite::Transaction transaction(*m_db);
    issueCode(accountId, contact, waiting ? purpose : QStringLiteral("verify"), waiting);
    transaction.commit();
    return answer(200, {{"message", "OTP resent successfully"}});
}

AccountService::Reply AccountService::sendVerificationOtp(const Account &account)
{
    QStringList contacts;
    if (!account.email.isEmpty() && !account.emailVerified)
        contacts << account.email;
    if (!account.phone.isEmpty() && !account.phoneVerified)
        contacts << account.phone;
    if (contacts.isEmpty())
        return detail(400, QStringLiteral("Your contacts are already verified"));
    // Both or neither: a code printed to the outbox cannot be taken back.
    for (const QString &contact : contacts)
        requireCodeMaySend(contact, QStringLiteral("verify"));
    SQLite::Transaction transaction(*m_db);
    for (const QString &contact : contacts)
        issueCode(account.id, contact, QStringLiteral("verify"));
    transaction.commit();
    return answer(200, {{"message", "OTP sent successfully"}});
}

AccountService::Reply AccountService::sendUpdateOtp(const Account &account, const QJsonObject &body)
{
    const QString email = normalEmail(textOf(body, "email"));
    const QString phone = normalPhone(textOf(body, "phone"));
    if (email.isEmpty() && phone.isEmpty())
        return detail(400, QStringLiteral("Email or phone is required"));
    if (!email.isEmpty() && !plausibleEmail(email))
        return detail(400, QStringLiteral("Invalid email address"));
    if (!phone.isEmpty() && !plausiblePhone(phone))
        return detail(400, QStringLiteral("Invalid phone number"));
    for (const QString &contact : {email, phone})
        if (!contact.isEmpty())
            requireCodeMaySend(contact, QStringLiteral("update"));
    SQLite::Transaction transaction(*m_db);
    // A contact that an account holds, even one whose registration waits for its code, gets no
    // contact change code: its owner would take it for its own. It is answered, rationed and
    // recorded alike, so that the answer does not tell whether the contact has an account.
    if (!email.isEmpty())
        issueCode(account.id, email, QStringLiteral("update"),
                  !accountByContact(QStringLiteral("email"), email));
    if (!phone.isEmpty())
        issueCode(account.id, phone, QStringLiteral("update"),
                  !accountByContact(QStringLiteral("phone"), phone));
    transaction.commit();
    return answer(200, {{"message", "OTP sent for verification"}});
}

AccountService::Reply AccountService::updateProfile(const Account &account, const QJsonObject &body)
{
    auto proven = [&](const QString &contact) {
        SQLite::Statement query(
            *m_db, "SELECT 1 FROM proven_contacts WHERE account_id = ? AND contact = ? AND expires_at > ?");
        query.bind(1, static_cast<int64_t>(account.id));
        query.bind(2, utf8(contact));
        query.bind(3, static_cast<int64_t>(nowMs()));
        return query.executeStep();
    };
    SQLite::Transaction transaction(*m_db);
    if (body.contains(QLatin1String("name"))) {
        const QString name = textOf(body, "name");
        if (name.isEmpty())
            return detail(400, QStringLiteral("Name cannot be empty"));
        if (name.size() > 100)
            return detail(400, QStringLiteral("Name is too long"));
        if (!plainName(name))
            return detail(400, QStringLiteral("Name contains characters that are not allowed"));
        SQLite::Statement update(*m_db, "UPDATE accounts SET name = ? WHERE id = ?");
        update.bind(1, utf8(name));
        update.bind(2, static_cast<int64_t>(account.id));
        update.exec();
    }
    struct ContactChange
    {
        const char *key;
        QString value;
        QString current;
        const char *sql;
        const char *unproven;
    };
    const ContactChange changes[] = {
        {"email", normalEmail(textOf(body, "email")), account.email,
         "UPDATE accounts SET email = ?, email_verified = 1 WHERE id = ?",
         "Verify the new email with an OTP first"},
        {"phone", normalPhone(textOf(body, "phone")), account.phone,
         "UPDATE accounts SET phone = ?, phone_verified = 1 WHERE id = ?",
         "Verify the new phone number with an OTP first"},
    };
    for (const auto &change : changes) {
        if (change.value.isEmpty() || change.value == change.current)
            continue;
        if (!proven(change.value))
            return detail(400, QString::fromLatin1(change.unproven));
        const QString column = QString::fromLatin1(change.key);
        if (heldByOther(account, column, change.value))
            return detail(400, QStringLiteral("Already in use by another account"));
        // The owner has proven the contact: a registration that merely waits for its code goes.
        SQLite::Statement unconfirmed(*m_db, column == QLatin1String("email")
                                                 ? "DELETE FROM accounts WHERE email = ? AND id <> ? AND "
                                                   "email_verified = 0 AND phone_verified = 0"
                                                 : "DELETE FROM accounts WHERE phone = ? AND id <> ? AND "
                                                   "email_verified = 0 AND phone_verified = 0");
        unconfirmed.bind(1, utf8(change.value));
        unconfirmed.bind(2, static_cast<int64_t>(account.id));
        unconfirmed.exec();
        SQLite::Statement update(*m_db, change.sql);
        update.bind(1, utf8(change.value));
        update.bind(2, static_cast<int64_t>(account.id));
        update.exec();
        SQLite::Statement forget(*m_db, "DELETE FROM proven_contacts WHERE account_id = ? AND contact = ?");
        forget.bind(1, static_cast<int64_t>(account.id));
        forget.bind(2, utf8(change.value));
        forget.exec();
    }
    if (body.contains(QLatin1String("profile_image_url"))) {
        const QString url = textOf(body, "profile_image_url");
        // Every later answer carries it, and the app reads answers of at most 1 MB.
        if (url.size() > maxImageAddressLength)
            return detail(400, QStringLiteral("The image address is too long"));
        const QUrl parsed(url);
        if (!url.isEmpty() && (!parsed.isValid() || (parsed.scheme() != QLatin1String("http") &&
                                                     parsed.scheme() != QLatin1String("https"))))
            return detail(400, QStringLiteral("The image address must be an http or https address"));
        SQLite::Statement update(*m_db, "UPDATE accounts SET profile_image_url = ? WHERE id = ?");
        if (url.isEmpty())
            update.bind(1);
        else
            update.bind(1, utf8(url));
        update.bind(2, static_cast<int64_t>(account.id));
        update.exec();
    }
    transaction.commit();
    return answer(200, userJson(*accountById(account.id)));
}

AccountService::Reply AccountService::deleteAccount(const Account &account)
{
    SQLite::Statement remove(*m_db, "DELETE FROM accounts WHERE id = ?");
    remove.bind(1, static_cast<int64_t>(account.id));
    remove.exec();
    QFile::remove(backupPath(account.id));
    return answer(200, {{"message", "Account deleted successfully"}});
}

AccountService::Reply AccountService::forgotPassword(const QJsonObject &body)
{
    const QString phone = normalPhone(textOf(body, "phone"));
    const QString email = normalEmail(textOf(body, "email"));
    const bool byPhone = !phone.isEmpty();
    const QString contact = byPhone ? phone : email;
    if (contact.isEmpty())
        return detail(400, QStringLiteral("Email or phone is required"));
    if (byPhone ? !plausiblePhone(contact) : !plausibleEmail(contact))
        return detail(400, byPhone ? QStringLiteral("Invalid phone number")
                                   : QStringLiteral("Invalid email address"));
    // A contact without an account is answered, rationed and checked as one with an account; only
    // its code goes nowhere.
    const auto account =
        accountByContact(byPhone ? QStringLiteral("phone") : QStringLiteral("email"), contact);
    SQLite::Transaction transaction(*m_db);
    issueCode(account ? account->id : 0, contact, QStringLiteral("reset"), account.has_value());
    transaction.commit();
    return answer(200, {{"message", byPhone ? "OTP sent to your phone" : "OTP sent to your email"}});
}

AccountService::Reply AccountService::verifyForgotOtp(const QJsonObject &body, const QByteArray &peer)
{
    const QString phone = normalPhone(textOf(body, "phone"));
    const QString email = normalEmail(textOf(body, "email"));
    const QString contact = !phone.isEmpty() ? phone : email;
    if (contact.isEmpty())
        return detail(400, QStringLiteral("Email or phone is required"));
    const qint64 accountId =
        consumeCode(contact, QStringLiteral("reset"), std::nullopt, textOf(body, "otp"), peer);
    SQLite::Transaction transaction(*m_db);
    const QString resetToken = randomToken();
    SQLite::Statement insert(
        *m_db, "INSERT INTO reset_tokens (token_hash, account_id, expires_at) VALUES (?, ?, ?)");
    insert.bind(1, utf8(sha256Hex(resetToken.toLatin1())));
    insert.bind(2, static_cast<int64_t>(accountId));
    insert.bind(3, static_cast<int64_t>(nowMs() + qint64(m_options.resetTokenLifetimeSeconds) * 1000));
    insert.exec();
    transaction.commit();
    return answer(200, {{"message", "OTP verified"}, {"reset_token", resetToken}});
}

namespace {

// The rules of a new password; an empty answer when it passes.
QString newPasswordProblem(const QString &password, const QString &confirmation)
{
    if (password.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    if (password.size() > 128)
        return QStringLiteral("Password is too long");
    if (password != confirmation)
        return QStringLiteral("Passwords do not match");
    return {};
}

} // namespace

QCoro::Task<AccountService::Reply> AccountService::resetPassword(QJsonObject body)
{
    const QString resetToken = textOf(body, "reset_token");
    // The account of a valid reset token, or 0.
    auto holder = [&]() -> qint64 {
        SQLite::Statement query(*m_db,
                                "SELECT account_id, expires_at FROM reset_tokens WHERE token_hash = ?");
        query.bind(1, utf8(sha256Hex(resetToken.toLatin1())));
        if (resetToken.isEmpty() || !query.executeStep() || query.getColumn(1).getInt64() <= nowMs())
            return 0;
        return query.getColumn(0).getInt64();
    };
    if (holder() == 0)
        co_return detail(400, QStringLiteral("Invalid or expired reset token"));
    const QString password = passwordOf(body, "new_password");
    const QString problem = newPasswordProblem(password, passwordOf(body, "confirm_password"));
    if (!problem.isEmpty())
        co_return detail(400, problem);
    const int iterations = m_options.passwordIterations;
    auto hashing =
        offThread<QString>([password, iterations] { return passwordRecord(password, iterations); });
    const QString record = co_await hashing;
    // Another reset may have spent the token meanwhile.
    const qint64 accountId = holder();
    if (accountId == 0)
        co_return detail(400, QStringLiteral("Invalid or expired reset token"));
    SQLite::Transaction transaction(*m_db);
    SQLite::Statement update(*m_db, "UPDATE accounts SET password = ? WHERE id = ?");
    update.bind(1, utf8(record));
    update.bind(2, static_cast<int64_t>(accountId));
    update.exec();
    // The reset ends every sign-in made with the old password.
    for (const char *sql :
         {"DELETE FROM reset_tokens WHERE account_id = ?", "DELETE FROM tokens WHERE account_id = ?"}) {
        SQLite::Statement remove(*m_db, sql);
        remove.bind(1, static_cast<int64_t>(accountId));
        remove.exec();
    }
    transaction.commit();
    co_return answer(200, {{"message", "Password reset successfully"}});
}

QCoro::Task<AccountService::Reply> AccountService::changePassword(Session session, QJsonObject body,
                                                                  QByteArray peer)
{
    const Account &account = session.account;
    if (account.passwordRecord.isEmpty())
        co_return detail(400, QStringLiteral("This account has no password yet. Set one first"));
    const QString stored = account.passwordRecord;
    // A stolen token must not make a way around the sign-in's count of wrong passwords.
    const QString incorrect = QStringLiteral("Current password is incorrect");
    auto checking =
        requirePassword(account, QString(), passwordOf(body, "current_password"), incorrect, peer);
    try {
        co_await checking;
    } catch (const Refusal &refusal) {
        if (refusal.status != 401)
            throw;
        co_return detail(400, incorrect);
    }
    const QString password = passwordOf(body, "new_password");
    const QString problem = newPasswordProblem(password, passwordOf(body, "confirm_password"));
    if (!problem.isEmpty())
        co_return detail(400, problem);
    const int iterations = m_options.passwordIterations;
    auto hashing =
        offThread<QString>([password, iterations] { return passwordRecord(password, iterations); });
    const QString record = co_await hashing;
    // The sign-in may have ended, or the password changed, while the passwords were hashed.
    SQLite::Statement still(*m_db, "SELECT 1 FROM tokens WHERE token_hash = ?");
    still.bind(1, utf8(session.tokenDigest));
    const auto latest = accountById(account.id);
    if (!still.executeStep() || !latest)
        co_return detail(401, QStringLiteral("Invalid or expired token"));
    still.reset();
    if (latest->passwordRecord != stored)
        co_return detail(400, QStringLiteral("Current password is incorrect"));
    SQLite::Transaction transaction(*m_db);
    SQLite::Statement update(*m_db, "UPDATE accounts SET password = ? WHERE id = ?");
    update.bind(1, utf8(record));
    update.bind(2, static_cast<int64_t>(account.id));
    update.exec();
    // A change is often made because someone else learnt the password: as a reset does, it ends every
    // other sign-in and pending reset of the account; the sign-in that made it stays.
    SQLite::Statement others(*m_db, "DELETE FROM tokens WHERE account_id = ? AND token_hash <> ?");
    others.bind(1, static_cast<int64_t>(account.id));
    others.bind(2, utf8(session.tokenDigest));
    others.exec();
    SQLite::Statement resets(*m_db, "DELETE FROM reset_tokens WHERE account_id = ?");
    resets.bind(1, static_cast<int64_t>(account.id));
    resets.exec();
    transaction.commit();
    co_return answer(200, {{"message", "Password changed successfully"}});
}

QCoro::Task<AccountService::Reply> AccountService::setPassword(Account account, QJsonObject body)
{
    const QString alreadySet = QStringLiteral("A password is already set. Use change password");
    if (!account.passwordRecord.isEmpty())
        co_return detail(400, alreadySet);
    const QString password = passwordOf(body, "new_password");
    const QString problem = newPasswordProblem(password, passwordOf(body, "confirm_password"));
    if (!problem.isEmpty())
        co_return detail(400, problem);
    const int iterations = m_options.passwordIterations;
    auto hashing =
        offThread<QString>([password, iterations] { return passwordRecord(password, iterations); });
    const QString record = co_await hashing;
    // Only while the account still has none: another call may have set one meanwhile.
    SQLite::Statement update(*m_db, "UPDATE accounts SET password = ? WHERE id = ? AND password IS NULL");
    update.bind(1, utf8(record));
    update.bind(2, static_cast<int64_t>(account.id));
    if (update.exec() == 0)
        co_return detail(400, alreadySet);
    co_return answer(200, {{"message", "Password set successfully"}});
}

// ---- browser sign-in -----------------------------------------------------------------------------

namespace {

// What the stand-in's pages carry from one step to the next; every value is escaped where it is shown.
struct StandInFields
{
    QString redirect;
    QString challenge;
    QString state;
    QString email;
    // The page's one-time token, which a post must bring back.
    QString formToken;
};

AccountService::Reply standInPage(int status, const QString &body)
{
    const QString doc =
        QStringLiteral(
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tolven sign-in (local stand-in)"
            "</title><style>body{font-family:sans-serif;background:#f4f7f6;display:flex;"
            "justify-content:center;padding-top:60px}form,.box{background:#fff;padding:28px;"
            "border-radius:12px;box-shadow:0 2px 8px #0002;width:340px}input[type=text],"
            "input[type=email],input[type=password]{width:100%;box-sizing:border-box;padding:10px;"
            "margin:6px 0 14px;border:1px solid #ccc;border-radius:8px}button{padding:10px 18px;"
            "border:none;border-radius:8px;margin:0 8px 8px 0}.ok{background:#019764;color:#fff}"
            ".note{color:#555;font-size:90%}.error{color:#b00020}</style></head><body>%1</body></html>")
            .arg(body);
    // The page takes passwords: no other site may frame it. Its own posts carry its origin, which
    // the service checks; it gives its address to no other site.
    return AccountService::Reply{
        status,
        doc.toUtf8(),
        "text/html; charset=utf-8",
        {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; "
                                     "form-action 'self'"},
         {"X-Frame-Options", "DENY"},
         {"Referrer-Policy", "same-origin"}}};
}

// Step one asks for the account's password or offers a code; step two (`askCode`) takes the code.
AccountService::Reply standInForm(int status, const StandInFields &fields, bool askCode,
                                  const QString &message = {})
{
    QString body = QStringLiteral(
        "<form method=\"post\" action=\"/o/oauth2/v2/auth\"><h3>Sign in with Google: local stand-in</h3>"
        "<p class=\"note\">This page is not Google. It is the local Tolven account service standing in "
        "for Google's account page, and it signs you in to an account of this service. Prove that the "
        "address is yours with the account's password, or with a one-time code that the service writes "
        "to its outbox.</p>");
    if (!message.isEmpty())
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(html(message));
    if (askCode) {
        // Said alike whether the address has an account or not: only its owner finds out.
        body += QStringLiteral("<p>If <b>%1</b> belongs to a confirmed account, a code for it is in the "
                               "service's outbox.</p>"
                               "<input type=\"hidden\" name=\"step\" value=\"code\">"
                               "<input type=\"hidden\" name=\"email\" value=\"%1\">"
                               "<label>Code<input type=\"text\" name=\"otp\" inputmode=\"numeric\" "
                               "autocomplete=\"one-time-code\" required></label>")
                    .arg(html(fields.email));
    } else {
        body +=
            QStringLiteral("<label>Email<input type=\"email\" name=\"email\" value=\"%1\" required></label>"
                           "<label>Password<input type=\"password\" name=\"password\" "
                           "autocomplete=\"current-password\"></label>")
                .arg(html(fields.email));
    }
    body += QStringLiteral("<input type=\"hidden\" name=\"form_token\" value=\"%1\">")
                .arg(html(fields.formToken));
    body += QStringLiteral("<input type=\"hidden\" name=\"redirect_uri\" value=\"%1\">"
                           "<input type=\"hidden\" name=\"code_challenge\" value=\"%2\">"
                           "<input type=\"hidden\" name=\"state\" value=\"%3\">"
                           "<button class=\"ok\" name=\"decision\" value=\"allow\">Continue</button>"
                           "<button name=\"decision\" value=\"code\" formnovalidate>%4</button>"
                           "<button name=\"decision\" value=\"deny\" formnovalidate>Cancel</button></form>")
                .arg(html(fields.redirect), html(fields.challenge), html(fields.state),
                     askCode ? QStringLiteral("Send a new code") : QStringLiteral("Send me a code instead"));
    return standInPage(status, body);
}

} // namespace

AccountService::Reply AccountService::authorisationPage(const Request &request)
{
    const QUrlQuery &query = request.query;
    StandInFields fields;
    fields.redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    fields.challenge = query.queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded);
    fields.state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString method = query.queryItemValue(QStringLiteral("code_challenge_method"));
    if (!isLoopbackRedirect(QUrl(fields.redirect)))
        return standInPage(
            400, QStringLiteral("<div class=\"box\"><h3>Sign-in refused</h3><p>The return address must be a "
                                "loopback address with a port.</p></div>"));
    if (method != QLatin1String("S256") || fields.challenge.size() != 43)
        return standInPage(
            400, QStringLiteral("<div class=\"box\"><h3>Sign-in refused</h3><p>A PKCE S256 code challenge is "
                                "required.</p></div>"));
    fields.formToken = issueFormToken();
    return standInForm(200, fields, false);
}

QString AccountService::issueFormToken()
{
    // Pages asked for and never posted leave their tokens: the oldest go beyond a bound.
    constexpr int kept = 1000;
    SQLite::Statement forget(*m_db,
                             "DELETE FROM form_tokens WHERE expires_at <= ? OR token_hash IN (SELECT "
                             "token_hash FROM form_tokens ORDER BY expires_at DESC LIMIT -1 OFFSET ?)");
    forget.bind(1, static_cast<int64_t>(nowMs()));
    forget.bind(2, kept - 1);
    forget.exec();
    const QString token = randomToken();
    SQLite::Statement insert(*m_db, "INSERT INTO form_tokens (token_hash, expires_at) VALUES (?, ?)");
    insert.bind(1, utf8(sha256Hex(token.toLatin1())));
    insert.bind(2, static_cast<int64_t>(nowMs() + qint64(m_options.codeLifetimeSeconds) * 1000));
    insert.exec();
    return token;
}

bool AccountService::spendFormToken(const QString &token)
{
    SQLite::Statement spend(*m_db, "DELETE FROM form_tokens WHERE token_hash = ? AND expires_at > ?");
    spend.bind(1, utf8(sha256Hex(token.toLatin1())));
    spend.bind(2, static_cast<int64_t>(nowMs()));
    return !token.isEmpty() && spend.exec() == 1;
}

QCoro::Task<AccountService::Account> AccountService::provenBrowserAccount(QString email, QString password,
                                                                          QString code, QByteArray peer)
{
    const auto account = accountByContact(QStringLiteral("email"), email);
    if (!code.isEmpty()) {
        // Codes go only to confirmed addresses; another's is never typeable.
        const qint64 owner = consumeCode(email, QStringLiteral("browser"), std::nullopt, code, peer);
        const auto proven = accountById(owner);
        if (!proven || proven->email != email || !proven->emailVerified)
            throw Refusal(400, QStringLiteral("Invalid or expired OTP"));
        co_return *proven;
    }
    if (password.isEmpty())
        throw Refusal(400, QStringLiteral("Type the account's password, or ask for a code"));
    auto checking =
        requirePassword(account, email, password, QStringLiteral("Invalid email or password"), peer);
    co_await checking;
    // The password of a registration nobody has confirmed proves nothing about the address.
    if (!account->emailVerified)
        throw Refusal(403, QStringLiteral("This email is not verified yet. Ask for a code instead"));
    co_return *account;
}

QCoro::Task<AccountService::Reply> AccountService::authorisationAnswer(Request request)
{
    // Only the stand-in's own page may post here: a page of another site sends its own origin (or
    // "null"), and cannot read the one-time token that the stand-in's page carries.
    if (request.host.isEmpty() || request.origin.toLower() != "http://" + request.host.toLower())
        co_return standInPage(403,
                              QStringLiteral("<div class=\"box\"><h3>Sign-in refused</h3><p>This form is "
                                             "taken only from its own page.</p></div>"));
    QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    auto raw = [&](const char *key) { return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    auto value = [&](const char *key) { return raw(key).trimmed(); };
    if (!spendFormToken(value("form_token")))
        co_return standInPage(403,
                              QStringLiteral("<div class=\"box\"><h3>Sign-in refused</h3><p>This page has "
                                             "expired or was sent already. Start the sign-in again from "
                                             "Tolven.</p></div>"));
    QUrl redirect(value("redirect_uri"));
    if (!isLoopbackRedirect(redirect))
        co_return detail(400, QStringLiteral("The return address must be a loopback address"));
    StandInFields fields{redirect.toString(), value("code_challenge"), value("state"),
                         normalEmail(value("email")), QString()};
    const QString decision = value("decision");
    const QString code = value("otp");
    const bool codeStep = value("step") == QLatin1String("code");
    auto back = [&](QUrlQuery query) {
        if (!fields.state.isEmpty())
            query.addQueryItem(QStringLiteral("state"), fields.state);
        QUrl target = redirect;
        target.setQuery(query);
        return Reply{302, QByteArray(), "text/plain", {{"Location", target.toEncoded()}}};
    };
    if ((decision != QLatin1String("allow") && decision != QLatin1String("code")) ||
        fields.challenge.size() != 43) {
        QUrlQuery denied;
        denied.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        co_return back(denied);
    }
    // Every page shown from here on is posted again.
    fields.formToken = issueFormToken();
    if (!plausibleEmail(fields.email))
        co_return standInForm(400, fields, false, QStringLiteral("Invalid email address"));

    try {
        if (decision == QLatin1String("code")) {
            // A code goes only to an address an account has proven; one for any other address is
            // answered and rationed alike but goes nowhere, so that typed addresses fill no outbox.
            const auto account = accountByContact(QStringLiteral("email"), fields.email);
            const bool proven = account && account->emailVerified;
            SQLite::Transaction transaction(*m_db);
            issueCode(proven ? account->id : 0, fields.email, QStringLiteral("browser"), proven);
            transaction.commit();
            co_return standInForm(200, fields, true);
        }
        auto proving = provenBrowserAccount(fields.email, raw("password"), code, request.peer);
        const Account account = co_await proving;
        const QString grant = randomToken();
        SQLite::Statement insert(*m_db,
                                 "INSERT INTO google_codes (code_hash, email, name, challenge, redirect_uri, "
                                 "expires_at) VALUES (?, ?, ?, ?, ?, ?)");
        insert.bind(1, utf8(sha256Hex(grant.toLatin1())));
        insert.bind(2, utf8(fields.email));
        insert.bind(3, utf8(account.name));
        insert.bind(4, utf8(fields.challenge));
        insert.bind(5, utf8(redirect.toString()));
        insert.bind(6, static_cast<int64_t>(nowMs() + 5 * 60 * 1000));
        insert.exec();
        QUrlQuery granted;
        granted.addQueryItem(QStringLiteral("code"), grant);
        co_return back(granted);
    } catch (const Refusal &refusal) {
        co_return standInForm(refusal.status, fields, codeStep, refusal.detail);
    }
}

AccountService::Reply AccountService::googleDesktop(const QJsonObject &body)
{
    const QString code = textOf(body, "auth_code");
    const QString redirect = textOf(body, "redirect_uri");
    const QString verifier = textOf(body, "code_verifier");
    SQLite::Statement query(*m_db,
                            "SELECT email, name, challenge, redirect_uri, expires_at, used FROM google_codes "
                            "WHERE code_hash = ?");
    query.bind(1, utf8(sha256Hex(code.toLatin1())));
    if (code.isEmpty() || !query.executeStep())
        return detail(400, QStringLiteral("Invalid Google authorization code"));
    const QString email = qtext(query.getColumn(0));
    const QString challenge = qtext(query.getColumn(2));
    const QString expectedRedirect = qtext(query.getColumn(3));
    const bool expired = query.getColumn(4).getInt64() <= nowMs();
    const bool used = query.getColumn(5).getInt() != 0;
    if (expired || used)
        return detail(400, QStringLiteral("Google authorization code expired"));
    if (QUrl(redirect) != QUrl(expectedRedirect))
        return detail(400, QStringLiteral("redirect_uri does not match"));
    const QByteArray derived = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (verifier.size() < 43 || !constantTimeEquals(derived, challenge.toLatin1()))
        return detail(400, QStringLiteral("Invalid code verifier"));

    // The stand-in grants only confirmed accounts; one deleted or changed meanwhile is not made anew.
    const auto account = accountByContact(QStringLiteral("email"), email);
    if (!account || !account->emailVerified)
        return detail(400, QStringLiteral("Invalid Google authorization code"));
    SQLite::Transaction transaction(*m_db);
    SQLite::Statement spend(*m_db, "UPDATE google_codes SET used = 1 WHERE code_hash = ?");
    spend.bind(1, utf8(sha256Hex(code.toLatin1())));
    spend.exec();
    const qint64 accountId = account->id;
    Reply reply = signedIn(accountId);
    transaction.commit();
    return reply;
}

// ---- backups -------------------------------------------------------------------------------------

// One upload's connection once its head has been read. Its body is read as it comes, a piece at a
// time, so that the connection never holds more than a piece, and written to the file; the deadline
// moves with every piece. An upload that is refused, before or during its body, is answered at once,
// and the rest of its body read and dropped as it comes: the client reads no answer before it has
// sent its whole request, and would otherwise only see its connection closed. Once the body has come
// the service closes its side of the connection and drops what still arrives until the client has
// read the answer and closed its own ("lingering close"): closing the connection with bytes unread
// would reset it, and the client could lose the answer.
class AccountService::Upload : public QObject
{
public:
    static constexpr qint64 pieceBytes = 1024 * 1024;
    // Makes the stored backup of a whole and valid document of the given size written to the file.
    using Store = std::function<Reply(QSaveFile &, qint64)>;

    Upload(QTcpSocket *socket, qsizetype headSize, qint64 length, int idleMs, qint64 dropBytes, int lingerMs)
        : QObject(socket), m_socket(socket), m_left(length), m_dropLeft(dropBytes), m_lingerMs(lingerMs)
    {
        // The head came in time: from now on the body's own deadline counts.
        socket->setProperty(arrivedKey, true);
        socket->read(headSize);
        socket->setReadBufferSize(pieceBytes);
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            qWarning().noquote() << "POST /backup/upload dropped: nothing arrived for"
                                 << m_idle.interval() / 1000 << "s";
            m_socket->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, &Upload::take);
    }

    void receive(std::unique_ptr<QSaveFile> file, Store store)
    {
        m_file = std::move(file);
        m_store = std::move(store);
        m_size = m_left;
        take();
    }

    void refuse(const Reply &reply)
    {
        stop(reply);
        // More than may be dropped is not read at all: the client is told, and the connection closed.
        if (m_left > m_dropLeft)
            m_left = 0;
        take();
    }

    static Reply storeFailed(const QString &why)
    {
        qWarning().noquote() << "backup not stored:" << why;
        return detail(507, QStringLiteral("The backup could not be stored"));
    }

private:
    void stop(const Reply &reply)
    {
        send(reply);
        m_file.reset();
    }

    void take()
    {
        while (m_left > 0 && m_socket->bytesAvailable() > 0) {
            const QByteArray piece = m_socket->read(std::min(m_left, pieceBytes));
            m_left -= piece.size();
            if (!m_file) {
                m_dropLeft -= piece.size();
                continue;
            }
            if (!m_check.feed(piece))
                stop(detail(400, QStringLiteral("The backup must be one JSON object")));
            else if (m_file->write(piece) != piece.size())
                stop(storeFailed(m_file->errorString()));
            // The rest of a body refused on the way counts against what may be dropped.
            if (!m_file && m_left > m_dropLeft)
                m_left = 0;
        }
        if (m_left > 0) {
            m_idle.start();
            return;
        }
        m_idle.stop();
        if (m_file)
            send(stored());
        m_file.reset();
        linger();
    }

    // Closes the service's side once the answer has gone, and waits for the client to close its own.
    void linger()
    {
        disconnect(m_socket, &QTcpSocket::readyRead, this, &Upload::take);
        connect(m_socket, &QTcpSocket::readyRead, this, &Upload::drop);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &Upload::closeWriting);
        auto *linger = new QTimer(this);
        linger->setSingleShot(true);
        connect(linger, &QTimer::timeout, m_socket, &QTcpSocket::abort);
        linger->start(m_lingerMs);
        closeWriting();
        drop();
    }

    void closeWriting()
    {
        if (m_socket->bytesToWrite() > 0 || std::exchange(m_writingClosed, true))
            return;
#ifdef Q_OS_UNIX
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
#endif
    }

    void drop()
    {
        while (m_socket->bytesAvailable() > 0) {
            m_dropLeft -= m_socket->read(pieceBytes).size();
            if (m_dropLeft < 0) {
                m_socket->abort();
                return;
            }
        }
    }

    Reply stored()
    {
        if (!m_check.complete())
            return detail(400, QStringLiteral("The backup must be one JSON object"));
        try {
            return m_store(*m_file, m_size);
        } catch (const std::exception &e) {
            qWarning().noquote() << "account service error:" << e.what();
            return detail(500, QStringLiteral("Internal server error"));
        }
    }

    void send(const Reply &reply)
    {
        if (m_answered)
            return;
        m_answered = true;
        m_socket->write(rawHead(reply, reply.body.size()) + reply.body);
        qInfo().noquote() << "POST /backup/upload" << reply.status;
    }

    QTcpSocket *m_socket;
    qint64 m_left;
    qint64 m_size = 0;
    // What may still be read and dropped: the rest of a refused body, and what comes after the answer.
    qint64 m_dropLeft;
    int m_lingerMs;
    QTimer m_idle;
    std::unique_ptr<QSaveFile> m_file;
    Store m_store;
    JsonObjectCheck m_check;
    bool m_answered = false;
    bool m_writingClosed = false;
};

void AccountService::receiveUpload(QTcpSocket *socket, const Request &head, std::optional<qint64> length,
                                   qsizetype headSize)
{
    auto *upload = new Upload(socket, headSize, length.value_or(0), m_options.uploadIdleSeconds * 1000,
                              m_options.refusedUploadDropBytes, m_options.uploadLingerSeconds * 1000);
    try {
        requireUnforged(head);
        if (!length)
            throw Refusal(411, QStringLiteral("A body needs its Content-Length"));
        // Whose upload it is, before any of its body is read.
        const qint64 accountId = requireToken(head).account.id;
        if (*length > m_options.maxBodyBytes) {
            Reply tooLarge = answer(
                413,
                {{"detail", QStringLiteral("The backup is %1 bytes; this service takes backups of at most "
                                           "%2 bytes")
                                .arg(*length)
                                .arg(m_options.maxBodyBytes)},
                 {"max_bytes", m_options.maxBodyBytes}});
            upload->refuse(tooLarge);
            return;
        }
        auto file = std::make_unique<QSaveFile>(backupPath(accountId));
        if (!file->open(QIODevice::WriteOnly) ||
            !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            upload->refuse(Upload::storeFailed(file->errorString()));
            return;
        }
        upload->receive(std::move(file), [this, accountId](QSaveFile &written, qint64 size) {
            return storeBackup(accountId, written, size);
        });
    } catch (const Refusal &refusal) {
        upload->refuse(detail(refusal.status, refusal.detail));
    } catch (const std::exception &e) {
        qWarning().noquote() << "account service error:" << e.what();
        upload->refuse(detail(500, QStringLiteral("Internal server error")));
    }
}

AccountService::Reply AccountService::uploadBackup(const Account &account, const QByteArray &body)
{
    JsonObjectCheck check;
    if (!check.feed(body) || !check.complete())
        return detail(400, QStringLiteral("The backup must be one JSON object"));
    QSaveFile file(backupPath(account.id));
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(body) != body.size())
        return Upload::storeFailed(file.errorString());
    return storeBackup(account.id, file, body.size());
}

AccountService::Reply AccountService::storeBackup(qint64 accountId, QSaveFile &file, qint64 size)
{
    // The account may have been deleted while its upload arrived.
    if (!accountById(accountId))
        return detail(401, QStringLiteral("Invalid or expired token"));
    if (!file.commit())
        return Upload::storeFailed(file.errorString());
    const QString updated = isoUtc(m_options.now());
    // The document itself is the file.
    SQLite::Statement store(*m_db,
                            "INSERT OR REPLACE INTO backups (account_id, document, updated_at, file_size) "
                            "VALUES (?, X'', ?, ?)");
    store.bind(1, static_cast<int64_t>(accountId));
    store.bind(2, utf8(updated));
    store.bind(3, static_cast<int64_t>(size));
    store.exec();
    return answer(
        200, {{"message", "Backup uploaded successfully"}, {"last_updated", updated}, {"file_size", size}});
}

QString AccountService::backupPath(qint64 accountId) const
{
    return QDir(m_backupFolder).filePath(QStringLiteral("%1.json").arg(accountId));
}

AccountService::Reply AccountService::downloadBackup(const Account &account)
{
    SQLite::Statement query(*m_db, "SELECT 1 FROM backups WHERE account_id = ?");
    query.bind(1, static_cast<int64_t>(account.id));
    if (!query.executeStep())
        return detail(404, QStringLiteral("No backup found"));
    const QString path = backupPath(account.id);
    if (!QFileInfo(path).isReadable()) {
        qWarning().noquote() << "backup of account" << account.id << "not readable";
        return detail(500, QStringLiteral("Internal server error"));
    }
    return Reply{200, {}, "application/json", {}, path};
}

AccountService::Reply AccountService::backupStatus(const Account &account)
{
    SQLite::Statement query(*m_db, "SELECT updated_at, file_size FROM backups WHERE account_id = ?");
    query.bind(1, static_cast<int64_t>(account.id));
    if (!query.executeStep())
        return answer(200, {{"has_backup", false}, {"last_updated", QJsonValue()}, {"file_size", 0}});
    return answer(200, {{"has_backup", true},
                        {"last_updated", qtext(query.getColumn(0))},
                        {"file_size", qint64(query.getColumn(1).getInt64())}});
}

QByteArray AccountService::methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}
