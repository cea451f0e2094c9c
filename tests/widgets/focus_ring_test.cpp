// The keyboard's ring takes the tone of what it marks, also when that tone changes under it.

#include "widgets/focus_ring.h"
#include "widgets/style_look.h"
#include "widgets/tone_table.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(FocusRingTest, TheRingTakesTheNewToneOfTheControlItMarks)
{
    FocusRing::install();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *tabs = new QPushButton(QStringLiteral("গ্রাহক"), &window);
    layout->addWidget(tabs);
    StyleLook::set(tabs, "tone", QStringLiteral("blue"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Clearing focus first makes the next call a real focus change, arriving by Tab, which the
    // ring follows.
    tabs->clearFocus();
    tabs->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    FocusRing *ring = FocusRing::current();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->color(), StyleLook::toneColor(QStringLiteral("blue")));

    // The loop ends on blue, the starting tone, so turning back to a tone seen before is checked
    // too.
    for (const char *tone : {"orange", "red", "blue"}) {
        SCOPED_TRACE(tone);
        StyleLook::set(tabs, "tone", QString::fromLatin1(tone));
        // A change of tone must recolour the same ring and not replace it with a new one.
        ASSERT_EQ(FocusRing::current(), ring);
        EXPECT_EQ(ring->color(), StyleLook::toneColor(QString::fromLatin1(tone)));
    }
}

} // namespace
