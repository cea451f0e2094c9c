#include "core/next_turn.h"
#include "core/system_clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs `pause` to go on after a slice that outlasted a timer started in it: the timer, due by the
// end of the slice, must fire before the next slice, as the user's key would be answered.
QStringList slicesAroundADueTimer(const std::function<void(std::function<void()>)> &pause)
{
    QStringList order;
    QObject context;
    pause([&] {
        order << "slice 1";
        QTimer::singleShot(1, Qt::PreciseTimer, &context, [&] { order << "timer"; });
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 5) {
        }
        pause([&] { order << "slice 2"; });
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }));
    return order;
}

TEST(NextTurnTest, APauseBetweenSlicesLetsTheTimersDueRunFirst)
{
    const QStringList expected{"slice 1", "timer", "slice 2"};
    EXPECT_EQ(slicesAroundADueTimer([](std::function<void()> next) { onNextTurn(nullptr, std::move(next)); }),
              expected);
    SystemClock clock;
    EXPECT_EQ(
        slicesAroundADueTimer([&clock](std::function<void()> next) { clock.singleShot(0, nullptr, next); }),
        expected)
        << "the clock's pause of no time is such a turn";
}

TEST(NextTurnTest, ACallbackWhoseContextWentIsDropped)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    bool later = false;
    onNextTurn(context.get(), [&ran] { ran = true; });
    onNextTurn(nullptr, [&later] { later = true; });
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&later] { return later; }));
    EXPECT_FALSE(ran);
}

} // namespace
