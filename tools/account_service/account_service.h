#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>
#include <QUrlQuery>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QJsonObject;
class QSaveFile;
class QTcpSocket;
class QTemporaryDir;

class QHttpServer;
namespace SQLite {
class Database;
}

// Tolven's own account and backup web service: every call of the account contract, kept in one
// SQLite file. Accounts have salted password hashes; one-time codes (6 digits, expiring, a limited
// number of tries) go to an outbox that is printed and appended to a file instead of being sent by
// SMS or e-mail; sign-ins get random bearer tokens, stored only as digests, that lapse when unused;
// each account keeps one backup document, in a file of its own. A stand-in authorisation page takes
// the place of the Google account chooser for the browser sign-in; it asks for the account's password
// or a code from the outbox, as the real one would ask for proof of the Google account.
//
// Anyone who can reach the port may call it, and a web page in a local browser can reach it too, so
// guesses are bounded (codes a contact can be sent, wrong codes per code and per contact, wrong
// passwords per account and per typed contact) without letting a stranger keep the owner out for more
// than a few minutes; the JSON calls take only what a page cannot forge (an application/json body, no
// foreign Origin, the service's own Host); a known and an unknown contact cost the same and are
// answered alike; password hashing runs on a few worker threads, so that it holds no other call.
// A backup upload, as large as the largest book, goes to disk as it arrives, checked on the way and
// put in place only when it is whole, so that its size bears neither on memory nor on other calls.
//
// The same class serves `tolven-account-service` (tools/account_service/main.cpp) and the tests,
// which start it on port 0 with a database in memory.
class AccountService : public QObject
{
    Q_OBJECT

public:
    // The request method as it stands on the wire ("GET", "POST", ...), for logs and matching.
    static QByteArray methodName(QHttpServerRequest::Method method);

    struct Options
    {
        // ":memory:" keeps everything for the life of the object.
        QString databasePath = QStringLiteral(":memory:");
        // Codes are appended here, one line each; empty: only printed and kept in memory.
        QString outboxPath;
        // Whether outbox lines are printed on standard output.
        bool printOutbox = true;
        // The outbox file is moved aside to "<outboxPath>.1" (replacing the one there) once it holds
        // this much, so that the two never hold more than twice it; outbox() keeps the newest
        // `outboxMessagesKept` messages.
        qint64 outboxFileBytes = 1024 * 1024;
        int outboxMessagesKept = 1000;
        int codeLifetimeSeconds = 10 * 60;
        // Wrong tries of one code; then only a new code, which replaces it, is taken.
        int codeTries = 5;
        // Codes sent to one contact: for one purpose at least this far apart, and in all at most
        // `codesPerWindow` within `codeWindowSeconds`. The window is shorter than a code's lifetime,
        // so the newest code sent is still good whenever another is refused.
        int codeResendSeconds = 60;
        int codesPerWindow = 3;
        int codeWindowSeconds = 5 * 60;
        // Wrong codes one guesser (see Request::peer) may type for one contact within a day, across
        // all its codes; then that guesser's tries of the contact's codes are refused until the
        // oldest of them is a day old. 95 tries of a 6-digit code find it with a chance below 1 in
        // 10,000 a day. Another guesser's wrong codes never count against the owner's.
        int codeGuessesPerDay = 95;
        // A registration whose contact nobody confirmed within this long is forgotten, and its
        // contact may be registered again.
        int unconfirmedLifetimeSeconds = 24 * 60 * 60;
        // Wrong passwords within `signInWindowSeconds`, per account and per contact typed (which
        // may have no account), each per guesser; then that guesser's sign-in is refused until the
        // oldest of them has left the window.
        int signInFailuresPerAccount = 5;
        int signInWindowSeconds = 15 * 60;
        // A sign-in token lapses after this long without a call; every call renews it.
        int tokenLifetimeSeconds = 30 * 24 * 60 * 60;
        int resetTokenLifetimeSeconds = 15 * 60;
        int passwordIterations = 120'000;
        // Threads that hash passwords, and the hashings that may run or wait at once; beyond that a
        // call that needs one is answered 503 at once.
        int hashThreads = 2;
        int hashQueue = 16;
        // The answer of "/auth/app/version".
        QString latestVersion = QStringLiteral("1.0.0");
        QString downloadUrl;
        QString releaseNotes;
        // The largest backup document an upload may bring: that of the largest book the app holds.
        // Any other request's body may have `maxSmallBodyBytes`.
        qint64 maxBodyBytes = 1024LL * 1024 * 1024;
        qint64 maxSmallBodyBytes = 16 * 1024;
        // A request must arrive whole within this long after its connection opened; an upload's
        // head must, and then its body is written to disk as it comes, for as long as no more than
        // `uploadIdleSeconds` pass without a byte. Then the connection is dropped.
        int requestArrivalSeconds = 5;
        int uploadIdleSeconds = 30;
        // An upload refused before or during its body has the rest of it read and dropped for as long
        // as it keeps coming (as an upload's body, no more than `uploadIdleSeconds` without a byte),
        // so that the client, which reads no answer before it has sent the whole request, hears why;
        // but no more than this much. One announced longer is not read at all.
        qint64 refusedUploadDropBytes = 4LL * 1024 * 1024 * 1024;
        // Once an upload is answered and its body has come, the service closes its side and waits
        // this long for the client to close its own, dropping what it still sends, so that the
        // answer is never lost to a reset.
        int uploadLingerSeconds = 30;
        // Where the backup documents are kept, one file per account. Empty: "backups" beside the
        // database file, or with a database in memory a temporary folder that goes with the object.
        QString backupFolder;
        // Connections open at once, kept well below the open-file limit; when they are all in use, the
        // one that has waited longest for its request makes room.
        int maxConnections = 256;
        // The service's clock; tests move it to let codes expire.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QByteArray authorization;
        QByteArray contentType;
        QByteArray body;
        // The "Host" and "Origin" headers; empty when absent.
        QByteArray host = {};
        QByteArray origin = {};
        // Who sent it, as wrong codes and passwords are counted: "uid N" for a local user's program
        // (every client of a loopback service has the same address), else "address A"; empty for a
        // call made in the process.
        QByteArray peer = {};
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        // When set, the body is this file's content (a stored backup), sent as it is read and never
        // held whole; `body` is empty.
        QString bodyFile = {};
    };

    struct OutboxMessage
    {
        QDateTime time;
        // The e-mail address or phone number the code is for.
        QString to;
        // "verification", "contact change", "password reset", "browser sign-in", or for a notice
        // without a code "contact change notice" or "registration notice".
        QString purpose;
        QString code;
        // What a notice says; empty for a code.
        QString text;
    };

    AccountService();
    explicit AccountService(Options options);
    ~AccountService() override;

    // Starts answering HTTP on `address`:`port` (0: the system picks); answers the port, 0 when the
    // port could not be had.
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    QString baseUrl() const;

    // Answers one request (what the HTTP server does for each request); hashing runs on the worker
    // threads meanwhile.
    QCoro::Task<Reply> respond(Request request);
    // The same, waited for, with the body of a file read into it (for tests).
    Reply handle(const Request &request);

    const QList<OutboxMessage> &outbox() const { return m_outbox; }
    // The newest code sent to `contact` (notices aside), or empty.
    QString lastCodeFor(const QString &contact) const;

    // For tests of the store: the stored password record of the account with that contact.
    QString passwordRecordFor(const QString &contact) const;

signals:
    void codeSent(const AccountService::OutboxMessage &message);

private:
    struct Account;
    struct Session;
    class Refusal;

    QCoro::Task<Reply> route(Request request);
    // Refuses what a web page could have sent in the app's name; throws the Refusal.
    void requireUnforged(const Request &request) const;
    QCoro::Task<Reply> registerAccount(QJsonObject body, bool byPhone);
    // What a registration of `contact`, held by `holder`, does instead: it tells the contact, rationed
    // as a code would be (or throws the Refusal of the throttle).
    void noticeRegistrationOfHeld(const Account &holder, const QString &contact);
    QCoro::Task<Reply> login(QJsonObject body, bool byPhone, QByteArray peer);
    Reply verifyOtp(const QJsonObject &body, const QByteArray &peer);
    Reply resendOtp(const QJsonObject &body);
    Reply sendVerificationOtp(const Account &account);
    Reply sendUpdateOtp(const Account &account, const QJsonObject &body);
    Reply updateProfile(const Account &account, const QJsonObject &body);
    Reply deleteAccount(const Account &account);
    Reply forgotPassword(const QJsonObject &body);
    Reply verifyForgotOtp(const QJsonObject &body, const QByteArray &peer);
    QCoro::Task<Reply> resetPassword(QJsonObject body);
    QCoro::Task<Reply> changePassword(Session session, QJsonObject body, QByteArray peer);
    QCoro::Task<Reply> setPassword(Account account, QJsonObject body);
    Reply googleDesktop(const QJsonObject &body);
    Reply authorisationPage(const Request &request);
    QCoro::Task<Reply> authorisationAnswer(Request request);
    // The stand-in's proof of the e-mail's owner: answers the account it belongs to, or throws a
    // Refusal.
    QCoro::Task<Account> provenBrowserAccount(QString email, QString password, QString code, QByteArray peer);
    // A one-time token for the stand-in's form, and whether a posted one is live (it is spent).
    QString issueFormToken();
    bool spendFormToken(const QString &token);
    class Upload;
    // Takes an upload's connection from the gate once its head (`head`, without a body) has come,
    // before any of its body is read: refuses it, or writes the body to the account's backup file as
    // it arrives and answers when it is stored.
    void receiveUpload(QTcpSocket *socket, const Request &head, std::optional<qint64> length,
                       qsizetype headSize);
    Reply uploadBackup(const Account &account, const QByteArray &body);
    // Puts a whole and valid document of `size` bytes, written to `file`, in the place of the
    // account's backup.
    Reply storeBackup(qint64 accountId, QSaveFile &file, qint64 size);
    QString backupPath(qint64 accountId) const;
    // Backups that earlier versions kept in the database move to files.
    void moveStoredDocumentsToFiles();
    Reply downloadBackup(const Account &account);
    Reply backupStatus(const Account &account);

    std::optional<Account> accountById(qint64 id) const;
    std::optional<Account> accountByContact(const QString &column, const QString &value) const;
    // Whether another account holds `value` as its contact (`column`), for a change of `account`'s.
    bool heldByOther(const Account &account, const QString &column, const QString &value) const;
    Session requireToken(const Request &request);
    QJsonObject userJson(const Account &account) const;
    Reply signedIn(qint64 accountId);
    // Sends a code (0: for no account yet) or throws the Refusal of the throttle. Undelivered, it is
    // recorded and rationed alike but can never be typed: what a contact without an account gets, so
    // that it is answered as one with an account.
    QString issueCode(qint64 accountId, const QString &contact, const QString &purpose, bool toOutbox = true);
    // Writes a notice without a code to `contact`.
    void notify(const QString &contact, const QString &purpose, const QString &text);
    // Keeps, prints and appends one outbox message; `what` follows its address on the line.
    void deliver(const OutboxMessage &message, const QString &what);
    void forgetLapsedRegistrations();
    void respellPhones();
    // Throws the Refusal that issueCode would throw, without sending anything.
    void requireCodeMaySend(const QString &contact, const QString &purpose) const;
    // How long before a code of `purpose` may go to `contact` again; 0: now.
    qint64 resendWaitMs(const QString &contact, const QString &purpose) const;
    // Checks the newest code of `purpose` sent to `contact` (only one made for `account`, when
    // given); answers the account id it belongs to (0: none) or throws a Refusal. A wrong code counts
    // against `peer`'s tries of that code and of the contact, never against another guesser's.
    qint64 consumeCode(const QString &contact, const QString &purpose, std::optional<qint64> account,
                       const QString &code, const QByteArray &peer);
    // Checks the password of a sign-in with `contact`, counting wrong ones per account and per
    // contact; throws the Refusal of a wrong password or of the throttle. Without an account, or one
    // without a password, the same work is done and the same refusal given.
    QCoro::Task<> requirePassword(std::optional<Account> account, QString contact, QString password,
                                  QString refusal, QByteArray peer);
    // Events of `kind` for `subject` within the last `windowMs`.
    int eventCount(const QString &subject, const char *kind, qint64 windowMs) const;
    // Records one event of the throttles (a code sent, a wrong code or password) for `subject`.
    void recordEvent(const QString &subject, const char *kind);
    // When `limit` events of `kind` for `subject` lie within the last `windowMs`: how long until the
    // oldest of them leaves it; otherwise 0.
    qint64 blockedMs(const QString &subject, const char *kind, int limit, qint64 windowMs) const;
    // A record in the format of a stored one that no password matches.
    QString unmatchableRecord() const;
    // Runs `work` (a password hashing) on a worker thread; refuses with 503 when too many wait.
    template <typename Result> QCoro::Task<Result> offThread(std::function<Result()> work);
    qint64 nowMs() const;
    void initSchema();

    Options m_options;
    std::unique_ptr<SQLite::Database> m_db;
    QThreadPool m_hashers;
    int m_hashJobs = 0;
    // How long the latest password check took, in ms: what a check that could never match waits.
    std::atomic<qint64> m_checkMs = 0;
    std::unique_ptr<QTemporaryDir> m_scratchFolder;
    QString m_backupFolder;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QList<OutboxMessage> m_outbox;
};
