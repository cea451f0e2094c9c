/*
 * Tests FirstFrameLoads, whose static run and runAfterPaint calls either run a load at once or
 * defer it. hold makes loads queue until release. Released loads run one per event-loop turn, in
 * order, so events that one load posts are handled before the next load. A load whose context
 * object is gone is dropped.
 */
#include "core/first_frame_loads.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FirstFrameLoadsTest : public ::testing::Test
{
protected:
    // The hold state lives outside the fixture, so a test that fails while holding would leak it
    // into the next test. processEvents runs whatever release queued while context and ran still
    // exist.
    void TearDown() override
    {
        // No other test may find loads held.
        FirstFrameLoads::release();
        QCoreApplication::processEvents();
    }

    QObject context;
    QStringList ran;
};

TEST_F(FirstFrameLoadsTest, UnheldLoadsRunAtOnceOrAfterThePendingEvents)
{
    FirstFrameLoads::run(&context, [this] { ran << "now"; });
    EXPECT_EQ(ran, QStringList{"now"});

    // runAfterPaint defers even when nothing is held, and it runs after the zero-timer call that
    // is posted after it.
    FirstFrameLoads::runAfterPaint(&context, [this] { ran << "after paint"; });
    QTimer::singleShot(0, &context, [this] { ran << "queued call"; });
    EXPECT_EQ(ran, QStringList{"now"}) << "nothing waits for a paint inside the call";
    ASSERT_TRUE(QTest::qWaitFor([this] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (QStringList{"now", "queued call", "after paint"}));
}

TEST_F(FirstFrameLoadsTest, HeldLoadsWaitForTheReleaseAndRunInOrderWithTheScreensRedrawnBetween)
{
    FirstFrameLoads::hold();
    EXPECT_TRUE(FirstFrameLoads::isHeld());
    FirstFrameLoads::run(&context, [this] {
        ran << "first";
        // A screen that redraws in a queued call after the first load is drawn before the second.
        QTimer::singleShot(0, &context, [this] { ran << "redrawn"; });
    });
    FirstFrameLoads::runAfterPaint(&context, [this] { ran << "second"; });
    FirstFrameLoads::run(&context, [this] { ran << "third"; });
    // Two turns of the loop run nothing while the hold is on.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());

    // release only posts the queued loads; none of them run inside the call.
    FirstFrameLoads::release();
    EXPECT_FALSE(FirstFrameLoads::isHeld());
    EXPECT_TRUE(ran.isEmpty()) << "the release only queues";
    ASSERT_TRUE(QTest::qWaitFor([this] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (QStringList{"first", "redrawn", "second", "third"}));

    // A release with no hold outstanding changes nothing, and run goes back to running loads
    // synchronously.
    FirstFrameLoads::release(); // nothing held: nothing happens
    FirstFrameLoads::run(&context, [this] { ran << "unheld"; });
    EXPECT_EQ(ran.last(), "unheld");
}

TEST_F(FirstFrameLoadsTest, ALoadWhoseOwnerIsGoneIsDroppedAndTheNextStillRuns)
{
    auto gone = std::make_unique<QObject>();
    FirstFrameLoads::hold();
    FirstFrameLoads::run(gone.get(), [this] { ran << "gone"; });
    FirstFrameLoads::run(&context, [this] { ran << "kept"; });
    // The context is destroyed while its load is still queued, so release skips that load and runs
    // the next.
    gone.reset();
    FirstFrameLoads::release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ran.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList{"kept"});
}

} // namespace
