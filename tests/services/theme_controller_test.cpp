/*
 * Checks how the theme controller picks its mode when it is built and when it changes. A stored
 * mode text decides the mode, and the platform's dark flag answers only for the system mode.
 * Anything unreadable falls back to light. Both preference keys are written back every time. The
 * fixture registers the controller through a factory whose platform callback returns a fixed flag,
 * so each case controls that input.
 */
#include "services/theme_controller.h"
#include "support/recording_ports.h"

#include <QSignalSpy>

namespace {

class ThemeControllerTest : public PortsTest
{
protected:
    // Registers the controller with the true flag, as the application test's permanence check
    // expects of the theme. The platform callback captures the flag by value, so its answer stays
    // fixed for the whole test.
    ThemeController *registerTheme(bool platformDark = false)
    {
        return registry().put<ThemeController>(
            [platformDark] { return new ThemeController([platformDark] { return platformDark; }); }, true);
    }
};

TEST_F(ThemeControllerTest, NoPreferencesGiveLightAndWriteBothKeys)
{
    auto *theme = registerTheme();
    EXPECT_EQ(theme->themeMode(), ThemeMode::Light);
    EXPECT_FALSE(theme->isDarkMode());
    // With no stored mode, construction alone writes both keys, so the write-back happens at start
    // and not only on a change.
    EXPECT_EQ(preferences.getString("themeMode"), "ThemeMode.light");
    EXPECT_EQ(preferences.getBool("isDarkMode"), false);
}

// One row: the stored mode text, what the platform reports, and the mode and dark flag expected to
// result.
struct StoredModeCase
{
    const char *stored;
    bool platformDark;
    ThemeMode mode;
    bool dark;
};

class ThemeStoredModeTest : public ThemeControllerTest, public ::testing::WithParamInterface<StoredModeCase>
{
};

TEST_P(ThemeStoredModeTest, StoredModeDecidesAndIsWrittenBack)
{
    const auto &c = GetParam();
    preferences.setString("themeMode", c.stored);
    // The stored dark flag never decides anything.
    preferences.setBool("isDarkMode", !c.dark);
    auto *theme = registerTheme(c.platformDark);
    EXPECT_EQ(theme->themeMode(), c.mode);
    EXPECT_EQ(theme->isDarkMode(), c.dark);
    // toText gives the canonical text, so an unknown stored value such as the purple case is
    // replaced by the light text rather than kept.
    EXPECT_EQ(preferences.getString("themeMode"), ThemeController::toText(c.mode));
    EXPECT_EQ(preferences.getBool("isDarkMode"), c.dark);
}

// The two system rows show the platform flag deciding only there. The last three rows show that an
// unknown suffix, a bare name without its prefix and an empty text all fall back to light.
INSTANTIATE_TEST_SUITE_P(Modes, ThemeStoredModeTest,
                         ::testing::Values(StoredModeCase{"ThemeMode.dark", false, ThemeMode::Dark, true},
                                           StoredModeCase{"ThemeMode.light", true, ThemeMode::Light, false},
                                           StoredModeCase{"ThemeMode.system", true, ThemeMode::System, true},
                                           StoredModeCase{"ThemeMode.system", false, ThemeMode::System,
                                                          false},
                                           StoredModeCase{"ThemeMode.purple", true, ThemeMode::Light, false},
                                           StoredModeCase{"dark", false, ThemeMode::Light, false},
                                           StoredModeCase{"", false, ThemeMode::Light, false}));

TEST_F(ThemeControllerTest, SwitchingTheModeSignalsOnceAndStores)
{
    auto *theme = registerTheme();
    QSignalSpy spy(theme, &ThemeController::isDarkModeChanged);
    theme->setThemeMode(ThemeMode::Dark);
    // Setting the same mode again must not signal, so the spy sees exactly one emission, carrying
    // true.
    theme->setThemeMode(ThemeMode::Dark);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(preferences.getString("themeMode"), "ThemeMode.dark");
    EXPECT_EQ(preferences.getBool("isDarkMode"), true);
}

} // namespace
