/*
 * Holds one pointer per platform service and hands out either the installed implementation or a
 * fallback, so core code can call Ports before the application or a test installs anything.
 * Setters only store the caller's pointer, which must stay valid while installed, and resetAll()
 * nulls all ten at once. Each accessor goes through pick(), which dereferences the stored pointer
 * when it is set and otherwise uses a function-local static fallback made on first use and kept
 * for the run. Clock, preferences and secure store fall back to working system or in-memory
 * versions; the other fallbacks do nothing or answer empty, false, nullopt or "other".
 */
#include "core/ports.h"

#include "core/memory_preferences.h"
#include "core/memory_secure_store.h"
#include "core/system_clock.h"

namespace {

class SilentNotices : public Notices
{
public:
    void show(NoticeKind, const QString &) override {}
};

class SilentDialogs : public Dialogs
{
public:
    // nullopt is the dismissed answer, neither confirmed nor cancelled.
    std::optional<bool> confirm(const ConfirmRequest &) override { return std::nullopt; }
    QVariant show(const QString &, const QVariantMap &) override { return {}; }
};

class NoPageNavigator : public Navigator
{
public:
    void toNamed(const QString &, const QVariantMap &) override {}
    void offNamed(const QString &, const QVariantMap &) override {}
    void offAllNamed(const QString &, const QVariantMap &) override {}
    void push(const QString &, PageBuilder, const QVariantMap &) override {}
    void back() override {}
    void requestBack() override {}
    QString currentRoute() const override { return {}; }
    QVariantMap arguments() const override { return {}; }
    bool hasPage() const override { return false; }
    QStringList stack() const override { return {}; }
};

class AlwaysConnected : public ConnectivityMonitor
{
public:
    // A list holding "other" and no "none" counts as online under ConnectivityMonitor::isOffline.
    QStringList current() override { return {QStringLiteral("other")}; }
};

class NoLauncher : public ExternalLauncher
{
public:
    // false tells the caller that nothing was opened.
    bool openUrl(const QUrl &) override { return false; }
    bool openMail(const QString &, const QString &, const QString &) override { return false; }
    bool openFile(const QString &) override { return false; }
};

class NoFileDialogs : public FileDialogs
{
public:
    std::optional<QString> openFile(const QString &, const QStringList &) override { return std::nullopt; }
};

class NoInvoiceView : public InvoiceOpener
{
public:
    void open(const InvoiceViewData &) override {}
};

// Every pointer starts null, so until a setter runs, each accessor answers its fallback.
struct Installed
{
    Notices *notices = nullptr;
    Dialogs *dialogs = nullptr;
    Navigator *navigator = nullptr;
    Clock *clock = nullptr;
    Preferences *preferences = nullptr;
    SecureStore *secureStore = nullptr;
    ConnectivityMonitor *connectivity = nullptr;
    ExternalLauncher *launcher = nullptr;
    FileDialogs *fileDialogs = nullptr;
    InvoiceOpener *invoiceOpener = nullptr;
};

Installed &installed()
{
    // A function-local static is built on first use, so setters and accessors called during other
    // static initialisation still find it.
    static Installed ports;
    return ports;
}

template <class Port, class Default> Port &pick(Port *chosen)
{
    // One fallback per Port/Default pair, shared by every call, so values written to the in-memory
    // preferences or secure store are read back by later calls.
    static Default fallback;
    return chosen ? *chosen : fallback;
}

} // namespace

Notices &Ports::notices()
{
    return pick<Notices, SilentNotices>(installed().notices);
}
Dialogs &Ports::dialogs()
{
    return pick<Dialogs, SilentDialogs>(installed().dialogs);
}
Navigator &Ports::navigator()
{
    return pick<Navigator, NoPageNavigator>(installed().navigator);
}
Clock &Ports::clock()
{
    return pick<Clock, SystemClock>(installed().clock);
}
Preferences &Ports::preferences()
{
    return pick<Preferences, MemoryPreferences>(installed().preferences);
}
SecureStore &Ports::secureStore()
{
    return pick<SecureStore, MemorySecureStore>(installed().secureStore);
}
ConnectivityMonitor &Ports::connectivity()
{
    return pick<ConnectivityMonitor, AlwaysConnected>(installed().connectivity);
}
ExternalLauncher &Ports::launcher()
{
    return pick<ExternalLauncher, NoLauncher>(installed().launcher);
}
FileDialogs &Ports::fileDialogs()
{
    return pick<FileDialogs, NoFileDialogs>(installed().fileDialogs);
}
InvoiceOpener &Ports::invoiceOpener()
{
    return pick<InvoiceOpener, NoInvoiceView>(installed().invoiceOpener);
}

void Ports::setNotices(Notices *port)
{
    installed().notices = port;
}
void Ports::setDialogs(Dialogs *port)
{
    installed().dialogs = port;
}
void Ports::setNavigator(Navigator *port)
{
    installed().navigator = port;
}
void Ports::setClock(Clock *port)
{
    installed().clock = port;
}
void Ports::setPreferences(Preferences *port)
{
    installed().preferences = port;
}
void Ports::setSecureStore(SecureStore *port)
{
    installed().secureStore = port;
}
void Ports::setConnectivity(ConnectivityMonitor *port)
{
    installed().connectivity = port;
}
void Ports::setLauncher(ExternalLauncher *port)
{
    installed().launcher = port;
}
void Ports::setFileDialogs(FileDialogs *port)
{
    installed().fileDialogs = port;
}
void Ports::setInvoiceOpener(InvoiceOpener *port)
{
    installed().invoiceOpener = port;
}

void Ports::resetAll()
{
    // Assigning a fresh Installed nulls every pointer, but the fallbacks are not rebuilt: data
    // already kept in the in-memory preferences and secure store survives a reset.
    installed() = Installed{};
}
