#include "core/cached_secure_store.h"

// One write, removal or clear from its start to the store's answer, failed or not.
class CachedSecureStore::Change
{
public:
    explicit Change(CachedSecureStore &cache) : m_cache(cache), since(++cache.m_changes)
    {
        ++cache.m_unanswered;
    }
    ~Change() { --m_cache.m_unanswered; }
    Change(const Change &) = delete;
    Change &operator=(const Change &) = delete;

private:
    CachedSecureStore &m_cache;

public:
    const quint64 since;
};

void CachedSecureStore::remember(const QString &key, const std::optional<QString> &value, quint64 since)
{
    if (m_changes == since && m_unanswered == 0)
        m_known.insert(key, value);
}

std::optional<QString> CachedSecureStore::read(const QString &key)
{
    if (const auto it = m_known.constFind(key); it != m_known.cend())
        return *it;
    const quint64 since = m_changes;
    std::optional<QString> value = m_store.read(key);
    remember(key, value, since);
    return value;
}

void CachedSecureStore::write(const QString &key, const QString &value)
{
    // Until the store has answered, what it holds is not known.
    m_known.remove(key);
    quint64 since = 0;
    {
        const Change change(*this);
        since = change.since;
        m_store.write(key, value);
    }
    remember(key, value, since);
}

void CachedSecureStore::remove(const QString &key)
{
    m_known.remove(key);
    quint64 since = 0;
    {
        const Change change(*this);
        since = change.since;
        m_store.remove(key);
    }
    remember(key, std::nullopt, since);
}

void CachedSecureStore::clear()
{
    // The store also removes keys this run never saw: nothing known may outlive it.
    m_known.clear();
    const Change change(*this);
    m_store.clear();
}
