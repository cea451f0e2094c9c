#pragma once

#include "services/calculator_controller.h"

#include <QIcon>
#include <QLineEdit>
#include <QSet>
#include <optional>

// The amount field of every book: a line edit that shows a caret and lets the pointer place it or
// select text, but takes no typed text, no input method, no paste and no drop. While it has the
// focus the docked calculator keyboard edits it; a hardware keyboard's digits and operators go
// through the same calculator.
//
// Use it like a QLineEdit: text(), setText(), textChanged(), setPlaceholderText(). The label is
// drawn inside the empty field and floats onto the outline once the field has text or the focus.
// The field draws its own outline: give it a focus colour with setAccentColor(), not a style sheet
// (a style sheet of its own replaces the one that keeps the shared line-edit border away).
class CalculatorTextField : public QLineEdit, public CalculatorTarget
{
    Q_OBJECT

public:
    explicit CalculatorTextField(QWidget *parent = nullptr);
    explicit CalculatorTextField(const QString &label, const QIcon &prefixIcon = QIcon(),
                                 QWidget *parent = nullptr);
    ~CalculatorTextField() override;

    // The calculator every field types into: the one the window's keyboard frame shows, handed on
    // by the frame (CalculatorWrapper::attach). None before that: keys reach no calculator.
    static void useCalculator(CalculatorController *calculator);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    void setPrefixIcon(const QIcon &icon);
    // Colour of the outline and the label while the field has the focus; the brand green by default.
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor &color);

    // The amount in the field when it holds a plain decimal number ("12", "3.50", "-2"); nullopt
    // for an empty field, an unevaluated expression or anything else.
    std::optional<double> value() const;

    QString calculatorText() const override;
    Selection calculatorSelection() const override;
    void setCalculatorText(const QString &text) override;
    void setCalculatorCaret(int offset) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Carries out a key of the hardware key table; answers whether the key belongs to it.
    bool handleCalculatorKey(QKeyEvent *event);
    static bool isCaretKey(QKeyEvent *event);
    static quint32 physicalKey(const QKeyEvent *event);
    bool isUnmarkedRepeat(const QKeyEvent *event) const;
    int labelInset() const;
    void centrePrefixIcon();

    QString m_label;
    QColor m_accentColor;
    QAction *m_prefixAction = nullptr;
    // Some systems repeat a held key without marking the repeat: as presses without releases in
    // between, or as a release and a press at the very same moment.
    QSet<quint32> m_heldKeys;
    quint32 m_lastReleasedKey = 0;
    quint64 m_lastReleaseTime = 0;
};
