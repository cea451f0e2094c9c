#include "services/calculator_controller.h"

#include "services/expression_evaluator.h"

#include <algorithm>

CalculatorController::CalculatorController(QObject *parent) : Controller(parent) {}

void CalculatorController::onInit()
{
    Controller::onInit();
    checkDevice();
}

// Every desktop gets the docked keyboard; this is the one place that would say otherwise.
void CalculatorController::checkDevice()
{
    if (m_isKeyboardAllowed)
        return;
    m_isKeyboardAllowed = true;
    emit isKeyboardAllowedChanged(true);
}

void CalculatorController::showKeyboard(CalculatorTarget *target)
{
    setTargetController(target);
    setKeyboardVisible(m_isKeyboardAllowed);
}

void CalculatorController::hideKeyboard()
{
    setKeyboardVisible(false);
    setTargetController(nullptr);
}

void CalculatorController::addCharacter(const QString &character)
{
    if (!m_targetController)
        return;
    const QString text = m_targetController->calculatorText();
    const auto selection = m_targetController->calculatorSelection();
    if (selection.start < 0 || selection.end < 0) {
        const QString appended = text + character;
        write(appended, int(appended.size()));
        return;
    }
    // A selection may run backwards and may reach past a text that changed under it.
    const int start = std::clamp(std::min(selection.start, selection.end), 0, int(text.size()));
    const int end = std::clamp(std::max(selection.start, selection.end), 0, int(text.size()));
    write(text.left(start) + character + text.mid(end), start + int(character.size()));
}

void CalculatorController::backspace()
{
    if (!m_targetController)
        return;
    const QString text = m_targetController->calculatorText();
    const auto selection = m_targetController->calculatorSelection();
    // Without any selection the caret counts as standing at the end, as for addCharacter.
    const int size = int(text.size());
    const bool none = selection.start < 0 || selection.end < 0;
    const int start = none ? size : std::clamp(std::min(selection.start, selection.end), 0, size);
    const int end = none ? size : std::clamp(std::max(selection.start, selection.end), 0, size);
    // A selection goes as a whole and nothing outside it: an amount must never lose a digit that
    // the user did not mark.
    if (start < end) {
        write(text.left(start) + text.mid(end), start);
        return;
    }
    if (start == 0)
        return;
    write(text.left(start - 1) + text.mid(start), start - 1);
}

void CalculatorController::clear()
{
    if (!m_targetController)
        return;
    write(QString(), 0);
}

void CalculatorController::calculate()
{
    if (!m_targetController)
        return;
    const auto result = ExpressionEvaluator::calculate(m_targetController->calculatorText());
    if (!result)
        return;
    write(*result, int(result->size()));
}

void CalculatorController::setKeyboardVisible(bool visible)
{
    if (m_isKeyboardVisible == visible)
        return;
    m_isKeyboardVisible = visible;
    emit isKeyboardVisibleChanged(visible);
}

void CalculatorController::setTargetController(CalculatorTarget *target)
{
    if (m_targetController == target)
        return;
    m_targetController = target;
    emit targetControllerChanged();
}

void CalculatorController::write(const QString &text, int caret)
{
    m_targetController->setCalculatorText(text);
    m_targetController->setCalculatorCaret(caret);
}
