#pragma once

#include "core/controller.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

// Raised by ControllerRegistry::find<T>() when no T is registered.
class ControllerNotFound : public std::runtime_error
{
public:
    explicit ControllerNotFound(const QString &typeName);
};

// The application-wide registry of controllers, keyed by type.
//
// - put<T>(factory, permanent, owner): the first instance of a type wins; a later put of the same
//   type does not call its factory and returns the registered instance. A new instance is
//   initialised (onInit) at once.
// - Ownership: a permanent controller lives until it is removed explicitly. A non-permanent one is
//   held by `owner` when one is given, else by the page being built at the moment (see PageScope),
//   else by nothing (it lives on). A page that finds and uses a held controller holds it too. When
//   the last of its holders is destroyed, the registry closes and deletes it.
// - Registered and alive are two things: a closed page (closePage) and remove<T>() take controllers
//   out of the registry at once, so that the next page of the same kind makes fresh ones, while the
//   instances live on until their holders are gone. The widgets of a page closed in this turn of
//   the event loop and deleted in a later one read their controllers to the end.
class ControllerRegistry : public QObject
{
    Q_OBJECT

public:
    static ControllerRegistry &instance();

    template <class T, std::invocable F> T *put(F &&factory, bool permanent = false, QObject *owner = nullptr)
    {
        static_assert(std::derived_from<T, Controller>);
        if (auto *existing = lookup(typeid(T))) {
            noteClaim(typeid(T), owner);
            return static_cast<T *>(existing);
        }
        T *created = adoptResult<T>(std::invoke(std::forward<F>(factory)));
        insert(typeid(T), T::staticMetaObject.className(), created, permanent, owner);
        return created;
    }

    // Registers a default-constructed T.
    template <class T> T *put(bool permanent = false, QObject *owner = nullptr)
    {
        return put<T>([] { return new T; }, permanent, owner);
    }

    template <class T> T *find() const
    {
        if (auto *existing = lookup(typeid(T)))
            return static_cast<T *>(existing);
        throw ControllerNotFound(QString::fromLatin1(T::staticMetaObject.className()));
    }

    // The registered instance or nullptr.
    template <class T> T *tryFind() const { return static_cast<T *>(lookup(typeid(T))); }

    template <class T> bool isRegistered() const { return lookup(typeid(T)) != nullptr; }

    template <class T> bool isPermanent() const { return permanentFlag(typeid(T)); }

    // Takes the registered T out of the registry; answers whether one was registered. An instance
    // that no living object holds is closed and deleted at once, else when its last holder goes.
    template <class T> bool remove() { return removeType(typeid(T)); }

    // A navigator took `page` away; the page itself lives on until its deferred delete. The
    // controllers that only it (or widgets inside it) holds leave the registry now, and are closed
    // and deleted, newest first, once the page is destroyed.
    void closePage(const QObject *page);

    // Class names of the registered controllers in the order of their registration.
    QStringList registeredNames() const;

    // Removes every controller (closing each, newest first); for tests.
    void resetForTesting();

    // While a PageScope collects, non-permanent controllers registered without an explicit owner
    // are gathered; bindTo(page) hands them to the page and ends the collecting. A scope that ends
    // without bindTo (the page builder threw) removes what it gathered.
    //
    // A put inside the scope that finds an instance another page holds "claims" it: bindTo makes
    // the new page a holder too, so that the instance outlives both, whichever goes first (a page
    // replaced by one that relies on its controllers).
    class PageScope
    {
    public:
        PageScope();
        ~PageScope();
        PageScope(const PageScope &) = delete;
        PageScope &operator=(const PageScope &) = delete;
        void bindTo(QObject *page);

    private:
        friend class ControllerRegistry;
        void stopCollecting();
        std::vector<std::type_index> m_collected;
        std::vector<std::type_index> m_claimed;
        QObject *m_page = nullptr;
        bool m_collecting = true;
    };

signals:
    void registered(const QString &className);
    void removed(const QString &className);

private:
    ControllerRegistry() = default;

    struct Entry
    {
        QString className;
        Controller *instance = nullptr;
        bool permanent = false;
        // Each one is alive: a holder leaves this list when it is destroyed.
        QList<const QObject *> holders;
        qint64 serial = 0;
    };

    template <class T> static T *adoptResult(T *raw) { return raw; }
    template <class T, class U> static T *adoptResult(std::unique_ptr<U> owned) { return owned.release(); }

    Controller *lookup(std::type_index type) const;
    bool permanentFlag(std::type_index type) const;
    void insert(std::type_index type, const char *className, Controller *created, bool permanent,
                QObject *owner);
    bool removeType(std::type_index type);
    void addHolder(std::type_index type, QObject *holder);
    void watch(const QObject *object);
    void noteClaim(std::type_index type, QObject *owner);
    void holderDestroyed(const QObject *holder);
    bool isClosed(const QObject *holder) const;
    static void closeAndDelete(const Entry &entry);

    std::map<std::type_index, Entry> m_entries;
    // Out of the registry, alive while a holder is.
    std::vector<Entry> m_unregistered;
    std::vector<PageScope *> m_scopes;
    QSet<const QObject *> m_watched;
    // Pages taken away by a navigator and not destroyed yet.
    QSet<const QObject *> m_closedPages;
    qint64 m_nextSerial = 0;
};
