#include "core/controller_registry.h"

#include <algorithm>

ControllerNotFound::ControllerNotFound(const QString &typeName)
    : std::runtime_error(
          QStringLiteral("\"%1\" not found. You need to register it first.").arg(typeName).toStdString())
{
}

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

Controller *ControllerRegistry::lookup(std::type_index type) const
{
    auto it = m_entries.find(type);
    return it == m_entries.end() ? nullptr : it->second.instance;
}

bool ControllerRegistry::permanentFlag(std::type_index type) const
{
    auto it = m_entries.find(type);
    return it != m_entries.end() && it->second.permanent;
}

void ControllerRegistry::insert(std::type_index type, const char *className, Controller *created,
                                bool permanent, QObject *owner)
{
    Entry entry;
    entry.className = QString::fromLatin1(className);
    entry.instance = created;
    entry.permanent = permanent;
    entry.serial = m_nextSerial++;
    m_entries.emplace(type, entry);
    if (!permanent) {
        if (owner)
            bindOwner(type, owner);
        else if (!m_scopes.empty())
            m_scopes.back()->m_collected.push_back(type);
    }
    emit registered(entry.className);
    // Registered before initialising, so that an onInit that looks itself up finds itself.
    created->onInit();
}

void ControllerRegistry::bindOwner(std::type_index type, QObject *owner)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end() || it->second.permanent)
        return;
    it->second.owner = owner;
    if (m_watchedOwners.contains(owner))
        return;
    m_watchedOwners.insert(owner);
    connect(owner, &QObject::destroyed, this, [this, owner] {
        m_watchedOwners.remove(owner);
        releaseOwner(owner);
    });
}

void ControllerRegistry::releaseOwner(const QObject *owner)
{
    std::vector<std::type_index> doomed;
    for (auto &[type, entry] : m_entries) {
        if (!entry.permanent && entry.owner == owner)
            doomed.push_back(type);
    }
    std::sort(doomed.begin(), doomed.end(),
              [this](auto a, auto b) { return m_entries.at(a).serial > m_entries.at(b).serial; });
    for (auto type : doomed)
        removeType(type);
}

bool ControllerRegistry::removeType(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return false;
    Entry entry = it->second;
    m_entries.erase(it);
    entry.instance->onClose();
    delete entry.instance;
    emit removed(entry.className);
    return true;
}

QStringList ControllerRegistry::registeredNames() const
{
    std::vector<const Entry *> ordered;
    for (const auto &[type, entry] : m_entries)
        ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](auto a, auto b) { return a->serial < b->serial; });
    QStringList names;
    for (const Entry *entry : ordered)
        names << entry->className;
    return names;
}

void ControllerRegistry::resetForTesting()
{
    while (!m_entries.empty()) {
        auto newest = std::max_element(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
            return a.second.serial < b.second.serial;
        });
        removeType(newest->first);
    }
    m_scopes.clear();
}

void ControllerRegistry::noteClaim(std::type_index type)
{
    if (!m_scopes.empty())
        m_scopes.back()->m_claimed.push_back(type);
}

ControllerRegistry::PageScope::PageScope()
{
    ControllerRegistry::instance().m_scopes.push_back(this);
}

ControllerRegistry::PageScope::~PageScope()
{
    stopCollecting();
    if (!m_page) {
        for (auto type : m_collected)
            ControllerRegistry::instance().removeType(type);
    }
}

void ControllerRegistry::PageScope::stopCollecting()
{
    if (m_collecting) {
        m_collecting = false;
        std::erase(ControllerRegistry::instance().m_scopes, this);
    }
}

void ControllerRegistry::PageScope::bindTo(QObject *page)
{
    stopCollecting();
    m_page = page;
    auto &registry = ControllerRegistry::instance();
    for (auto type : m_collected)
        registry.bindOwner(type, page);
}

void ControllerRegistry::PageScope::adoptFrom(const QObject *oldPage)
{
    if (!m_page || !oldPage)
        return;
    auto &registry = ControllerRegistry::instance();
    for (auto type : m_claimed) {
        auto it = registry.m_entries.find(type);
        if (it != registry.m_entries.end() && !it->second.permanent && it->second.owner == oldPage)
            registry.bindOwner(type, m_page);
    }
}
