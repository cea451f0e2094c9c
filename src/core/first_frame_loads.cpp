#include "core/first_frame_loads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <deque>

namespace {

struct Load
{
    QPointer<QObject> context;
    std::function<void()> run;
    bool queued = false; // one of the loads held until release
};

class LoadEvent : public QEvent
{
public:
    explicit LoadEvent(Load load) : QEvent(QEvent::User), load(std::move(load)) {}
    Load load;
};

// Runs loads from posted events. They go at low priority, as the widgets' paint requests do, so a
// load posted after a paint was asked for runs after that paint.
class Runner : public QObject
{
public:
    static Runner &instance()
    {
        static Runner runner;
        return runner;
    }

    bool held = false;
    std::deque<Load> queue;

    void post(Load load)
    {
        QCoreApplication::postEvent(this, new LoadEvent(std::move(load)), Qt::LowEventPriority);
    }

    // The queued loads go one per event: each is posted after the one before has run, behind the
    // paints that one asked for, also those of screens that redraw in a queued call of their own.
    void postNextQueued()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (held || queue.empty())
                    return;
                Load next = std::move(queue.front());
                queue.pop_front();
                next.queued = true;
                post(std::move(next));
            },
            Qt::QueuedConnection);
    }

protected:
    void customEvent(QEvent *event) override
    {
        const Load &load = static_cast<LoadEvent *>(event)->load;
        struct NextAfter
        {
            Runner &runner;
            bool queued;
            ~NextAfter()
            {
                if (queued)
                    runner.postNextQueued();
            }
        } nextAfter{*this, load.queued};
        if (load.context)
            load.run();
    }
};

} // namespace

void FirstFrameLoads::hold()
{
    Runner::instance().held = true;
}

bool FirstFrameLoads::isHeld()
{
    return Runner::instance().held;
}

void FirstFrameLoads::run(QObject *context, std::function<void()> load)
{
    Runner &runner = Runner::instance();
    if (runner.held)
        runner.queue.push_back({context, std::move(load)});
    else
        load();
}

void FirstFrameLoads::runAfterPaint(QObject *context, std::function<void()> load)
{
    Runner &runner = Runner::instance();
    if (runner.held)
        runner.queue.push_back({context, std::move(load)});
    else
        runner.post({context, std::move(load)});
}

void FirstFrameLoads::release()
{
    Runner &runner = Runner::instance();
    if (!runner.held)
        return;
    runner.held = false;
    runner.postNextQueued();
}
