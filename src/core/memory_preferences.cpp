#include "core/memory_preferences.h"

// A value read with another type than it was written with counts as absent, as in the original
// store, where a typed read of a foreign value yields nothing.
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
