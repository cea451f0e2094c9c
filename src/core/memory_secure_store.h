#pragma once

#include "core/ports.h"

#include <QHash>

// Secrets kept in memory for this run only: the default before the keychain store is installed,
// and the tests' store.
class MemorySecureStore : public SecureStore
{
public:
    std::optional<QString> read(const QString &key) override
    {
        auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    void write(const QString &key, const QString &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }
    void clear() override { m_values.clear(); }

    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
