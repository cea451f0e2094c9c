#include "core/input_hold.h"
#include "core/next_turn.h"
#include "support/key_counter.h"
#include "support/task_failure.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Work that spans turns of the event loop holds a transaction meanwhile: a key pressed during it
// must not arrive, and the input is the user's again however the work ends.
TEST(InputHoldTest, TheInputWaitsWhileTheWorkRunsHoweverItEnds)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the work fails" : "the work succeeds");
        KeyCounter page;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        int keysDuringTheWork = -1;
        QCoro::Task<> work = withInputHeld([&]() -> QCoro::Task<> {
            co_await NextTurn{};
            QCoreApplication::sendEvent(&page, &key);
            keysDuringTheWork = page.keys;
            if (fails)
                throw std::runtime_error("disk went away");
        });
        QCoreApplication::sendEvent(&page, &key);
        EXPECT_EQ(page.keys, 0) << "held from the start, before the first turn";
        EXPECT_EQ(whatTaskThrew(std::move(work)), fails ? "disk went away" : "");
        EXPECT_EQ(keysDuringTheWork, 0);
        QCoreApplication::sendEvent(&page, &key);
        EXPECT_EQ(page.keys, 1) << "the input is the user's again";
    }
}

} // namespace
