/*
 * Checks that SettingsPreferences, opened on an INI file, keeps strings, bools and integers across
 * a close and reopen, drops removed keys, and returns nullopt when a key is missing or is read
 * through a getter of the wrong type.
 */
#include "app/settings_preferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SettingsPreferencesTest, TypedValuesSurviveAReopen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        SettingsPreferences prefs(file);
        prefs.setString("themeMode", "ThemeMode.dark");
        prefs.setBool("isDarkMode", true);
        // A value beyond the 32-bit range, so the reopen must give it back whole as a 64-bit
        // integer.
        prefs.setInt("last_export_time", 1736935200123LL);
        prefs.setString("gone", "x");
        prefs.remove("gone");
    }
    SettingsPreferences prefs(file);
    EXPECT_EQ(prefs.getString("themeMode"), "ThemeMode.dark");
    EXPECT_EQ(prefs.getBool("isDarkMode"), true);
    EXPECT_EQ(prefs.getInt("last_export_time"), 1736935200123LL);
    EXPECT_FALSE(prefs.contains("gone"));
    EXPECT_EQ(prefs.getInt("themeMode"), std::nullopt);
    EXPECT_EQ(prefs.getBool("themeMode"), std::nullopt);
    EXPECT_EQ(prefs.getString("missing"), std::nullopt);
}

} // namespace
