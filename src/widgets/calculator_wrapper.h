#pragma once

#include <QPointer>
#include <QWidget>

class CalculatorController;
class CalculatorKeyboard;
class QVariantAnimation;

// Lays out its content (the page stack with every page) above the keyboard area. The area follows
// the CalculatorController it is handed: 250 high (plus the bottom system inset) with the calculator
// keyboard while the keyboard is visible, 0 high and empty otherwise; every change of its height is
// animated over 200 ms.
class CalculatorWrapper : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 200;

    explicit CalculatorWrapper(QWidget *content, QWidget *parent = nullptr);
    ~CalculatorWrapper() override;

    QWidget *content() const { return m_content; }
    CalculatorKeyboard *keyboard() const { return m_keyboard; }
    // The height the keyboard area is at or moving to.
    int targetAreaHeight() const { return m_targetHeight; }
    int areaHeight() const;
    // The calculator whose keyboard this frame shows, and that the calculator fields type into; the
    // start-up hands it once it is made.
    void attach(CalculatorController *controller);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKeyboardVisible(bool visible);
    void followTarget();
    void placeKeyboard();
    // Scrolls the field that has the focus into view once the keyboard has opened.
    void revealFocusedField();
    // Height of the system area below the window (gesture bar and the like); none on a desktop.
    int bottomInset() const { return 0; }

    QWidget *m_content;
    QWidget *m_area;
    CalculatorKeyboard *m_keyboard;
    QVariantAnimation *m_animation;
    QPointer<CalculatorController> m_controller;
    int m_targetHeight = 0;
};
