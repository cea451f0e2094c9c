/*
 * Tests GuardedCall::run and GuardedCall::value against an owner object. They turn the owner's
 * loading flag on, await a service call, and hand the answer to a done step or the exception to a
 * failure step. They turn the flag off only while the owner still lives. Gate suspends each call's
 * coroutine until the test opens it, so the test can check the log while the call is out and
 * destroy the owner mid-call. Because open resumes synchronously, the whole task finishes inside
 * open, and isReady can be checked right after.
 */
#include "core/guarded_call.h"

#include <QObject>
#include <QStringList>
#include <coroutine>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Holds a call out until the test opens it.
class Gate
{
public:
    // Awaited as `co_await gate.passage()`: QCoro's tasks take what they await by value, so the
    // awaiter names the gate rather than being it.
    struct Passage
    {
        // Only the gate's address is held, so copying the awaiter by value still reaches the one
        // gate.
        Gate *gate;
        bool await_ready() const noexcept { return false; }
        // Stores the suspended coroutine; at most one waiter is kept, and a second await
        // overwrites it.
        void await_suspend(std::coroutine_handle<> handle) const noexcept { gate->m_waiting = handle; }
        void await_resume() const noexcept {}
    };

    Passage passage() { return {this}; }
    // exchange empties the gate before resuming, so the resumed coroutine may await the same gate
    // again.
    void open() { std::exchange(m_waiting, {}).resume(); }

private:
    std::coroutine_handle<> m_waiting;
};

// A call of the service: its answer, or a refusal, once the gate opens.
QCoro::Task<int> answerAt(Gate &gate, std::optional<int> answer)
{
    co_await gate.passage();
    // A missing answer becomes an exception whose what() is "refused", which the failure steps
    // log.
    if (!answer)
        throw std::runtime_error("refused");
    co_return *answer;
}

// The controller: what its steps do goes to a log the test keeps, and `answers` is read through
// the controller, as the controllers' steps read their members (ASan sees a step that runs after
// the controller went).
class Owner : public QObject
{
public:
    // Holds a reference, so the log must outlive the owner.
    explicit Owner(QStringList &log) : m_log(log) {}
    void setLoading(bool on) { m_log << (on ? QStringLiteral("loading on") : QStringLiteral("loading off")); }
    void note(const QString &step)
    {
        // Touching a member makes a step that runs after the owner was deleted a use-after-free
        // that ASan reports.
        ++answers;
        m_log << step;
    }
    int answers = 0;

private:
    QStringList &m_log;
};

struct CallCase
{
    const char *name;
    std::optional<int> answer;
    bool doneThrows;
    QStringList expected;
};

TEST(GuardedCallTest, TheAnswerOrTheErrorIsTakenWhileTheLoadingFlagIsOn)
{
    // In the third case the done step itself throws, and the expected log shows that exception
    // also goes to the failure step, before the flag goes off.
    const CallCase cases[] = {
        {"answer", 7, false, {"loading on", "done 7", "loading off"}},
        {"refusal", std::nullopt, false, {"loading on", "failed refused", "loading off"}},
        {"done throws", 7, true, {"loading on", "done 7", "failed done broke", "loading off"}},
    };
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        Owner owner(log);
        Gate gate;
        QCoro::Task<> calling = GuardedCall::run(
            &owner, &Owner::setLoading, [&gate, answer = c.answer] { return answerAt(gate, answer); },
            [&owner, throws = c.doneThrows](int answer) {
                owner.note(QStringLiteral("done %1").arg(answer));
                if (throws)
                    throw std::runtime_error("done broke");
            },
            [&owner](const std::exception &e) { owner.note(QStringLiteral("failed ") + e.what()); });
        // Before the gate opens, only the flag has been set.
        EXPECT_EQ(log, QStringList{"loading on"}) << "the flag is on while the call is out";
        gate.open();
        EXPECT_TRUE(calling.isReady());
        EXPECT_EQ(log, c.expected);
    }
}

// Covers all four mixes of answered or refused and the plain or value form. In each, the owner is
// deleted while the call waits at the gate.
TEST(GuardedCallTest, NothingRunsOnceTheOwnerIsGoneWhileTheCallIsOut)
{
    for (const bool answered : {true, false}) {
        for (const bool withValue : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(answered ? "answered" : "refused", withValue ? "value form" : "plain form")
                             .toStdString());
            QStringList log;
            auto *owner = new Owner(log);
            Gate gate;
            const std::optional<int> answer = answered ? std::optional<int>(7) : std::nullopt;
            const auto call = [&gate, answer] { return answerAt(gate, answer); };
            // Returns -1 so the same failure step fits the value form too.
            const auto failed = [owner](const std::exception &e) {
                owner->note(QStringLiteral("failed ") + e.what());
                return -1;
            };
            if (withValue) {
                QCoro::Task<int> calling = GuardedCall::value<int>(
                    owner, &Owner::setLoading, call,
                    [owner](int value) {
                        owner->note(QStringLiteral("done"));
                        return value;
                    },
                    failed, [](int value) { return value * 10; });
                delete owner;
                gate.open();
                ASSERT_TRUE(calling.isReady());
                // Gone after an answer: what the caller says it is worth; after a failure: nothing.
                EXPECT_EQ(QCoro::waitFor(calling), answered ? 70 : 0);
            } else {
                QCoro::Task<> calling = GuardedCall::run(
                    owner, &Owner::setLoading, call, [owner](int) { owner->note(QStringLiteral("done")); },
                    failed);
                delete owner;
                gate.open();
                EXPECT_TRUE(calling.isReady());
            }
            // Neither step ran and the flag was never turned off, so nothing touched the deleted
            // owner.
            EXPECT_EQ(log, QStringList{"loading on"});
        }
    }
}

TEST(GuardedCallTest, AStepThatAwaitsEndsBeforeTheFlagGoesOffAndOnlyWhileTheOwnerLives)
{
    for (const bool ownerStays : {true, false}) {
        SCOPED_TRACE(ownerStays ? "owner stays" : "owner goes during the step");
        QStringList log;
        auto *owner = new Owner(log);
        Gate call;
        Gate pause;
        // The flag setter may be any callable taking the owner and the flag, not just a member
        // function.
        QCoro::Task<> calling = GuardedCall::run(
            owner, [](Owner *self, bool on) { self->setLoading(on); }, [&call] { return answerAt(call, 7); },
            // A coroutine lambda with captures: the helper keeps it alive while its task runs.
            [owner, &pause, &log](int answer) -> QCoro::Task<> {
                owner->note(QStringLiteral("done %1").arg(answer));
                co_await pause.passage();
                log << QStringLiteral("step ended");
            },
            [](const std::exception &) {});
        call.open();
        // Opening the first gate runs the done step up to its own pause.
        EXPECT_EQ(log, (QStringList{"loading on", "done 7"}));
        if (!ownerStays)
            delete owner;
        pause.open();
        EXPECT_TRUE(calling.isReady());
        if (ownerStays) {
            EXPECT_EQ(log, (QStringList{"loading on", "done 7", "step ended", "loading off"}));
            delete owner;
        } else {
            // The step runs to its end, because it touches only the log after the pause. With the
            // owner gone, "loading off" is skipped.
            EXPECT_EQ(log, (QStringList{"loading on", "done 7", "step ended"}));
        }
    }
}

TEST(GuardedCallTest, TheValueFormAnswersWhatItsStepAnswersAndGoesWithoutAFlag)
{
    QStringList log;
    Owner owner(log);
    for (const bool answered : {true, false}) {
        Gate gate;
        // A null setter means no flag at all. The done step may be a coroutine whose result
        // becomes the task's value, and the failure step's return value is the result on error.
        QCoro::Task<QString> calling = GuardedCall::value<QString>(
            &owner, nullptr,
            [&gate, answered] { return answerAt(gate, answered ? std::optional<int>(3) : std::nullopt); },
            [](int value) -> QCoro::Task<QString> { co_return QString::number(value); },
            [](const std::exception &e) { return QString::fromUtf8(e.what()); }, QString());
        gate.open();
        ASSERT_TRUE(calling.isReady());
        EXPECT_EQ(QCoro::waitFor(calling), answered ? QStringLiteral("3") : QStringLiteral("refused"));
    }
    EXPECT_TRUE(log.isEmpty()) << "no flag was given";

    // An error passed on reaches the caller's own handler; the flag stays as the call found it.
    for (const bool withValue : {false, true}) {
        Gate gate;
        bool caught = false;
        const auto awaiting = [&]() -> QCoro::Task<> {
            try {
                const auto call = [&gate] { return answerAt(gate, std::nullopt); };
                const auto done = [](int) { return 1; };
                if (withValue) {
                    QCoro::Task<int> calling = GuardedCall::value<int>(&owner, &Owner::setLoading, call, done,
                                                                       GuardedCall::passOn<int>, 0);
                    co_await calling;
                } else {
                    QCoro::Task<> calling =
                        GuardedCall::run(&owner, &Owner::setLoading, call, done, GuardedCall::passOn<>);
                    co_await calling;
                }
            } catch (const std::runtime_error &e) {
                caught = QByteArray(e.what()) == "refused";
            }
        };
        QCoro::Task<> awaited = awaiting();
        gate.open();
        EXPECT_TRUE(awaited.isReady());
        EXPECT_TRUE(caught);
    }
    EXPECT_EQ(log, (QStringList{"loading on", "loading on"}));

    // A call that answers nothing: the step takes nothing, and `gone` nothing either.
    Gate gate;
    auto *gone = new Owner(log);
    // For a call with no value, the done step takes no arguments. The last callable takes none
    // either and gives the result when the owner is gone, so deleting gone makes the answer true.
    QCoro::Task<bool> calling = GuardedCall::value<bool>(
        gone, nullptr, [&gate]() -> QCoro::Task<> { co_await gate.passage(); }, [] { return false; },
        [](const std::exception &) { return false; }, [] { return true; });
    delete gone;
    gate.open();
    EXPECT_TRUE(QCoro::waitFor(calling));
}

} // namespace
