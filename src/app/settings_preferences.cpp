/*
 * Reads and writes typed preference values through one QSettings store, either the platform
 * default or an INI file. Each setter stores the value and syncs at once, so the write reaches the
 * store before the call returns. Each getter turns whatever QSettings hands back into the asked
 * type, or into an absent value.
 */
#include "app/settings_preferences.h"

SettingsPreferences::SettingsPreferences() = default;

SettingsPreferences::SettingsPreferences(const QString &iniFile) : m_settings(iniFile, QSettings::IniFormat)
{
}

// Text-based stores give back every value as text; each typed read accepts what reads back cleanly
// as its type and counts anything else as absent.
std::optional<QString> SettingsPreferences::getString(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    // A value that reads back as a string list is not one string, so it counts as absent rather
    // than being joined.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> SettingsPreferences::getBool(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    // A native bool from a store that keeps types is taken as is; text must be exactly "true" or
    // "false", so "1", "yes" or "True" give absent.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> SettingsPreferences::getInt(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    // Parsing the text form accepts a stored integer and its INI text alike: "42" gives 42, while
    // "4.2" or "" leave ok false and give absent.
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

void SettingsPreferences::setString(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
    // The sync after each change pushes it to storage at once, not at some later point.
    m_settings.sync();
}

void SettingsPreferences::setBool(const QString &key, bool value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
}

void SettingsPreferences::setInt(const QString &key, qint64 value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings.remove(key);
    m_settings.sync();
}
