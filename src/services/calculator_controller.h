#pragma once

#include "core/controller.h"

#include <QString>

// The text and selection that the calculator keyboard edits: the focused amount field. The
// calculator does not own it; whoever shows the field does.
class CalculatorTarget
{
public:
    // Offsets count UTF-16 code units; a negative start or end means the field has no selection.
    struct Selection
    {
        int start = -1;
        int end = -1;
    };

    virtual ~CalculatorTarget() = default;

    virtual QString calculatorText() const = 0;
    virtual Selection calculatorSelection() const = 0;
    virtual void setCalculatorText(const QString &text) = 0;
    // Collapses the selection to a caret at `offset`.
    virtual void setCalculatorCaret(int offset) = 0;
};

// The one long-lived object behind the docked calculator keyboard: which field the keyboard edits,
// whether the keyboard is shown, and what each key does to that field.
class CalculatorController : public Controller
{
    Q_OBJECT

public:
    explicit CalculatorController(QObject *parent = nullptr);

    void onInit() override;

    bool isKeyboardVisible() const { return m_isKeyboardVisible; }
    bool isKeyboardAllowed() const { return m_isKeyboardAllowed; }
    CalculatorTarget *targetController() const { return m_targetController; }

    void showKeyboard(CalculatorTarget *target);
    void hideKeyboard();

    // The four editing operations do nothing while there is no target.
    void addCharacter(const QString &character);
    void backspace();
    void clear();
    void calculate();

signals:
    void isKeyboardVisibleChanged(bool visible);
    void isKeyboardAllowedChanged(bool allowed);
    void targetControllerChanged();

private:
    void checkDevice();
    void setKeyboardVisible(bool visible);
    void setTargetController(CalculatorTarget *target);
    void write(const QString &text, int caret);

    bool m_isKeyboardVisible = false;
    bool m_isKeyboardAllowed = false;
    CalculatorTarget *m_targetController = nullptr;
};
