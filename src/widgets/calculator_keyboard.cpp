/*
 * Provides a five-row calculator keypad whose keys pass taps to a CalculatorController, and taps
 * are ignored while no controller is set. Every KeyButton paints itself, reading the keyboard's
 * tone and the theme's dark flag at paint time, so a change to either needs only a repaint. A
 * release inside a key calls onKeyTap, which maps the key's label to one controller call. Labels
 * also serve as object names and as the keys of the map that key() searches.
 */
#include "widgets/calculator_keyboard.h"

#include "core/app_colors.h"
#include "services/calculator_controller.h"
#include "widgets/app_theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <functional>

namespace {

const QString kClear = QStringLiteral("AC");
const QString kPercent = QStringLiteral("%");
const QString kDivide = QString(QChar(0x00F7));
const QString kTimes = QString(QChar(0x00D7));
const QString kMinus = QStringLiteral("-");
const QString kPlus = QStringLiteral("+");
const QString kBackspace = QString(QChar(0x232B));
const QString kPoint = QStringLiteral(".");
const QString kEquals = QStringLiteral("=");

// Each key insets its painted cell by this gap on every side, so neighbouring keys show 6 px
// between them while the grid spacing stays 0.
constexpr int kKeyGap = 3;
constexpr qreal kKeyRadius = 10;
constexpr qreal kPressedScale = 0.95;

struct KeyColors
{
    QColor background;
    QColor text;
};

// The plus and the operator keys in a `tone` of the tone table, in the light and the dark theme.
struct ToneKeys
{
    const char *tone;
    KeyColors plus;
    KeyColors darkPlus;
    KeyColors operators;
    KeyColors darkOperators;
};

// The first row is the plain keyboard's, also for a tone the table lacks.
const ToneKeys &toneKeys(const QString &tone)
{
    using C = AppColors;
    static const ToneKeys table[] = {
        {"blue",
         {C::wPlusKey, C::wPlusKeyText},
         {C::bPlusKey, C::bPlusKeyText},
         {C::wOperatorKey, C::wOperatorKeyText},
         {C::bOperatorKey, C::bOperatorKeyText}},
        {"orange",
         {C::wOrangePlusKey, C::wOrangePlusKeyText},
         {C::bOrangePlusKey, C::bOrangePlusKeyText},
         {C::wOrangeOperatorKey, C::wOrangeOperatorKeyText},
         {C::bOrangeOperatorKey, C::bOrangeOperatorKeyText}},
        {"red",
         {C::wRedPlusKey, C::wRedPlusKeyText},
         {C::bRedPlusKey, C::bRedPlusKeyText},
         {C::wRedOperatorKey, C::wRedOperatorKeyText},
         {C::bRedOperatorKey, C::bRedOperatorKeyText}},
        {"brand",
         {C::wBrandPlusKey, C::wBrandPlusKeyText},
         {C::bBrandPlusKey, C::bBrandPlusKeyText},
         {C::wBrandOperatorKey, C::wBrandOperatorKeyText},
         {C::bBrandOperatorKey, C::bBrandOperatorKeyText}},
    };
    // Matching is exact and case-sensitive, so a tone such as "Blue" also falls back to the first
    // row.
    for (const ToneKeys &keys : table)
        if (tone == QLatin1String(keys.tone))
            return keys;
    return table[0];
}

KeyColors colorsOf(const QString &label, const QString &tone, bool dark)
{
    using C = AppColors;
    // Only plus and the four operator keys follow the tone. AC and % share one fixed colour pair,
    // and everything else (digits, point and backspace) uses the digit colours; in the light theme
    // the clear and digit keys share keyText.
    if (label == kPlus) {
        const ToneKeys &keys = toneKeys(tone);
        return dark ? keys.darkPlus : keys.plus;
    }
    if (label == kMinus || label == kTimes || label == kDivide || label == kEquals) {
        const ToneKeys &keys = toneKeys(tone);
        return dark ? keys.darkOperators : keys.operators;
    }
    if (label == kClear || label == kPercent)
        return dark ? KeyColors{C::bClearKey, C::bClearKeyText} : KeyColors{C::wClearKey, C::keyText};
    return dark ? KeyColors{C::bDigitKey, C::bDigitKeyText} : KeyColors{C::wDigitKey, C::keyText};
}

int labelPixelSize(const QString &label)
{
    if (label == kClear || label == kPercent)
        return 18;
    if (label == kMinus)
        return 28;
    return 24;
}

// An outlined backspace symbol, `size` wide, centred on `centre`.
void drawBackspaceIcon(QPainter &painter, const QPointF &centre, qreal size, const QColor &color)
{
    // With size 22 the outline is 22 wide and 15.84 high, its point sits at the left middle, and
    // its slanted edges meet the box at 30% of the width. The stroke is 2 px, and the cross sits
    // at 64% of the width with arms about 3.5 px long.
    const qreal w = size;
    const qreal h = size * 0.72;
    const QPointF origin = centre - QPointF(w / 2, h / 2);
    QPainterPath outline;
    outline.moveTo(origin + QPointF(0, h / 2));
    outline.lineTo(origin + QPointF(w * 0.3, 0));
    outline.lineTo(origin + QPointF(w, 0));
    outline.lineTo(origin + QPointF(w, h));
    outline.lineTo(origin + QPointF(w * 0.3, h));
    outline.closeSubpath();
    painter.setPen(QPen(color, size / 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    const QPointF crossCentre = origin + QPointF(w * 0.64, h / 2);
    const qreal arm = h * 0.22;
    painter.drawLine(crossCentre + QPointF(-arm, -arm), crossCentre + QPointF(arm, arm));
    painter.drawLine(crossCentre + QPointF(-arm, arm), crossCentre + QPointF(arm, -arm));
}

} // namespace

// One key: shrinks while pressed, acts on release inside it, and does nothing when the pointer
// leaves it before the release.
class CalculatorKeyboard::KeyButton : public QWidget
{
public:
    KeyButton(const QString &label, bool isBackspace, std::function<void()> onTap,
              CalculatorKeyboard *keyboard)
        : QWidget(keyboard), m_keyboard(keyboard), m_label(label), m_isBackspace(isBackspace),
          m_onTap(std::move(onTap))
    {
        // The label doubles as the object name, so a key can be found by name. NoFocus keeps taps
        // from moving keyboard focus onto a key.
        setObjectName(label);
        setAccessibleName(isBackspace ? QStringLiteral("Backspace") : label);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_animation.setDuration(100);
        m_animation.setEasingCurve(QEasingCurve::InOutCubic);
        // The animation drives m_scale from its start to its end value over 100 ms, and every step
        // repaints.
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_scale = value.toReal();
            update();
        });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_pressed = true;
        animateTo(kPressedScale);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Dragging outside the key clears m_pressed, so a release later on no longer fires the
        // tap.
        if (m_pressed && !rect().contains(event->position().toPoint()))
            cancel();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release counts only if this key saw the left-button press and that press was not
        // cancelled by leaving.
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed = false;
        animateTo(1.0);
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

    void leaveEvent(QEvent *) override { cancel(); }
    void hideEvent(QHideEvent *) override
    {
        // Hiding resets the key at once, without animating, so the key reappears at full size.
        m_pressed = false;
        m_animation.stop();
        m_scale = 1.0;
    }

    void paintEvent(QPaintEvent *) override
    {
        const KeyColors colors = colorsOf(m_label, m_keyboard->tone(), ThemeShades::current().dark);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF cell = QRectF(rect()).adjusted(kKeyGap, kKeyGap, -kKeyGap, -kKeyGap);
        // Scaling happens about the cell's centre. For example, an 80 px cell at 0.95 draws 76 px
        // wide, 2 px in from each side.
        painter.translate(cell.center());
        painter.scale(m_scale, m_scale);
        painter.translate(-cell.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawRoundedRect(cell, kKeyRadius, kKeyRadius);
        // The backspace key draws only its path icon and no text.
        if (m_isBackspace) {
            drawBackspaceIcon(painter, cell.center(), 22, colors.text);
            return;
        }
        QFont font = this->font();
        font.setPixelSize(labelPixelSize(m_label));
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(colors.text);
        painter.drawText(cell, Qt::AlignCenter, m_label);
    }

private:
    void cancel()
    {
        // Cancelling does nothing when no press is active, so a leave after a normal release does
        // not restart the animation.
        if (!m_pressed)
            return;
        m_pressed = false;
        animateTo(1.0);
    }

    void animateTo(qreal scale)
    {
        // Starting from the current m_scale lets a release in the middle of a shrink reverse
        // smoothly from where it was.
        m_animation.stop();
        m_animation.setStartValue(m_scale);
        m_animation.setEndValue(scale);
        m_animation.start();
    }

    const CalculatorKeyboard *m_keyboard;
    QString m_label;
    bool m_isBackspace;
    std::function<void()> m_onTap;
    bool m_pressed = false;
    qreal m_scale = 1.0;
    QVariantAnimation m_animation;
};

CalculatorKeyboard::CalculatorKeyboard(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kGridHeight);

    auto *grid = new QGridLayout(this);
    // Rows stay exactly one key high; the keys draw their own gaps.
    grid->setContentsMargins(kKeyGap, 0, kKeyGap, 0);
    grid->setSpacing(0);
    // Each key is parented to the keyboard, which owns it. Its tap lambda captures the label by
    // value, and m_keys maps that label to the key for key().
    const auto add = [this, grid](const QString &label, int row, int column, int rowSpan = 1) {
        auto *key = new KeyButton(
            label, label == kBackspace, [this, label] { onKeyTap(label); }, this);
        grid->addWidget(key, row, column, rowSpan, 1);
        m_keys.insert(label, key);
    };
    // The empty slot in row 3 is covered by plus, which spans rows 2 and 3 in the last column.
    const QString rows[][4] = {
        {kClear, kPercent, kDivide, kTimes},
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), kMinus},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), kPlus},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QString()},
        {kBackspace, QStringLiteral("0"), kPoint, kEquals},
    };
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QString &label = rows[row][column];
            if (!label.isEmpty())
                add(label, row, column, label == kPlus ? 2 : 1);
        }
    }
    // Equal stretch factors make all four columns and all five rows share the space evenly.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    for (int row = 0; row < 5; ++row)
        grid->setRowStretch(row, 1);
}

QWidget *CalculatorKeyboard::key(const QString &label) const
{
    return m_keys.value(label);
}

void CalculatorKeyboard::setTone(const QString &tone)
{
    // An unchanged tone skips the repaint.
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

QSize CalculatorKeyboard::sizeHint() const
{
    return {360, kGridHeight};
}

void CalculatorKeyboard::onKeyTap(const QString &label)
{
    // Taps are ignored while no controller is set.
    CalculatorController *controller = m_controller;
    if (!controller)
        return;
    // Equals, backspace and AC each map to their own controller call, while every other label,
    // including % and the operators, goes to addCharacter as text.
    if (label == kEquals)
        controller->calculate();
    else if (label == kBackspace)
        controller->backspace();
    else if (label == kClear)
        controller->clear();
    else
        controller->addCharacter(label);
}

void CalculatorKeyboard::paintEvent(QPaintEvent *)
{
    const bool dark = ThemeShades::current().dark;
    QPainter painter(this);
    // Paints the panel behind the keys plus a one-pixel line along its top edge, in the colour of
    // the current theme.
    painter.fillRect(rect(), dark ? AppColors::bKeyboardPanel : AppColors::wKeyboardPanel);
    painter.setPen(dark ? AppColors::bKeyboardLine : AppColors::wKeyboardLine);
    painter.drawLine(rect().topLeft(), rect().topRight());
}
