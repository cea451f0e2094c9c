#pragma once

// What the core asks of the platform. Controllers reach these only through Ports::...(); the real
// implementations live in the widget library (src/app/), recorders in tests/support/. Until an
// implementation is installed, each accessor answers a quiet default (notices and dialogs are
// dropped, preferences and secrets live in memory, the machine counts as connected).

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stdexcept>

// ---- Notices -------------------------------------------------------------------------------------

enum class NoticeKind
{
    Success,
    Error
};

// The floating success and error notices at the bottom of the current page.
class Notices
{
public:
    virtual ~Notices() = default;
    // Returns at once; dropped when no page is shown.
    virtual void show(NoticeKind kind, const QString &message) = 0;

    void success(const QString &message) { show(NoticeKind::Success, message); }
    void error(const QString &message) { show(NoticeKind::Error, message); }
};

// ---- Dialogs -------------------------------------------------------------------------------------

struct ConfirmRequest
{
    QString title;
    QString message;
    QString confirmText;
    QString cancelText;
    QColor confirmColor;
    // Resource path or theme icon name; empty for a dialog without icon.
    QString icon;
    QColor iconColor;
    // Where the confirming answer cannot be undone (removed for good, local data deleted), the
    // cancelling answer is the default, so that an Enter pressed in passing changes nothing.
    bool cancelByDefault = false;
};

// Modal dialogs over the current page. Every call blocks until the dialog closes.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // true: confirmed; false: cancelled; nullopt: dismissed (outside tap, Escape, no page).
    virtual std::optional<bool> confirm(const ConfirmRequest &request) = 0;
    // A dialog of the widget library known by `kind` (registered there with its builder), given
    // `arguments`; answers what the dialog answers, an invalid QVariant when dismissed or unknown.
    virtual QVariant show(const QString &kind, const QVariantMap &arguments = {}) = 0;
};

// ---- Navigator -----------------------------------------------------------------------------------

// Named routes with an argument map over one stack of pages.
class Navigator : public QObject
{
    Q_OBJECT

public:
    // Builds a page object that is not reached by a route name (the widget library casts it).
    using PageBuilder = std::function<QObject *()>;

    // Push a new page for `route` on top of the stack.
    virtual void toNamed(const QString &route, const QVariantMap &arguments = {}) = 0;
    // Replace the top page.
    virtual void offNamed(const QString &route, const QVariantMap &arguments = {}) = 0;
    // Remove every page and open `route`.
    virtual void offAllNamed(const QString &route, const QVariantMap &arguments = {}) = 0;
    // Push a page made by `builder`; `name` is what currentRoute() reports for it.
    virtual void push(const QString &name, PageBuilder builder, const QVariantMap &arguments = {}) = 0;
    // Close the top page (or the open dialog); does nothing on the last page.
    virtual void back() = 0;
    // The user's back action (Escape, Alt+Left, the back key, the title bar's arrow): an open dialog
    // closes first, a changed form asks whether to discard its changes, then a top page that is a
    // BackRequestHandler decides, else the top page closes as back() does.
    virtual void requestBack() = 0;

    // Name of the top page ("" when none), and the argument map it was opened with.
    virtual QString currentRoute() const = 0;
    virtual QVariantMap arguments() const = 0;
    // Whether a page is shown (notices need one).
    virtual bool hasPage() const = 0;
    // Route names of the stack, bottom first.
    virtual QStringList stack() const = 0;

signals:
    void routeChanged(const QString &route);
};

// A page that decides itself what the user's back action (Alt+Left, the back key) does, such as the
// home page's exit dialog. Navigator::back() called by code is not asked.
class BackRequestHandler
{
public:
    virtual ~BackRequestHandler() = default;
    // true: handled here, the page stays; false: the page closes as usual.
    virtual bool handleBackRequest() = 0;
};

// ---- Clock ---------------------------------------------------------------------------------------

class Clock
{
public:
    virtual ~Clock() = default;
    // May be read on any thread.
    virtual QDateTime now() const = 0;
    // Runs `callback` once after `ms` milliseconds, on the event loop, unless `context` is gone.
    virtual void singleShot(int ms, const QObject *context, std::function<void()> callback) = 0;

    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

// ---- Preferences ---------------------------------------------------------------------------------

// The key-value preferences store (text, booleans and integers).
class Preferences
{
public:
    virtual ~Preferences() = default;
    virtual bool contains(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setInt(const QString &key, qint64 value) = 0;
    virtual void remove(const QString &key) = 0;
};

// ---- Secure store --------------------------------------------------------------------------------

class SecureStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The operating system's credential store. Calls are synchronous. Without a usable keychain the
// real store keeps values for this run only; it never writes them to a plain file.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    // nullopt when nothing is stored under `key`.
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Removes every value this application stored.
    virtual void clear() = 0;
};

// ---- Connectivity --------------------------------------------------------------------------------

// Kinds of connection that are up ("wifi", "ethernet", "mobile", "vpn", "bluetooth", "other"), or
// only "none". A result counts as offline exactly when it contains "none".
class ConnectivityMonitor : public QObject
{
    Q_OBJECT

public:
    virtual QStringList current() = 0;

    static bool isOffline(const QStringList &kinds) { return kinds.contains(QStringLiteral("none")); }

signals:
    void changed(const QStringList &kinds);
};

// ---- External launcher ---------------------------------------------------------------------------

// Hands addresses and files to the system's browser, mail client and default applications.
class ExternalLauncher
{
public:
    virtual ~ExternalLauncher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openMail(const QString &address, const QString &subject = {}, const QString &body = {}) = 0;
    virtual bool openFile(const QString &path) = 0;
};

// ---- File dialogs --------------------------------------------------------------------------------

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // Lets the user pick an existing file whose name ends with one of `extensions` ("json", no
    // dot); nullopt when cancelled.
    virtual std::optional<QString> openFile(const QString &title, const QStringList &extensions) = 0;
};

// ---- Invoice view ------------------------------------------------------------------------------

// The kind of document an invoice shows; never stored.
enum class InvoiceType
{
    Sale,
    Purchase
};

// Everything the invoice view of one sale or purchase shows, filled once by the caller. Each line
// is a map with "name" (text), "qty" (number), "unit" (text) and "price" (double); other keys (the
// lists add "total") are ignored, the line total is always qty × price.
struct InvoiceViewData
{
    QString invoiceNumber;
    QString date;
    QString customerName;
    QString customerPhone;
    QString customerEmail;
    QString customerAddress;
    QString paymentMethod;
    double vatAmount = 0;
    QList<QVariantMap> products;
    InvoiceType invoiceType = InvoiceType::Sale;
    double paidAmount = 0;
    double dueAmount = 0;
    double shippingCost = 0;
    double otherCost = 0;
    double discountAmount = 0;
};

// Opens the invoice view of a document as a new page on top of the current one.
class InvoiceOpener
{
public:
    virtual ~InvoiceOpener() = default;
    virtual void open(const InvoiceViewData &invoice) = 0;
};

// ---- Access --------------------------------------------------------------------------------------

// The installed implementations. Setters do not take ownership; nullptr restores the default.
class Ports
{
public:
    static Notices &notices();
    static Dialogs &dialogs();
    static Navigator &navigator();
    static Clock &clock();
    static Preferences &preferences();
    static SecureStore &secureStore();
    static ConnectivityMonitor &connectivity();
    static ExternalLauncher &launcher();
    static FileDialogs &fileDialogs();
    static InvoiceOpener &invoiceOpener();

    static void setNotices(Notices *port);
    static void setDialogs(Dialogs *port);
    static void setNavigator(Navigator *port);
    static void setClock(Clock *port);
    static void setPreferences(Preferences *port);
    static void setSecureStore(SecureStore *port);
    static void setConnectivity(ConnectivityMonitor *port);
    static void setLauncher(ExternalLauncher *port);
    static void setFileDialogs(FileDialogs *port);
    static void setInvoiceOpener(InvoiceOpener *port);

    // Restores every default.
    static void resetAll();
};
