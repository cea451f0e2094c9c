#include "widgets/calculator_wrapper.h"

#include "services/calculator_controller.h"
#include "widgets/calculator_keyboard.h"
#include "widgets/calculator_text_field.h"
#include "widgets/page_keys.h"
#include "widgets/tone_table.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

CalculatorWrapper::CalculatorWrapper(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content), m_area(new QWidget(this)),
      m_keyboard(new CalculatorKeyboard(m_area)), m_animation(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_content)
        layout->addWidget(m_content, 1);
    layout->addWidget(m_area);

    m_area->setFocusPolicy(Qt::NoFocus);
    m_area->setFixedHeight(0);
    m_area->installEventFilter(this);
    m_keyboard->hide();

    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_area->setFixedHeight(value.toInt()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Once closed the area holds nothing, so no key can be reached.
        if (m_targetHeight == 0)
            m_keyboard->hide();
        else
            revealFocusedField();
    });
}

CalculatorWrapper::~CalculatorWrapper()
{
    // Fields among the content hide the keyboard as they go; this wrapper must not hear it any more.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
}

int CalculatorWrapper::areaHeight() const
{
    return m_area->height();
}

void CalculatorWrapper::attach(CalculatorController *controller)
{
    if (!controller || controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    m_keyboard->setController(controller);
    CalculatorTextField::useCalculator(controller);
    connect(controller, &CalculatorController::targetControllerChanged, this,
            &CalculatorWrapper::followTarget);
    connect(controller, &CalculatorController::isKeyboardVisibleChanged, this,
            &CalculatorWrapper::setKeyboardVisible);
    // A replaced controller takes its state with it.
    connect(controller, &QObject::destroyed, this, [this] { setKeyboardVisible(false); });
    followTarget();
    setKeyboardVisible(controller->isKeyboardVisible());
}

void CalculatorWrapper::followTarget()
{
    // The keys take the tone of the field they type into, as its frame and its selection do; they
    // keep it while the keyboard closes without one.
    if (const auto *field = dynamic_cast<const QWidget *>(m_controller->targetController()))
        m_keyboard->setTone(StyleLook::toneOf(StyleLook::fieldTone(field)));
}

void CalculatorWrapper::setKeyboardVisible(bool visible)
{
    const int target = visible ? CalculatorKeyboard::kGridHeight + bottomInset() : 0;
    if (target == m_targetHeight)
        return;
    m_targetHeight = target;
    if (visible) {
        placeKeyboard();
        m_keyboard->show();
    }
    m_animation->stop();
    m_animation->setStartValue(m_area->height());
    m_animation->setEndValue(target);
    m_animation->start();
}

void CalculatorWrapper::revealFocusedField()
{
    // The page has shrunk above the keyboard; the field being typed into must not stay behind it.
    QWidget *field = QApplication::focusWidget();
    if (!field || !m_content || !m_content->isAncestorOf(field))
        return;
    // The area's last step has not reached the page yet (its layout runs from a posted request):
    // laid out now, the scroll area measures the height the page really keeps. On a busy machine
    // that last step can be the whole opening, and the field stayed behind the keyboard.
    layout()->activate();
    // Whole, with its label: a line field's own notion of being visible is its text cursor, which
    // leaves the lower part of the field behind the keyboard.
    PageKeys::revealWhole(field, this);
}

void CalculatorWrapper::placeKeyboard()
{
    // The keyboard keeps its full height and slides in from below as the area grows.
    const int fullHeight = CalculatorKeyboard::kGridHeight + bottomInset();
    m_keyboard->setGeometry(0, m_area->height() - fullHeight, m_area->width(),
                            CalculatorKeyboard::kGridHeight);
}

bool CalculatorWrapper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        placeKeyboard();
    return QWidget::eventFilter(watched, event);
}
