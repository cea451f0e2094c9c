/*
 * Drives the calculator keyboard through its frame, CalculatorWrapper, attached to a
 * CalculatorController. Focus on a CalculatorTextField makes that field the controller's target
 * and opens the keyboard area, whose height is animated, and the page above it shrinks by that
 * height. Key taps and hardware keys both reach the field through the controller, which builds and
 * evaluates the expression in the field. The tests cover evaluation, editing at the selection,
 * presses dragged off a key, filtering of typed, pasted and repeated input, a field deleted while
 * focused, and scrolling the focused field into view as the keyboard opens.
 */
#include "core/controller_registry.h"
#include "services/calculator_controller.h"
#include "widgets/app_theme.h"
#include "widgets/calculator_keyboard.h"
#include "widgets/calculator_text_field.h"
#include "widgets/calculator_wrapper.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The multiply and divide signs the keys and the field use, so expected texts are compared against
// these rather than "*" and "/".
const QString kTimes = QString(QChar(0x00D7));
const QString kDivide = QString(QChar(0x00F7));

// A page with a plain text field and an amount field, inside the keyboard frame.
class CalculatorKeyboardTest : public ::testing::Test
{
protected:
    // Each test starts from an empty registry with one fresh controller, and ends with focus on
    // the plain note field so the keyboard starts closed; the window is activated and waited for
    // so that later focus changes deliver focus events.
    void SetUp() override
    {
        ControllerRegistry::instance().resetForTesting();
        calculator = ControllerRegistry::instance().put<CalculatorController>(true);

        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        note = new QLineEdit;
        amount = new CalculatorTextField(QStringLiteral("Amount"));
        form->addRow(QStringLiteral("Note"), note);
        form->addRow(amount);
        window = std::make_unique<CalculatorWrapper>(page);
        window->attach(calculator);
        window->resize(400, 600);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        note->setFocus();
    }

    // The frame and its fields are destroyed before the registry drops its controller.
    void TearDown() override
    {
        window.reset();
        ControllerRegistry::instance().resetForTesting();
    }

    void focusAmount()
    {
        amount->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(amount->hasFocus());
    }

    // Finds the key by its label; an unknown label fails the check and nothing is clicked.
    void tap(const QString &label)
    {
        QWidget *key = window->keyboard()->key(label);
        ASSERT_NE(key, nullptr) << label.toStdString();
        QTest::mouseClick(key, Qt::LeftButton);
    }

    // Builds the event by hand: press and release carry LeftButton as the acting button, a move
    // carries NoButton, and `buttons` gives what is held. Sending it straight to `target` keeps
    // the key receiving the events even at points outside its rect.
    void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Polls until the animated area reaches `height`; false once qWaitFor's timeout passes.
    bool waitForArea(int height)
    {
        return QTest::qWaitFor([&] { return window->areaHeight() == height; });
    }

    CalculatorController *calculator = nullptr;
    std::unique_ptr<CalculatorWrapper> window;
    QLineEdit *note = nullptr;
    CalculatorTextField *amount = nullptr;
};

TEST_F(CalculatorKeyboardTest, FocusOnTheAmountFieldOpensTheKeyboardAndLeavingClosesIt)
{
    EXPECT_EQ(window->areaHeight(), 0);
    EXPECT_FALSE(window->keyboard()->isVisible());
    EXPECT_EQ(window->content()->height(), window->height());

    focusAmount();
    EXPECT_TRUE(calculator->isKeyboardVisible());
    EXPECT_EQ(calculator->targetController(), amount);
    // The target height is set at once while the area itself follows the animation, hence the
    // waits that follow.
    EXPECT_EQ(window->targetAreaHeight(), CalculatorKeyboard::kGridHeight);
    ASSERT_TRUE(waitForArea(CalculatorKeyboard::kGridHeight));
    EXPECT_TRUE(window->keyboard()->isVisible());
    EXPECT_EQ(window->keyboard()->geometry(), QRect(0, 0, window->width(), CalculatorKeyboard::kGridHeight));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->content()->height() == window->height() - CalculatorKeyboard::kGridHeight; }));

    note->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(calculator->isKeyboardVisible());
    EXPECT_EQ(calculator->targetController(), nullptr);
    ASSERT_TRUE(waitForArea(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->keyboard()->isVisible(); }));
}

TEST_F(CalculatorKeyboardTest, TappingSevenTimesEightEqualsLeavesFiftySixWithTheCaretAtTheEnd)
{
    focusAmount();
    ASSERT_TRUE(waitForArea(CalculatorKeyboard::kGridHeight));
    tap(QStringLiteral("7"));
    tap(kTimes);
    tap(QStringLiteral("8"));
    EXPECT_EQ(amount->text(), QStringLiteral("7") + kTimes + QStringLiteral("8"));
    tap(QStringLiteral("="));
    // 7 × 8 evaluates to 56; a whole result is shown without decimals and the caret goes to its
    // end, position 2.
    EXPECT_EQ(amount->text(), QStringLiteral("56"));
    EXPECT_EQ(amount->cursorPosition(), 2);
    EXPECT_EQ(amount->value(), 56.0);
    // The keys never took the focus.
    EXPECT_TRUE(amount->hasFocus());
    EXPECT_EQ(calculator->targetController(), amount);

    // The erase key removes one character before the caret: "56" becomes "5".
    tap(QString(QChar(0x232B)));
    EXPECT_EQ(amount->text(), QStringLiteral("5"));
    tap(QStringLiteral("AC"));
    EXPECT_EQ(amount->text(), QString());
}

TEST_F(CalculatorKeyboardTest, KeysEditAtThePointerSelection)
{
    focusAmount();
    ASSERT_TRUE(waitForArea(CalculatorKeyboard::kGridHeight));
    amount->setText(QStringLiteral("1234"));
    // Selects the "2" of "1234"; the digit replaces it, giving "1934" with the caret just after
    // the 9.
    amount->setSelection(1, 1);
    tap(QStringLiteral("9"));
    EXPECT_EQ(amount->text(), QStringLiteral("1934"));
    EXPECT_EQ(amount->cursorPosition(), 2);

    amount->setSelection(3, -2); // "93", selected from right to left
    tap(QString(QChar(0x232B)));
    // The selection is deleted as a whole, "1934" becomes "14", and the caret sits where the
    // selection began.
    EXPECT_EQ(amount->text(), QStringLiteral("14"));
    EXPECT_EQ(amount->cursorPosition(), 1);
}

TEST_F(CalculatorKeyboardTest, APressDraggedOffAKeyInsertsNothing)
{
    focusAmount();
    ASSERT_TRUE(waitForArea(CalculatorKeyboard::kGridHeight));
    QWidget *seven = window->keyboard()->key(QStringLiteral("7"));
    const QPoint inside = seven->rect().center();
    // 20 px past the key's right edge, at the key's vertical centre.
    const QPoint outside(seven->width() + 20, inside.y());

    sendMouse(seven, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    sendMouse(seven, QEvent::MouseMove, outside, Qt::LeftButton);
    sendMouse(seven, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    EXPECT_EQ(amount->text(), QString());

    // Leaving and coming back does not revive the press either.
    sendMouse(seven, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    sendMouse(seven, QEvent::MouseMove, outside, Qt::LeftButton);
    sendMouse(seven, QEvent::MouseMove, inside, Qt::LeftButton);
    sendMouse(seven, QEvent::MouseButtonRelease, inside, Qt::NoButton);
    EXPECT_EQ(amount->text(), QString());

    // A plain press and release still works afterwards.
    sendMouse(seven, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    sendMouse(seven, QEvent::MouseButtonRelease, inside, Qt::NoButton);
    EXPECT_EQ(amount->text(), QStringLiteral("7"));
}

TEST_F(CalculatorKeyboardTest, HardwareKeysGoThroughTheCalculator)
{
    focusAmount();
    QTest::keyClicks(amount, QStringLiteral("12*3"));
    // A typed "*" is entered as the multiply sign.
    EXPECT_EQ(amount->text(), QStringLiteral("12") + kTimes + QStringLiteral("3"));
    QTest::keyClick(amount, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(amount->text(), QStringLiteral("36"));

    QTest::keyClick(amount, Qt::Key_Slash, Qt::KeypadModifier);
    QTest::keyClick(amount, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(amount->text(), QStringLiteral("36") + kDivide + QStringLiteral("8"));
    QTest::keyClick(amount, Qt::Key_Return);
    // 36 ÷ 8 = 4.5; a fractional result is shown with two decimals, "4.50", unlike the whole 36.
    EXPECT_EQ(amount->text(), QStringLiteral("4.50"));

    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(amount->text(), QStringLiteral("4.5"));
    QTest::keyClicks(amount, QStringLiteral("+1="));
    // "4.5" + 1 evaluates to 5.5, shown as "5.50".
    EXPECT_EQ(amount->text(), QStringLiteral("5.50"));
    QTest::keyClicks(amount, QStringLiteral("-.5%"));
    // "%" has no hardware key: only the keyboard enters it.
    EXPECT_EQ(amount->text(), QStringLiteral("5.50-.5"));
}

TEST_F(CalculatorKeyboardTest, EscapeAndDeleteEmptyTheField)
{
    focusAmount();
    // Both keys empty the whole field and reset the caret to 0, whatever the caret's position.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Delete}) {
        amount->setText(QStringLiteral("12+3"));
        amount->setCursorPosition(2);
        QTest::keyClick(amount, key);
        EXPECT_EQ(amount->text(), QString());
        EXPECT_EQ(amount->cursorPosition(), 0);
    }
}

TEST_F(CalculatorKeyboardTest, TypedTextNeverReachesTheField)
{
    focusAmount();
    amount->setText(QStringLiteral("12"));
    // Letters, the space and the comma are all dropped.
    QTest::keyClicks(amount, QStringLiteral("abc xyz,"));
    EXPECT_EQ(amount->text(), QStringLiteral("12"));

    // A held key enters its digit once.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"), true);
    QApplication::sendEvent(amount, &repeat);
    EXPECT_EQ(amount->text(), QStringLiteral("12"));
    // Some systems repeat a held key as plain presses without a release in between.
    QTest::keyPress(amount, Qt::Key_6);
    // The second and third presses come with no release in between, so they count as repeats and
    // add nothing; only the first 6 is entered.
    QTest::keyPress(amount, Qt::Key_6);
    QTest::keyPress(amount, Qt::Key_6);
    EXPECT_EQ(amount->text(), QStringLiteral("126"));
    QTest::keyRelease(amount, Qt::Key_6);
    // After a real release, a new press enters its digit again: "1266".
    QTest::keyClick(amount, Qt::Key_6);
    EXPECT_EQ(amount->text(), QStringLiteral("1266"));
    // ... or as a release and a press at the very same moment.
    amount->setText(QStringLiteral("12"));
    const auto send = [this](QEvent::Type type, quint64 time) {
        QKeyEvent event(type, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        event.setTimestamp(time);
        QApplication::sendEvent(amount, &event);
    };
    send(QEvent::KeyPress, 1000);
    send(QEvent::KeyRelease, 1500);
    // This press carries the same timestamp as the release before it, so it counts as a repeat:
    // only one 7 is entered.
    send(QEvent::KeyPress, 1500);
    EXPECT_EQ(amount->text(), QStringLiteral("127"));
    send(QEvent::KeyRelease, 1530);
    // This press comes 170 ms after the release, a new press: "1277".
    send(QEvent::KeyPress, 1700);
    send(QEvent::KeyRelease, 1800);
    EXPECT_EQ(amount->text(), QStringLiteral("1277"));
    amount->setText(QStringLiteral("12"));

    QApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
    // Neither the paste nor the undo shortcut changes the text.
    QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(amount->text(), QStringLiteral("12"));

    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("77"));
    QApplication::sendEvent(amount, &composed);
    EXPECT_EQ(amount->text(), QStringLiteral("12"));
    EXPECT_FALSE(amount->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(amount->acceptDrops());

    // Caret keys still move the caret and select.
    QTest::keyClick(amount, Qt::Key_Home);
    EXPECT_EQ(amount->cursorPosition(), 0);
    QTest::keyClick(amount, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(amount->selectedText(), QStringLiteral("1"));
    QTest::keyClick(amount, Qt::Key_4);
    // The "1" selected by Shift+Right is replaced by the 4: "42".
    EXPECT_EQ(amount->text(), QStringLiteral("42"));
}

TEST_F(CalculatorKeyboardTest, AFieldGoneWhileFocusedLeavesNoTarget)
{
    focusAmount();
    ASSERT_EQ(calculator->targetController(), amount);
    // The field is deleted while it is the controller's target; the controller must then let go of
    // it.
    delete amount;
    amount = nullptr;
    EXPECT_EQ(calculator->targetController(), nullptr);
    EXPECT_FALSE(calculator->isKeyboardVisible());
    // Must not reach the deleted field: the test passes only if this call does not crash.
    calculator->addCharacter(QStringLiteral("1"));
}

TEST(CalculatorTextField, ValueReadsOnlyPlainDecimals)
{
    CalculatorTextField field;
    // An empty field has no value; an expression or "inf" has none either, only a plain decimal
    // such as "3.50" does.
    EXPECT_FALSE(field.value());
    field.setText(QStringLiteral("3.50"));
    EXPECT_EQ(field.value(), 3.5);
    field.setText(QStringLiteral("7") + kTimes + QStringLiteral("8"));
    EXPECT_FALSE(field.value());
    field.setText(QStringLiteral("inf"));
    EXPECT_FALSE(field.value());
}

TEST(CalculatorTextField, WorksWithoutARegisteredCalculator)
{
    ControllerRegistry::instance().resetForTesting();
    CalculatorTextField field(QStringLiteral("Amount"));
    field.setText(QStringLiteral("5"));
    // With no controller registered, the key is neither forwarded nor inserted directly, so the
    // text stays "5".
    QTest::keyClick(&field, Qt::Key_7);
    EXPECT_EQ(field.text(), QStringLiteral("5"));
}

// The keys act on the calculator the frame was handed, whatever the registry holds.
TEST(CalculatorKeyboardFrame, TheKeysActOnTheCalculatorTheFrameWasHanded)
{
    ControllerRegistry::instance().resetForTesting();
    // A controller on the stack, never put into the registry; the frame reaches it only through
    // attach.
    CalculatorController calculator;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *amount = new CalculatorTextField(QStringLiteral("Amount"));
    column->addWidget(amount);
    CalculatorWrapper window(page);
    window.attach(&calculator);
    window.resize(400, 520);
    window.show();
    calculator.showKeyboard(amount);
    for (const char *key : {"7", "+", "8"})
        QTest::mouseClick(window.keyboard()->key(QString::fromLatin1(key)), Qt::LeftButton);
    // The "+" key enters a plain plus sign; "=" then evaluates 7+8 to 15.
    EXPECT_EQ(amount->text(), QStringLiteral("7+8"));
    QTest::mouseClick(window.keyboard()->key(QStringLiteral("=")), Qt::LeftButton);
    EXPECT_EQ(amount->text(), QStringLiteral("15"));
}

TEST(CalculatorKeyboardReveal, TheFieldBeingTypedIntoIsScrolledAboveTheOpenedKeyboard)
{
    // The opening in its usual frames, and in one frame as a busy machine draws it: the page then
    // learns of its new height only after the animation has ended. And an opening that follows one
    // that had hardly begun (the keys moved on to a field beside): the field stands partly behind
    // the keyboard, its text cursor in sight.
    const struct
    {
        const char *name;
        // How many frames of the opening are drawn by hand.
        int frames;
        // Whether the field is first scrolled so that its bottom lies below the view before the
        // keyboard opens a second time.
        bool partlyHidden;
    } cases[] = {{"ten frames", 10, false}, {"one frame", 1, false}, {"partly hidden", 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRegistry::instance().resetForTesting();
        auto *calculator = ControllerRegistry::instance().put<CalculatorController>(true);
        auto *page = new QScrollArea;
        page->setWidgetResizable(true);
        auto *form = new QWidget;
        auto *column = new QVBoxLayout(form);
        // Puts the field low on the page, so the opened keyboard would cover it unless the page
        // scrolls.
        column->addSpacing(420);
        auto *paid = new CalculatorTextField(QStringLiteral("Paid Amount"));
        column->addWidget(paid);
        column->addStretch(1);
        page->setWidget(form);
        {
            CalculatorWrapper window(page);
            window.attach(calculator);
            window.resize(400, 520);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            paid->setFocus(Qt::MouseFocusReason);
            // The frame's QVariantAnimation child drives the opening.
            auto *opening = window.findChild<QVariantAnimation *>();
            ASSERT_NE(opening, nullptr);
            // The opening's frames, drawn by hand: each one as late as the case says. Held, so that
            // the animation's own timer draws no frame in between.
            const auto open = [&] {
                calculator->showKeyboard(paid);
                // Paused right after showKeyboard starts it, so only the hand-set times below draw
                // frames.
                opening->pause();
                for (int frame = 1; frame <= c.frames; ++frame) {
                    // The time is multiplied before it is divided, so no step truncates to 0: with
                    // ten frames each step adds a tenth of kAnimationMs, and with one frame the
                    // first step jumps straight to the end.
                    opening->setCurrentTime(CalculatorWrapper::kAnimationMs * frame / c.frames);
                    QCoreApplication::processEvents();
                }
            };
            const auto fieldInView = [&] {
                return QRect(paid->mapTo(page->viewport(), QPoint(0, 0)), paid->size());
            };
            open();
            if (c.partlyHidden) {
                // The bottom of the field below the view, its text cursor above it.
                page->verticalScrollBar()->setValue(page->verticalScrollBar()->value() -
                                                    (fieldInView().bottom() - page->viewport()->height()) -
                                                    20);
                ASSERT_GT(fieldInView().bottom(), page->viewport()->height());
                // Closes the keyboard and opens it again, so the second opening starts from the
                // partly hidden position.
                calculator->hideKeyboard();
                open();
            }
            ASSERT_EQ(window.areaHeight(), CalculatorKeyboard::kGridHeight);
            const auto shown = [&] { return page->viewport()->rect().contains(fieldInView()); };
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return page->height() == window.height() - CalculatorKeyboard::kGridHeight; }));
            EXPECT_TRUE(QTest::qWaitFor(shown)) << "the field stays hidden behind the keyboard";
        }
        // Runs after the window's scope closes, so the window is destroyed while its controller
        // still exists.
        ControllerRegistry::instance().resetForTesting();
    }
}

} // namespace
