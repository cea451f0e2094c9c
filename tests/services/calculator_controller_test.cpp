/*
 * Tests CalculatorController against FakeTarget, a field reduced to a text and a selection. Each
 * test starts from a reset registry holding one registered controller. showKeyboard attaches a
 * target, the editing calls read and rewrite that target through the CalculatorTarget interface,
 * and hideKeyboard detaches it again. The cases cover a plain caret, forward and backward
 * selections, a selection of -1 that acts as a caret at the end, failed calculations that must
 * leave the field alone, and calls made with no target attached.
 */
#include "core/controller_registry.h"
#include "services/calculator_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A field as the calculator sees it: a text and a selection, nothing else.
class FakeTarget : public CalculatorTarget
{
public:
    // The start may be greater than the end (a backward selection) or -1 (no selection), and the
    // controller has to cope with both.
    FakeTarget(const QString &text, int start, int end) : text(text), selection{start, end} {}

    QString calculatorText() const override { return text; }
    Selection calculatorSelection() const override { return selection; }
    void setCalculatorText(const QString &value) override { text = value; }
    // Setting the caret collapses the selection to a single offset, which is the state expectField
    // checks after every edit.
    void setCalculatorCaret(int offset) override { selection = {offset, offset}; }

    QString text;
    Selection selection;
};

class CalculatorControllerTest : public ::testing::Test
{
protected:
    // The registry is reset before the put, so each test gets a controller of its own; the first
    // test shows that a registered controller allows the keyboard.
    void SetUp() override
    {
        ControllerRegistry::instance().resetForTesting();
        calculator = ControllerRegistry::instance().put<CalculatorController>(true);
    }
    // Resetting again keeps the singleton registry from carrying this controller into the next
    // test.
    void TearDown() override { ControllerRegistry::instance().resetForTesting(); }

    // After an edit the selection must collapse to the caret, so both ends are compared with the
    // same offset.
    void expectField(const FakeTarget &target, const QString &text, int caret)
    {
        EXPECT_EQ(target.text, text);
        EXPECT_EQ(target.selection.start, caret);
        EXPECT_EQ(target.selection.end, caret);
    }

    CalculatorController *calculator = nullptr;
};

TEST_F(CalculatorControllerTest, RegistrationAllowsTheKeyboardAndFocusShowsIt)
{
    EXPECT_TRUE(calculator->isKeyboardAllowed());
    EXPECT_FALSE(calculator->isKeyboardVisible());
    EXPECT_EQ(calculator->targetController(), nullptr);

    // The spy records the value of each change: true when the keyboard is shown and false when it
    // is hidden, so exactly two signals are expected.
    QSignalSpy visible(calculator, &CalculatorController::isKeyboardVisibleChanged);
    FakeTarget target(QString(), 0, 0);
    calculator->showKeyboard(&target);
    EXPECT_TRUE(calculator->isKeyboardVisible());
    EXPECT_EQ(calculator->targetController(), &target);

    calculator->hideKeyboard();
    EXPECT_FALSE(calculator->isKeyboardVisible());
    EXPECT_EQ(calculator->targetController(), nullptr);
    ASSERT_EQ(visible.count(), 2);
    EXPECT_TRUE(visible.at(0).at(0).toBool());
    EXPECT_FALSE(visible.at(1).at(0).toBool());
}

TEST_F(CalculatorControllerTest, AnUninitialisedControllerKeepsTheKeyboardHidden)
{
    // A controller built outside the registry still records its target but never becomes visible,
    // because the keyboard is not allowed.
    CalculatorController unregistered;
    FakeTarget target(QString(), 0, 0);
    unregistered.showKeyboard(&target);
    EXPECT_FALSE(unregistered.isKeyboardVisible());
    EXPECT_EQ(unregistered.targetController(), &target);
}

TEST_F(CalculatorControllerTest, AddCharacterInsertsAtTheCaretOrOverTheSelection)
{
    FakeTarget middle(QStringLiteral("12"), 1, 1);
    calculator->showKeyboard(&middle);
    calculator->addCharacter(QStringLiteral("3"));
    expectField(middle, QStringLiteral("132"), 2);

    FakeTarget selected(QStringLiteral("123"), 1, 2);
    calculator->showKeyboard(&selected);
    calculator->addCharacter(QStringLiteral("9"));
    expectField(selected, QStringLiteral("193"), 2);

    FakeTarget backwards(QStringLiteral("1234"), 3, 1);
    calculator->showKeyboard(&backwards);
    calculator->addCharacter(QStringLiteral("×"));
    expectField(backwards, QStringLiteral("1×4"), 2);

    FakeTarget noSelection(QStringLiteral("45"), -1, -1);
    calculator->showKeyboard(&noSelection);
    calculator->addCharacter(QStringLiteral("%"));
    expectField(noSelection, QStringLiteral("45%"), 3);
}

// Traces: "123" with the caret at 2 loses the "2", leaving "13" and a caret at 1; selecting all of
// "1234" empties the field; a caret at 0 or an empty text changes nothing; a -1 selection removes
// the last character, so "45" becomes "4".
TEST_F(CalculatorControllerTest, BackspaceDeletesBeforeTheCaretOrExactlyTheSelection)
{
    FakeTarget caret(QStringLiteral("123"), 2, 2);
    calculator->showKeyboard(&caret);
    calculator->backspace();
    expectField(caret, QStringLiteral("13"), 1);

    // A selection goes alone: the digit in front of it stays.
    FakeTarget selected(QStringLiteral("1234"), 1, 3);
    calculator->showKeyboard(&selected);
    calculator->backspace();
    expectField(selected, QStringLiteral("14"), 1);

    FakeTarget all(QStringLiteral("1234"), 0, 4);
    calculator->showKeyboard(&all);
    calculator->backspace();
    expectField(all, QString(), 0);

    FakeTarget atStart(QStringLiteral("12"), 0, 0);
    calculator->showKeyboard(&atStart);
    calculator->backspace();
    expectField(atStart, QStringLiteral("12"), 0);

    FakeTarget empty(QString(), 0, 0);
    calculator->showKeyboard(&empty);
    calculator->backspace();
    expectField(empty, QString(), 0);

    FakeTarget noSelection(QStringLiteral("45"), -1, -1);
    calculator->showKeyboard(&noSelection);
    calculator->backspace();
    expectField(noSelection, QStringLiteral("4"), 1);
}

// Clearing is repeated to show that clearing an already empty field still leaves it empty with the
// caret at 0.
TEST_F(CalculatorControllerTest, ClearEmptiesTheTextAndPutsTheCaretAtZero)
{
    FakeTarget target(QStringLiteral("12+3"), 2, 2);
    calculator->showKeyboard(&target);
    calculator->clear();
    expectField(target, QString(), 0);
    calculator->clear();
    expectField(target, QString(), 0);
}

// The caret starts inside the expression, yet it ends at 4, the length of "3.50", because the
// result replaces the whole text.
TEST_F(CalculatorControllerTest, CalculateWritesTheResultWithTheCaretAtItsEnd)
{
    FakeTarget target(QStringLiteral("7÷2"), 1, 1);
    calculator->showKeyboard(&target);
    calculator->calculate();
    expectField(target, QStringLiteral("3.50"), 4);
}

// Each input fails in a different way: division by zero, operators with no number, a doubled
// point, an empty text and a product too large. In every case the text stays as it was and the
// 0..1 selection is not collapsed.
TEST_F(CalculatorControllerTest, AFailedCalculationLeavesTextAndSelectionAsTheyWere)
{
    for (const char *text : {"1÷0", "0÷0", "-", "+ ", "1..2", "", "9999999999×9999999999"}) {
        FakeTarget target(QString::fromUtf8(text), 0, 1);
        calculator->showKeyboard(&target);
        calculator->calculate();
        EXPECT_EQ(target.text, QString::fromUtf8(text));
        EXPECT_EQ(target.selection.start, 0) << text;
        EXPECT_EQ(target.selection.end, 1) << text;
    }
}

// Once hideKeyboard drops the target, all four editing operations return without touching the
// field that used to be attached.
TEST_F(CalculatorControllerTest, WithoutATargetTheEditingOperationsChangeNothing)
{
    FakeTarget target(QStringLiteral("12+3"), 2, 2);
    calculator->showKeyboard(&target);
    calculator->hideKeyboard();
    calculator->addCharacter(QStringLiteral("5"));
    calculator->backspace();
    calculator->clear();
    calculator->calculate();
    EXPECT_EQ(target.text, QStringLiteral("12+3"));
    EXPECT_EQ(target.selection.start, 2);
    EXPECT_EQ(target.selection.end, 2);
}

} // namespace
