/*
 * Decides light or dark from the stored mode and writes both the mode and the resulting darkness
 * back to preferences. Loading, applying and setting a mode all end in applyTheme, which sets the
 * dark flag and saves; each signal fires only on a real change.
 */
#include "services/theme_controller.h"

#include "core/ports.h"

ThemeController::ThemeController(std::function<bool()> platformIsDark)
    : m_platformIsDark(std::move(platformIsDark))
{
}

void ThemeController::onInit()
{
    loadThemeSettings();
}

QString ThemeController::toText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::System:
        return QStringLiteral("ThemeMode.system");
    case ThemeMode::Dark:
        return QStringLiteral("ThemeMode.dark");
    case ThemeMode::Light:
        // Light falls through to the shared return below the switch, which also covers any value
        // outside the three named cases.
        break;
    }
    return QStringLiteral("ThemeMode.light");
}

void ThemeController::loadThemeSettings()
{
    const auto stored = Ports::preferences().getString(themeModeKey);
    // A missing or unrecognised stored text leaves Light; since applyTheme saves afterwards, such
    // a text is overwritten with "ThemeMode.light".
    ThemeMode mode = ThemeMode::Light;
    if (stored) {
        for (ThemeMode candidate : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
            if (toText(candidate) == *stored) {
                mode = candidate;
                break;
            }
        }
    }
    if (mode != m_themeMode) {
        m_themeMode = mode;
        emit themeModeChanged(mode);
    }
    applyTheme();
}

void ThemeController::applyTheme()
{
    switch (m_themeMode) {
    case ThemeMode::Dark:
        setDark(true);
        break;
    case ThemeMode::Light:
        setDark(false);
        break;
    case ThemeMode::System:
        // Read once: later changes of the platform's brightness are not followed.
        setDark(m_platformIsDark && m_platformIsDark());
        break;
    }
    saveThemeSettings();
}

void ThemeController::saveThemeSettings()
{
    Ports::preferences().setString(themeModeKey, toText(m_themeMode));
    Ports::preferences().setBool(isDarkModeKey, m_isDarkMode);
}

void ThemeController::setThemeMode(ThemeMode mode)
{
    if (mode != m_themeMode) {
        m_themeMode = mode;
        emit themeModeChanged(mode);
    }
    // Applied even when the mode is unchanged, so choosing System again re-reads the platform's
    // brightness.
    applyTheme();
}

void ThemeController::setDark(bool dark)
{
    if (dark == m_isDarkMode)
        return;
    m_isDarkMode = dark;
    emit isDarkModeChanged(dark);
}
