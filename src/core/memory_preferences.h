#pragma once

#include "core/ports.h"

#include <QVariantMap>

// Preferences kept in memory: the default before the real store is installed, and the tests' store.
class MemoryPreferences : public Preferences
{
public:
    bool contains(const QString &key) const override { return m_values.contains(key); }
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    void setString(const QString &key, const QString &value) override { m_values.insert(key, value); }
    void setBool(const QString &key, bool value) override { m_values.insert(key, value); }
    void setInt(const QString &key, qint64 value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

    // Every stored value with its own type, for tests.
    const QVariantMap &values() const { return m_values; }
    void clear() { m_values.clear(); }

private:
    QVariantMap m_values;
};
