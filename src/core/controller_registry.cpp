/*
 * Keeps a process-wide registry of controllers keyed by type and decides when each one is closed
 * and deleted. A permanent entry stays until it is removed by type. Any other entry is tied to
 * holder objects. These are passed in directly, or gathered by the innermost PageScope and
 * attached when bindTo names a page. An entry leaves lookup when every holder lies under a closed
 * page, and it is closed and deleted once its last holder is destroyed. Every batch of closes runs
 * newest first, by serial.
 */
#include "core/controller_registry.h"

#include <algorithm>

ControllerNotFound::ControllerNotFound(const QString &typeName)
    : std::runtime_error(
          QStringLiteral("\"%1\" not found. You need to register it first.").arg(typeName).toStdString())
{
}

// The function-local static is built on first use, and every caller gets that same registry.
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

// An unknown type answers false, the same as a non-permanent one.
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
    // The serial records registration order, so each teardown below can close the newest entry
    // first.
    entry.serial = m_nextSerial++;
    m_entries.emplace(type, entry);
    // With no owner, the innermost open PageScope collects the type. With neither an owner nor a
    // scope, the entry has no holder, and neither closePage nor holderDestroyed ever picks it.
    if (!permanent) {
        if (owner)
            addHolder(type, owner);
        else if (!m_scopes.empty())
            m_scopes.back()->m_collected.push_back(type);
    }
    emit registered(entry.className);
    // Registered before initialising, so that an onInit that looks itself up finds itself.
    created->onInit();
}

void ControllerRegistry::addHolder(std::type_index type, QObject *holder)
{
    auto it = m_entries.find(type);
    // Unknown and permanent types are ignored, and so is a holder already listed, so a page that
    // claims the same controller twice is counted once.
    if (it == m_entries.end() || it->second.permanent || it->second.holders.contains(holder))
        return;
    it->second.holders.append(holder);
    watch(holder);
}

void ControllerRegistry::watch(const QObject *object)
{
    // Each object is connected once, however many entries it holds, so holderDestroyed runs once
    // per destroyed object.
    if (m_watched.contains(object))
        return;
    m_watched.insert(object);
    connect(object, &QObject::destroyed, this, [this, object] { holderDestroyed(object); });
}

void ControllerRegistry::noteClaim(std::type_index type, QObject *owner)
{
    // Only what a page or a widget holds is claimed; what lives on by itself needs no holder.
    auto it = m_entries.find(type);
    // Expects `type` to be registered. An entry with no holders yet counts as living by itself and
    // is not claimed.
    if (it->second.permanent || it->second.holders.isEmpty())
        return;
    if (owner)
        addHolder(type, owner);
    else if (!m_scopes.empty())
        m_scopes.back()->m_claimed.push_back(type);
}

bool ControllerRegistry::isClosed(const QObject *holder) const
{
    // Walks up the parent chain, so a holder counts as closed when it or any ancestor was passed
    // to closePage.
    for (const QObject *object = holder; object; object = object->parent()) {
        if (m_closedPages.contains(object))
            return true;
    }
    return false;
}

void ControllerRegistry::closePage(const QObject *page)
{
    if (!page)
        return;
    // Watching the page lets holderDestroyed drop it from m_closedPages once it is destroyed.
    watch(page);
    m_closedPages.insert(page);
    std::vector<std::pair<std::type_index, qint64>> leaving;
    for (const auto &[type, entry] : m_entries) {
        // An empty holder list is excluded explicitly, since all_of over it would answer true.
        if (!entry.permanent && !entry.holders.isEmpty() &&
            std::all_of(entry.holders.cbegin(), entry.holders.cend(), [this](auto h) { return isClosed(h); }))
            leaving.emplace_back(type, entry.serial);
    }
    // Newest first: entries with serials 4, 9 and 7 are removed as 9, 7, 4.
    std::sort(leaving.begin(), leaving.end(), [](auto a, auto b) { return a.second > b.second; });
    for (const auto &[type, serial] : leaving)
        removeType(type);
}

void ControllerRegistry::holderDestroyed(const QObject *holder)
{
    m_watched.remove(holder);
    m_closedPages.remove(holder);
    // Taken out of both lists before any is closed: an onClose may call the registry.
    std::vector<Entry> doomed;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry &entry = it->second;
        if (entry.holders.removeOne(holder) && entry.holders.isEmpty()) {
            doomed.push_back(entry);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Only the first registeredCount entries came from m_entries. The unregistered ones already
    // announced their removal in removeType, so they are not named again.
    const qsizetype registeredCount = qsizetype(doomed.size());
    for (auto it = m_unregistered.begin(); it != m_unregistered.end();) {
        if (it->holders.removeOne(holder) && it->holders.isEmpty()) {
            doomed.push_back(*it);
            it = m_unregistered.erase(it);
        } else {
            ++it;
        }
    }
    QStringList removedNames;
    for (qsizetype i = 0; i < registeredCount; ++i)
        removedNames << doomed[size_t(i)].className;
    std::sort(doomed.begin(), doomed.end(),
              [](const Entry &a, const Entry &b) { return a.serial > b.serial; });
    for (const Entry &entry : doomed) {
        // The holder is mid-destruction and still connected: nothing the controller says on its
        // way out may reach it.
        disconnect(entry.instance, nullptr, holder, nullptr);
        closeAndDelete(entry);
    }
    for (const QString &name : std::as_const(removedNames))
        emit removed(name);
}

void ControllerRegistry::closeAndDelete(const Entry &entry)
{
    entry.instance->onClose();
    delete entry.instance;
}

bool ControllerRegistry::removeType(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return false;
    Entry entry = it->second;
    m_entries.erase(it);
    // With holders left, the controller stays alive in m_unregistered until its last holder is
    // destroyed, though lookup no longer finds it.
    if (entry.holders.isEmpty())
        closeAndDelete(entry);
    else
        m_unregistered.push_back(entry);
    emit removed(entry.className);
    return true;
}

QStringList ControllerRegistry::registeredNames() const
{
    std::vector<const Entry *> ordered;
    for (const auto &[type, entry] : m_entries)
        ordered.push_back(&entry);
    // Sorting by serial gives registration order, whatever order the map iterates in.
    std::sort(ordered.begin(), ordered.end(), [](auto a, auto b) { return a->serial < b->serial; });
    QStringList names;
    for (const Entry *entry : ordered)
        names << entry->className;
    return names;
}

void ControllerRegistry::resetForTesting()
{
    // The newest remaining entry is found again each round instead of sorting once, so entries
    // that an onClose adds or removes are still handled.
    while (!m_entries.empty()) {
        auto newest = std::max_element(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
            return a.second.serial < b.second.serial;
        });
        Entry entry = newest->second;
        m_entries.erase(newest);
        closeAndDelete(entry);
        emit removed(entry.className);
    }
    std::vector<Entry> unregistered;
    unregistered.swap(m_unregistered);
    std::sort(unregistered.begin(), unregistered.end(),
              [](const Entry &a, const Entry &b) { return a.serial > b.serial; });
    for (const Entry &entry : unregistered)
        closeAndDelete(entry);
    // Scopes are only forgotten, not destroyed, since each belongs to the code that created it.
    m_scopes.clear();
}

ControllerRegistry::PageScope::PageScope()
{
    // Scopes form a stack: only the innermost one collects controllers created without an owner.
    ControllerRegistry::instance().m_scopes.push_back(this);
}

ControllerRegistry::PageScope::~PageScope()
{
    stopCollecting();
    // A scope never bound to a page removes what it collected. Claimed controllers were created
    // elsewhere and are left alone.
    if (!m_page) {
        for (auto type : m_collected)
            ControllerRegistry::instance().removeType(type);
    }
}

void ControllerRegistry::PageScope::stopCollecting()
{
    if (m_collecting) {
        m_collecting = false;
        // Both bindTo and the destructor call this, and the flag makes the second call do nothing.
        std::erase(ControllerRegistry::instance().m_scopes, this);
    }
}

void ControllerRegistry::PageScope::bindTo(QObject *page)
{
    stopCollecting();
    m_page = page;
    auto &registry = ControllerRegistry::instance();
    // Collected and claimed controllers alike gain the page as a holder, so each is deleted once
    // the page and its other holders are destroyed.
    for (auto type : m_collected)
        registry.addHolder(type, page);
    for (auto type : m_claimed)
        registry.addHolder(type, page);
}
