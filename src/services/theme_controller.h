#pragma once

#include "core/controller.h"

#include <QString>
#include <functional>

enum class ThemeMode
{
    System,
    Light,
    Dark
};

// Chooses the light or dark theme from the stored preference and remembers the choice. The widget
// library follows isDarkMode; no screen changes the mode.
class ThemeController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)

public:
    static inline const QString themeModeKey = QStringLiteral("themeMode");
    static inline const QString isDarkModeKey = QStringLiteral("isDarkMode");

    // `platformIsDark` answers the platform's brightness at the moment it is asked; by default
    // the platform is taken to be light.
    explicit ThemeController(std::function<bool()> platformIsDark = {});

    void onInit() override;

    ThemeMode themeMode() const { return m_themeMode; }
    bool isDarkMode() const { return m_isDarkMode; }

    void loadThemeSettings();
    // Applies themeMode at once and stores it.
    void applyTheme();
    void saveThemeSettings();
    // Chooses a mode and applies it.
    void setThemeMode(ThemeMode mode);

    // "ThemeMode.system", "ThemeMode.light", "ThemeMode.dark".
    static QString toText(ThemeMode mode);

signals:
    void themeModeChanged(ThemeMode mode);
    void isDarkModeChanged(bool dark);

private:
    void setDark(bool dark);

    std::function<bool()> m_platformIsDark;
    ThemeMode m_themeMode = ThemeMode::Light;
    bool m_isDarkMode = false;
};
