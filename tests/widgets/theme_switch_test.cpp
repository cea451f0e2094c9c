// A theme switch restyles nothing: the sheet is the same in both themes, and the style paints the
// theme's colours. A page shown across a switch must then look exactly as one built in the new
// theme, or some colour stayed behind.

#include "shell/ui/home_screen.h"
#include "trade/ui/trade_screens_fixture.h"
#include "widgets/app_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/focus_ring.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <algorithm>

namespace {

class ThemeSwitchTest : public TradeScreensTest
{
protected:
    void SetUp() override
    {
        TradeScreensTest::SetUp();
        // A caret drawn on every paint, not by the phase of its blink.
        QApplication::setCursorFlashTime(0);
        addProductRow(QStringLiteral("চিনি"), 2, 5);
        addProductRow(QStringLiteral("Lux Soap"), 40, 5);
        stack.resize(460, 900);
    }
    void TearDown() override
    {
        AppTheme::apply(*qApp, false);
        TradeScreensTest::TearDown();
    }

    // The window with `route` (and on the home screen its tab `tab`) built in one theme and shown
    // in `shown`.
    QImage picture(const QString &route, int tab, bool built, bool shown)
    {
        AppTheme::apply(*qApp, built);
        pages->offAllNamed(QStringLiteral("/"));
        settle();
        if (route == QLatin1String("/")) {
            if (auto *home = current<HomeScreen>())
                home->tabButton(tab)->click();
        } else {
            pages->toNamed(route);
        }
        settle();
        AppTheme::apply(*qApp, shown);
        settle();
        // What is still read or moves by itself is let finish, and the focus is put in one place:
        // none of it is the theme's.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            const QList<QAbstractAnimation *> moving = stack.findChildren<QAbstractAnimation *>();
            const QList<BusySpinner *> spinners = stack.findChildren<BusySpinner *>();
            return std::none_of(moving.begin(), moving.end(),
                                [](const QAbstractAnimation *animation) {
                                    return animation->state() == QAbstractAnimation::Running;
                                }) &&
                   std::none_of(spinners.begin(), spinners.end(),
                                [](const BusySpinner *spinner) { return spinner->isVisible(); });
        }));
        stack.setFocus();
        if (FocusRing *ring = FocusRing::current())
            ring->hide();
        settle();
        return stack.grab().toImage();
    }
};

TEST_F(ThemeSwitchTest, APageShownAcrossASwitchLooksAsOneBuiltInTheNewTheme)
{
    const QList<std::pair<QString, int>> pagesToSee = {{QStringLiteral("/"), 0},
                                                       {QStringLiteral("/"), 1},
                                                       {QStringLiteral("/"), 2},
                                                       {QStringLiteral("/add-sale"), 0},
                                                       {QStringLiteral("/add-product"), 0},
                                                       {QStringLiteral("/settings"), 0},
                                                       {QStringLiteral("/invoice-settings"), 0},
                                                       {QStringLiteral("/parties"), 0},
                                                       {QStringLiteral("/all-returns"), 0},
                                                       {QStringLiteral("/low-stock"), 0}};
    // The pictures of a difference go where TOLVEN_THEME_SWITCH_PICTURES names, if set.
    const QString pictures = qEnvironmentVariable("TOLVEN_THEME_SWITCH_PICTURES");
    for (const auto &[route, tab] : pagesToSee)
        for (const bool dark : {true, false}) {
            const QImage built = picture(route, tab, dark, dark);
            const QImage switched = picture(route, tab, !dark, dark);
            if (built == switched)
                continue;
            ADD_FAILURE() << route.toStdString() << " tab " << tab << (dark ? " dark" : " light")
                          << " differs after a switch";
            if (pictures.isEmpty())
                continue;
            const QString name = QStringLiteral("page") + QString(route).remove(QLatin1Char('/')) +
                                 QString::number(tab) +
                                 (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            built.save(QDir(pictures).filePath(name + QStringLiteral("-built.png")));
            switched.save(QDir(pictures).filePath(name + QStringLiteral("-switched.png")));
        }
}

} // namespace
