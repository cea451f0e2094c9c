#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QJsonObject;

class QHttpServer;
namespace SQLite {
class Database;
}

// Tolven's own account and backup web service: every call of the account contract, kept in one
// SQLite file. Accounts have salted password hashes; one-time codes (6 digits, expiring, a limited
// number of tries) go to an outbox that is printed and appended to a file instead of being sent by
// SMS or e-mail; sign-ins get random bearer tokens, stored only as digests, that lapse when unused;
// each account keeps one backup document. A stand-in authorisation page takes the place of the
// Google account chooser for the browser sign-in; it asks for the account's password or a code from
// the outbox, as the real one would ask for proof of the Google account.
//
// Anyone who can reach the port may call it, so guesses are bounded: codes a contact can be sent
// (one a minute per purpose, a few an hour), wrong codes per contact whatever code they were meant
// for, and wrong passwords per account and per client address.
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
        int codeLifetimeSeconds = 10 * 60;
        int codeTries = 5;
        // Codes sent to one contact: for one purpose at least this far apart, and in all at most
        // `codesPerHour` within an hour.
        int codeResendSeconds = 60;
        int codesPerHour = 5;
        // Wrong codes typed for one contact within a day, across all its codes; then its codes are
        // refused until the oldest of them is a day old.
        int codeFailuresPerDay = 20;
        // Wrong passwords within `signInWindowSeconds`, per account and per client address; then
        // sign-in is refused until the oldest of them has left the window.
        int signInFailuresPerAccount = 5;
        int signInFailuresPerAddress = 20;
        int signInWindowSeconds = 15 * 60;
        // A sign-in token lapses after this long without a call; every call renews it.
        int tokenLifetimeSeconds = 30 * 24 * 60 * 60;
        int resetTokenLifetimeSeconds = 15 * 60;
        int passwordIterations = 120'000;
        // The answer of "/auth/app/version".
        QString latestVersion = QStringLiteral("1.0.0");
        QString downloadUrl;
        QString releaseNotes;
        // The largest request body accepted (the backup document).
        qint64 maxBodyBytes = 64 * 1024 * 1024;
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
        // Where the request came from; the sign-in throttle counts wrong passwords per address.
        QHostAddress client = {};
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    struct OutboxMessage
    {
        QDateTime time;
        // The e-mail address or phone number the code is for.
        QString to;
        // "verification", "contact change" or "password reset".
        QString purpose;
        QString code;
    };

    AccountService();
    explicit AccountService(Options options);
    ~AccountService() override;

    // Starts answering HTTP on `address`:`port` (0: the system picks); answers the port, 0 when the
    // port could not be had.
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    QString baseUrl() const;

    // Answers one request (what the HTTP server calls for each request).
    Reply handle(const Request &request);

    const QList<OutboxMessage> &outbox() const { return m_outbox; }
    // The newest code sent to `contact`, or empty.
    QString lastCodeFor(const QString &contact) const;

    // For tests of the store: the stored password record of the account with that contact.
    QString passwordRecordFor(const QString &contact) const;

signals:
    void codeSent(const AccountService::OutboxMessage &message);

private:
    struct Account;
    struct Session;
    class Refusal;

    Reply route(const Request &request);
    Reply registerAccount(const QJsonObject &body, bool byPhone);
    Reply login(const QJsonObject &body, bool byPhone, const QHostAddress &client);
    Reply verifyOtp(const QJsonObject &body);
    Reply resendOtp(const QJsonObject &body);
    Reply sendVerificationOtp(const Account &account);
    Reply sendUpdateOtp(const Account &account, const QJsonObject &body);
    Reply updateProfile(const Account &account, const QJsonObject &body);
    Reply deleteAccount(const Account &account);
    Reply forgotPassword(const QJsonObject &body);
    Reply verifyForgotOtp(const QJsonObject &body);
    Reply resetPassword(const QJsonObject &body);
    Reply changePassword(const Session &session, const QJsonObject &body);
    Reply setPassword(const Account &account, const QJsonObject &body);
    Reply googleDesktop(const QJsonObject &body);
    Reply authorisationPage(const Request &request);
    Reply authorisationAnswer(const Request &request);
    // The stand-in's proof of the e-mail's owner; answers the account it belongs to, if any, or throws
    // a Refusal.
    std::optional<Account> provenBrowserAccount(const QString &email, const QString &password,
                                                const QString &code, const QHostAddress &client);
    Reply uploadBackup(const Account &account, const QByteArray &body);
    Reply downloadBackup(const Account &account);
    Reply backupStatus(const Account &account);

    std::optional<Account> accountById(qint64 id) const;
    std::optional<Account> accountByContact(const QString &column, const QString &value) const;
    Session requireToken(const Request &request);
    QJsonObject userJson(const Account &account) const;
    Reply signedIn(qint64 accountId);
    // Sends a code (0: for no account yet) or throws the Refusal of the throttle.
    QString issueCode(qint64 accountId, const QString &contact, const QString &purpose);
    // Throws the Refusal that issueCode would throw, without sending anything.
    void requireCodeMaySend(const QString &contact, const QString &purpose) const;
    // How long before a code of `purpose` may go to `contact` again; 0: now.
    qint64 resendWaitMs(const QString &contact, const QString &purpose) const;
    // Checks a code; answers the account id it belongs to (0: none) or throws a Refusal.
    qint64 consumeCode(const QString &contact, const QStringList &purposes, const QString &code);
    // Checks the password of a sign-in, counting wrong ones per account and per client address;
    // throws the Refusal of a wrong password or of the throttle.
    void requirePassword(const std::optional<Account> &account, const QString &password,
                         const QHostAddress &client, const QString &refusal);
    // Events of `kind` for `subject` within the last `windowMs`.
    int eventCount(const QString &subject, const char *kind, qint64 windowMs) const;
    // Records one event of the throttles (a code sent, a wrong code or password) for `subject`.
    void recordEvent(const QString &subject, const char *kind);
    // When `limit` events of `kind` for `subject` lie within the last `windowMs`: how long until the
    // oldest of them leaves it; otherwise 0.
    qint64 blockedMs(const QString &subject, const char *kind, int limit, qint64 windowMs) const;
    QString hashPassword(const QString &password) const;
    bool passwordMatches(const QString &password, const QString &record) const;
    qint64 nowMs() const;
    void initSchema();

    Options m_options;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QList<OutboxMessage> m_outbox;
};
