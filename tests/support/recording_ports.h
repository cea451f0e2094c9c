/*
 * Each recorder implements one port and appends every call it receives to public lists that a test
 * reads back afterwards. Where a port must answer, the recorder takes the answer from a queue the
 * test filled beforehand, and an empty queue gives nullopt or an invalid QVariant. FakeClock only
 * stores timers in singleShot; their callbacks run inside advance, earliest due time first, with
 * now() set to each timer's due time while its callback runs. PortsTest owns one of each fake as a
 * member and hands their addresses to Ports in SetUp.
 */
#pragma once

// Recorders for every port, and PortsTest, a fixture that installs fresh ones for each test and
// empties the controller registry before and after it.

#include "core/controller_registry.h"
#include "core/memory_preferences.h"
#include "core/memory_secure_store.h"
#include "core/ports.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QQueue>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

struct RecordedNotice
{
    NoticeKind kind;
    QString message;
    bool operator==(const RecordedNotice &) const = default;
};

class RecordingNotices : public Notices
{
public:
    // Both kinds go into one list in call order, so a test can check how successes and errors
    // interleave.
    void show(NoticeKind kind, const QString &message) override { notices.append({kind, message}); }

    QStringList successes() const { return texts(NoticeKind::Success); }
    QStringList errors() const { return texts(NoticeKind::Error); }
    // QList::value returns an empty QString for index -1, so with no successes this gives ""
    // instead of asserting.
    QString lastSuccess() const { return successes().value(successes().size() - 1); }
    QString lastError() const { return errors().value(errors().size() - 1); }

    QList<RecordedNotice> notices;

private:
    QStringList texts(NoticeKind kind) const
    {
        QStringList out;
        for (const auto &n : notices)
            if (n.kind == kind)
                out << n.message;
        return out;
    }
};

struct RecordedDialog
{
    QString kind;
    QVariantMap arguments;
};

// Answers confirmations from `confirmAnswers` (front first; nullopt, i.e. dismissed, when empty)
// and custom dialogs from `dialogAnswers[kind]` (front first; invalid when empty). `onShow` runs
// while a dialog is "open", for tests that act meanwhile.
class RecordingDialogs : public Dialogs
{
public:
    std::optional<bool> confirm(const ConfirmRequest &request) override
    {
        confirms.append(request);
        if (onShow)
            onShow(QStringLiteral("confirm"));
        // onShow runs before the queue is read, so a callback can enqueue the answer to this very
        // confirmation.
        return confirmAnswers.isEmpty() ? std::nullopt : confirmAnswers.dequeue();
    }
    QVariant show(const QString &kind, const QVariantMap &arguments) override
    {
        shown.append({kind, arguments});
        if (onShow)
            onShow(kind);
        // operator[] creates an empty queue for a kind never seen, so unknown kinds answer with an
        // invalid QVariant.
        auto &answers = dialogAnswers[kind];
        return answers.isEmpty() ? QVariant() : answers.dequeue();
    }

    QList<ConfirmRequest> confirms;
    QList<RecordedDialog> shown;
    QQueue<std::optional<bool>> confirmAnswers;
    std::map<QString, QQueue<QVariant>> dialogAnswers;
    std::function<void(const QString &kind)> onShow;
};

struct RecordedRoute
{
    QString name;
    QVariantMap arguments;
};

// A navigator without pages: keeps the stack of route names and a log of every call
// ("toNamed /settings", "offAllNamed /", "back", ...).
class RecordingNavigator : public Navigator
{
public:
    void toNamed(const QString &route, const QVariantMap &arguments) override
    {
        log << QStringLiteral("toNamed ") + route;
        routes.append({route, arguments});
        emit routeChanged(route);
    }
    void offNamed(const QString &route, const QVariantMap &arguments) override
    {
        log << QStringLiteral("offNamed ") + route;
        // On an empty stack this just pushes the route.
        if (!routes.isEmpty())
            routes.removeLast();
        routes.append({route, arguments});
        emit routeChanged(route);
    }
    void offAllNamed(const QString &route, const QVariantMap &arguments) override
    {
        log << QStringLiteral("offAllNamed ") + route;
        routes.clear();
        routes.append({route, arguments});
        emit routeChanged(route);
    }
    void push(const QString &name, PageBuilder builder, const QVariantMap &arguments) override
    {
        log << QStringLiteral("push ") + name;
        // The page is built only when a test asks for it; a page later deleted leaves a null
        // QPointer in pushedPages.
        if (buildPushedPages && builder)
            pushedPages.append(builder());
        routes.append({name, arguments});
        emit routeChanged(name);
    }
    void back() override
    {
        log << QStringLiteral("back");
        // The last route is never popped: with one route left, only the log records the call and
        // routeChanged is not emitted.
        if (routes.size() > 1) {
            routes.removeLast();
            emit routeChanged(routes.last().name);
        }
    }
    // Asks `shownPage` when a test set it and it handles back requests, else goes back.
    void requestBack() override
    {
        log << QStringLiteral("requestBack");
        // dynamic_cast of a null pointer yields null, so an unset or already destroyed shownPage
        // falls through to back().
        if (auto *handler = dynamic_cast<BackRequestHandler *>(shownPage.data());
            handler && handler->handleBackRequest())
            return;
        back();
    }
    QString currentRoute() const override { return routes.isEmpty() ? QString() : routes.last().name; }
    QVariantMap arguments() const override
    {
        return routes.isEmpty() ? QVariantMap() : routes.last().arguments;
    }
    // A test sets pageShown to false to act as if no page is on screen while routes remain.
    bool hasPage() const override { return pageShown && !routes.isEmpty(); }
    QStringList stack() const override
    {
        QStringList names;
        for (const auto &r : routes)
            names << r.name;
        return names;
    }

    QList<RecordedRoute> routes;
    QStringList log;
    QPointer<QObject> shownPage;
    bool pageShown = true;
    bool buildPushedPages = false;
    QList<QPointer<QObject>> pushedPages;
};

// A clock that stands still until advance() moves it; due timers fire in order of their due time.
class FakeClock : public Clock
{
public:
    // A fixed starting time keeps timestamps in results the same on every run.
    FakeClock() : m_now(QDateTime(QDate(2025, 1, 15), QTime(10, 0))) {}

    QDateTime now() const override
    {
        QMutexLocker lock(&m_nowMutex);
        return m_now;
    }
    void singleShot(int ms, const QObject *context, std::function<void()> callback) override
    {
        // sequence breaks ties, so timers with equal due times fire in the order they were
        // started; hadContext tells a timer started without a context apart from one whose context
        // died later.
        m_timers.push_back({m_now.addMSecs(ms), m_sequence++, QPointer<const QObject>(context),
                            context != nullptr, std::move(callback)});
    }

    // Timers are not fired here; ones already due fire at the next advance, which moves now() back
    // to each one's due time.
    void setNow(const QDateTime &now) { setNowLocked(now); }
    // Moves the clock on by `ms`, firing every timer that falls due on the way (also timers that
    // those callbacks start, when due in time).
    void advance(qint64 ms)
    {
        // The target is fixed before the loop: at time T, a 100 ms timer whose callback starts
        // another 50 ms timer gives two firings for advance(200), at T+100 and T+150, and the
        // clock ends at T+200.
        const QDateTime target = m_now.addMSecs(ms);
        for (;;) {
            auto due = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer &a, const Timer &b) {
                return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
            });
            if (due == m_timers.end() || due->at > target)
                break;
            // The timer leaves the vector before its callback runs, because the callback may call
            // singleShot and push_back would invalidate `due`.
            Timer timer = std::move(*due);
            m_timers.erase(due);
            setNowLocked(timer.at);
            // A timer whose context object has been destroyed is dropped without running.
            if (!timer.hadContext || timer.context)
                timer.callback();
        }
        // Reached even when no timer fired, so the clock always ends exactly `ms` later.
        setNowLocked(target);
    }
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Timer
    {
        QDateTime at;
        qint64 sequence;
        QPointer<const QObject> context;
        bool hadContext;
        std::function<void()> callback;
    };
    void setNowLocked(const QDateTime &now)
    {
        QMutexLocker lock(&m_nowMutex);
        m_now = now;
    }

    // now() may be read on any thread.
    mutable QMutex m_nowMutex;
    QDateTime m_now;
    qint64 m_sequence = 0;
    std::vector<Timer> m_timers;
};

class FakeConnectivityMonitor : public ConnectivityMonitor
{
public:
    QStringList current() override
    {
        // Counts calls so a test can check how often the monitor is polled.
        ++queries;
        return kinds;
    }
    // Reports a change, as the platform does.
    void report(const QStringList &newKinds)
    {
        kinds = newKinds;
        // current() returns the new kinds from now on, also to slots connected to changed.
        emit changed(newKinds);
    }

    QStringList kinds{QStringLiteral("wifi")};
    int queries = 0;
};

class RecordingLauncher : public ExternalLauncher
{
public:
    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        // One `answer` serves all three methods; false acts like a platform that could not open
        // anything.
        return answer;
    }
    bool openMail(const QString &address, const QString &subject, const QString &body) override
    {
        // Each mail is kept as [address, subject, body].
        mails.append({address, subject, body});
        return answer;
    }
    bool openFile(const QString &path) override
    {
        files.append(path);
        return answer;
    }

    QList<QUrl> urls;
    QList<QStringList> mails;
    QStringList files;
    bool answer = true;
};

class RecordingFileDialogs : public FileDialogs
{
public:
    std::optional<QString> openFile(const QString &title, const QStringList &extensions) override
    {
        // Each request is kept as [title, extensions joined by commas], e.g. {"json", "csv"} gives
        // "json,csv".
        requests.append({title, extensions.join(QLatin1Char(','))});
        return answers.isEmpty() ? std::nullopt : answers.dequeue();
    }

    QList<QStringList> requests;
    QQueue<std::optional<QString>> answers;
};

// Installs fresh recorders for every port and empties the controller registry around each test.
class PortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ControllerRegistry::instance().resetForTesting();
        Ports::setNotices(&notices);
        Ports::setDialogs(&dialogs);
        Ports::setNavigator(&navigator);
        Ports::setClock(&clock);
        Ports::setPreferences(&preferences);
        Ports::setSecureStore(&secureStore);
        Ports::setConnectivity(&connectivity);
        Ports::setLauncher(&launcher);
        Ports::setFileDialogs(&fileDialogs);
    }
    void TearDown() override
    {
        ControllerRegistry::instance().resetForTesting();
        // Ports are reset before the members are destroyed with the fixture, so no port is left
        // pointing at them.
        Ports::resetAll();
    }

    // Runs posted events and deferred deletes.
    static void processEvents()
    {
        // Deferred deletes are sent explicitly, since processEvents outside a running event loop
        // does not carry out deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    ControllerRegistry &registry() { return ControllerRegistry::instance(); }

    RecordingNotices notices;
    RecordingDialogs dialogs;
    RecordingNavigator navigator;
    FakeClock clock;
    MemoryPreferences preferences;
    MemorySecureStore secureStore;
    FakeConnectivityMonitor connectivity;
    RecordingLauncher launcher;
    RecordingFileDialogs fileDialogs;
};
