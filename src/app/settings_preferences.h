#pragma once

#include "core/ports.h"

#include <QSettings>

// The preferences in the platform's settings store (QSettings of organisation and application).
class SettingsPreferences : public Preferences
{
public:
    SettingsPreferences();
    // A store in an explicit file, for tests.
    explicit SettingsPreferences(const QString &iniFile);

    bool contains(const QString &key) const override { return m_settings.contains(key); }
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setBool(const QString &key, bool value) override;
    void setInt(const QString &key, qint64 value) override;
    void remove(const QString &key) override;

private:
    QSettings m_settings;
};
