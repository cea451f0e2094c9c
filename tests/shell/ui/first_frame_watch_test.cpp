/*
 * Checks that FirstFrameWatch calls its callback exactly once, after the watched window is first
 * painted, and never for later repaints or updates.
 */
#include "app/first_frame_watch.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(FirstFrameWatch, CallsBackOnceAfterTheFirstPaintOnly)
{
    QWidget window;
    window.resize(200, 120);
    int calls = 0;
    new FirstFrameWatch(&window, [&calls] { ++calls; });

    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0) << "nothing is painted before the window is shown";

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }));
    window.repaint();
    window.update();
    QCoreApplication::processEvents();
    // A second pass lets the paint queued by update() run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

} // namespace
