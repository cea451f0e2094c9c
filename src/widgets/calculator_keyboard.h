#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class CalculatorController;

// The docked calculator keyboard: nineteen keys in five rows, each row 50 high, the "+" key two rows
// high. A key acts on release, once per tap, through the calculator its frame hands it; without one
// a key does nothing. No key ever takes the focus, so the amount field being edited keeps it.
class CalculatorKeyboard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kKeyHeight = 50;
    static constexpr int kGridHeight = 5 * kKeyHeight;

    explicit CalculatorKeyboard(QWidget *parent = nullptr);

    // The key with `label` ("7", "×", "AC", "⌫", ...), or nullptr.
    QWidget *key(const QString &label) const;
    void setController(CalculatorController *controller) { m_controller = controller; }
    // The `tone` (tone_table.h) of the field the keys type into, which the plus and the operator
    // keys take; the plain keyboard is blue.
    QString tone() const { return m_tone; }
    void setTone(const QString &tone);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class KeyButton;

    void onKeyTap(const QString &label);

    QHash<QString, KeyButton *> m_keys;
    QPointer<CalculatorController> m_controller;
    QString m_tone;
};
