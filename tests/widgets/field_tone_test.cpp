// The keyboard's marks in a field take the tone of its page, or its own: the
// selected text of a line, a note, a spin box and the amount field, and the
// calculator keys that type into it.

#include "core/app_colors.h"
#include "core/controller_registry.h"
#include "services/calculator_controller.h"
#include "support/theme_scope.h"
#include "widgets/calculator_keyboard.h"
#include "widgets/calculator_text_field.h"
#include "widgets/calculator_wrapper.h"
#include "widgets/focus_ring.h"
#include "widgets/style_look.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// How far apart two colours' hues lie around the circle, in degrees.
int hueGap(const QColor &a, const QColor &b)
{
    const int gap = std::abs(a.hsvHue() - b.hsvHue()) % 360;
    return std::min(gap, 360 - gap);
}

// A page of fields inside the keyboard frame, as a form shows them.
class FieldToneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ControllerRegistry::instance().resetForTesting();
        calculator = ControllerRegistry::instance().put<CalculatorController>(true);
        page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        line = new QLineEdit(QStringLiteral("চাল ৫ কেজি"));
        note = new QPlainTextEdit(QStringLiteral("বাকি পরে দেবে"));
        spin = new QSpinBox;
        ownTone = new QLineEdit(QStringLiteral("নিজের রং"));
        StyleLook::set(ownTone, "tone", QStringLiteral("purple"));
        amount = new CalculatorTextField(QStringLiteral("Amount"));
        for (QWidget *field : std::initializer_list<QWidget *>{line, note, spin, ownTone, amount})
            layout->addWidget(field);
        window = std::make_unique<CalculatorWrapper>(page);
        window->attach(calculator);
        window->resize(400, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        ControllerRegistry::instance().resetForTesting();
    }

    // The fill of the calculator key `label`, beside its text.
    QColor keyFill(const QString &label) const
    {
        QWidget *key = window->keyboard()->key(label);
        return key->grab().toImage().pixelColor(8, key->height() / 2);
    }

    CalculatorController *calculator = nullptr;
    QWidget *page = nullptr;
    QLineEdit *line = nullptr;
    QPlainTextEdit *note = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *ownTone = nullptr;
    CalculatorTextField *amount = nullptr;
    std::unique_ptr<CalculatorWrapper> window;
};

// The purchase form's selected text was green and its keys blue. A page turned
// to another tone while shown (an income form turned to an expense) turns its
// marks too.
TEST_F(FieldToneTest, AFieldsMarksTakeTheToneOfItsPage)
{
    for (const bool dark : {false, true}) {
        const ThemeScope theme(dark);
        const QColor onFill = ThemeShades::current().onFill;
        for (const char *name : {"orange", "blue", "red", "brand", ""}) {
            SCOPED_TRACE(std::string(name) + (dark ? " dark" : " light"));
            const QColor tone = StyleLook::toneColor(QString::fromLatin1(name));
            FocusRing::setPageTone(page, tone);
            QApplication::processEvents();
            // Without a tone, the theme's brand marks the selection.
            const QColor selection = tone.isValid() ? tone : AppColors::appBrandColor;
            for (QWidget *field :
                 std::initializer_list<QWidget *>{line, note, spin->findChild<QLineEdit *>(), amount}) {
                SCOPED_TRACE(field->metaObject()->className());
                EXPECT_EQ(field->palette().color(QPalette::Highlight), selection);
                EXPECT_EQ(field->palette().color(QPalette::HighlightedText), onFill);
            }
            // A field's own tone goes before its page's.
            EXPECT_EQ(ownTone->palette().color(QPalette::Highlight), AppColors::purple);

            amount->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return window->areaHeight() == CalculatorKeyboard::kGridHeight; }, 30000));
            const QColor plus = keyFill(QStringLiteral("+"));
            const QColor equals = keyFill(QStringLiteral("="));
            if (tone.isValid()) {
                EXPECT_LE(hueGap(plus, tone), 15) << plus.name().toStdString();
                EXPECT_LE(hueGap(equals, tone), 15) << equals.name().toStdString();
            } else {
                // The plain keyboard is blue.
                EXPECT_EQ(plus, dark ? AppColors::bPlusKey : AppColors::wPlusKey);
                EXPECT_EQ(equals, dark ? AppColors::bOperatorKey : AppColors::wOperatorKey);
            }
            line->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->areaHeight() == 0; }, 30000));
        }
    }
}

} // namespace
