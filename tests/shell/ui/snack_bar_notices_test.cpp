/*
 * Checks SnackBarNotices on a bare host widget, timed by the fake clock. Notices show one at a
 * time while later ones wait in a queue, and each stays for durationMs of its text. Markup is
 * shown as text, long text is cut after three lines, and a notice shown while the navigator
 * reports no page is dropped. The fixture opens the route / before each test, so a page is shown
 * unless a test says otherwise.
 */
#include "app/snack_bar_notices.h"
#include "core/app_snack_bar.h"
#include "support/recording_ports.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QWidget>

namespace {

class SnackBarNoticesTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        host.resize(700, 500);
        navigator.offAllNamed("/", {});
    }

    QWidget host;
    // Declared after host, so it is built after the widget it shows bars on and destroyed before
    // it.
    SnackBarNotices bars{&host, [] { return false; }};
};

// A refusal stays as long as a success: three seconds for a short text, longer for a long one.
TEST_F(SnackBarNoticesTest, EachNoticeStaysLongEnoughToReadAndLaterOnesWaitTheirTurn)
{
    const QString refusal = QStringLiteral("This entry belongs to a sale and is changed there");
    bars.show(NoticeKind::Success, "Saved");
    bars.show(NoticeKind::Error, refusal);
    ASSERT_NE(bars.current(), nullptr);
    EXPECT_EQ(bars.current()->message(), "Saved");
    // Saved is current and the refusal waits; queued counts only the notices still waiting.
    EXPECT_EQ(bars.queued(), 1);
    // Saved lasts 3000 ms: at 2999 it is still up, and one more millisecond swaps in the refusal.
    clock.advance(2999);
    EXPECT_EQ(bars.current()->message(), "Saved");
    clock.advance(1);
    ASSERT_NE(bars.current(), nullptr);
    EXPECT_EQ(bars.current()->message(), refusal);
    EXPECT_EQ(bars.current()->kind(), NoticeKind::Error);
    clock.advance(2999);
    EXPECT_NE(bars.current(), nullptr) << "a refusal gone before it could be read";
    // Advances the rest of the refusal's own duration, so it ends exactly durationMs(refusal)
    // after it appeared, with nothing left queued.
    clock.advance(SnackBarNotices::durationMs(refusal) - 2999);
    EXPECT_EQ(bars.current(), nullptr);
    EXPECT_EQ(bars.queued(), 0);

    // The time grows with the text's length: 3000 ms for 5 characters, 6000 ms for 90, 8000 ms for
    // 1000.
    EXPECT_EQ(SnackBarNotices::durationMs("Saved"), 3000);
    EXPECT_EQ(SnackBarNotices::durationMs(QString(90, 'x')), 6000);
    EXPECT_EQ(SnackBarNotices::durationMs(QString(1000, 'x')), 8000);
}

TEST_F(SnackBarNoticesTest, MarkupIsShownAsText)
{
    bars.show(NoticeKind::Error, "<b>x</b>");
    QLabel *label = bars.current()->messageLabel();
    // Plain text makes tags in a message appear as written instead of being rendered.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<b>x</b>");
}

TEST_F(SnackBarNoticesTest, LongMessagesAreCutAfterTheThirdLine)
{
    const QString longText =
        QString("A failure with a very long explanation of what went wrong. ").repeated(20);
    bars.show(NoticeKind::Error, longText);
    const QString shown = bars.current()->shownText();
    // Three lines means two line breaks, and the ellipsis (U+2026) marks where the text was cut.
    EXPECT_EQ(shown.count('\n'), 2);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The bar stays lower than four line spacings plus 24 pixels, room for three lines and its
    // padding.
    EXPECT_LT(bars.current()->height(), 4 * bars.current()->messageLabel()->fontMetrics().lineSpacing() + 24);

    const QFont font;
    // At width 400 with a limit of 3, four lines keep the first three plus an ellipsis, while
    // three lines or fewer come back unchanged.
    EXPECT_EQ(SnackBar::cutToLines("one\ntwo\nthree\nfour", font, 400, 3),
              QString("one\ntwo\nthree") + QChar(0x2026));
    EXPECT_EQ(SnackBar::cutToLines("one\ntwo\nthree", font, 400, 3), "one\ntwo\nthree");
    EXPECT_EQ(SnackBar::cutToLines("short", font, 400, 3), "short");
}

TEST_F(SnackBarNoticesTest, NothingIsShownWithoutAPage)
{
    // With no page shown, the notice is dropped rather than queued, so showing a page later does
    // not bring it back.
    navigator.pageShown = false;
    bars.show(NoticeKind::Success, "Lost");
    EXPECT_EQ(bars.current(), nullptr);
    EXPECT_EQ(bars.queued(), 0);
    navigator.pageShown = true;
    clock.advance(2000);
    EXPECT_EQ(bars.current(), nullptr);
}

TEST_F(SnackBarNoticesTest, AppSnackBarReachesTheInstalledNotices)
{
    // AppSnackBar reaches whatever notices are installed in Ports, here the bars under test.
    Ports::setNotices(&bars);
    AppSnackBar::success("Sale created successfully");
    ASSERT_NE(bars.current(), nullptr);
    EXPECT_EQ(bars.current()->kind(), NoticeKind::Success);
    EXPECT_EQ(bars.current()->shownText(), "Sale created successfully");
}

} // namespace
