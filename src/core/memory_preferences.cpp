#include "core/memory_preferences.h"

// A typed read of a value written with another type counts as absent rather than converted, so a
// caller that finds a key holding something it did not write falls back to its own default.
std::optional<QString> MemoryPreferences::getString(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> MemoryPreferences::getBool(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<qint64> MemoryPreferences::getInt(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return it->toLongLong();
}
