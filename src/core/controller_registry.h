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
// - Ownership: a permanent controller lives until it is removed explicitly. A non-permanent one
//   belongs to `owner` when one is given, else to the page being built at the moment (see
//   PageScope), else to nothing. When its owner is destroyed, the registry closes and deletes it.
// - remove<T>() closes (onClose) and deletes the instance.
class ControllerRegistry : public QObject
{
    Q_OBJECT

public:
    static ControllerRegistry &instance();

    template <class T, std::invocable F> T *put(F &&factory, bool permanent = false, QObject *owner = nullptr)
    {
        static_assert(std::derived_from<T, Controller>);
        if (auto *existing = lookup(typeid(T))) {
            noteClaim(typeid(T));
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

    // Closes and deletes the registered T; answers whether one was registered.
    template <class T> bool remove() { return removeType(typeid(T)); }

    // Closes and deletes the non-permanent controllers that belong to `owner`, newest first. Runs
    // by itself when the owner is destroyed; a navigator calls it when it takes a page away, so
    // that the next page of the same kind starts with fresh controllers.
    void releaseOwner(const QObject *owner);

    // Class names of the registered controllers in the order of their registration.
    QStringList registeredNames() const;

    // Removes every controller (closing each, newest first); for tests.
    void resetForTesting();

    // While a PageScope collects, non-permanent controllers registered without an explicit owner
    // are gathered; bindTo(page) hands them to the page and ends the collecting. A scope that ends
    // without bindTo (the page builder threw) removes what it gathered.
    //
    // A put inside the scope that finds an instance already registered "claims" it: when the page
    // that owns it is being replaced by this one, adoptFrom(oldPage) moves it to the new page, so
    // that replacing a page by one of the same kind keeps what the new page relies on.
    class PageScope
    {
    public:
        PageScope();
        ~PageScope();
        PageScope(const PageScope &) = delete;
        PageScope &operator=(const PageScope &) = delete;
        void bindTo(QObject *page);
        void adoptFrom(const QObject *oldPage);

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
        // Compared only, never dereferenced: the owner may be mid-destruction.
        const QObject *owner = nullptr;
        qint64 serial = 0;
    };

    template <class T> static T *adoptResult(T *raw) { return raw; }
    template <class T, class U> static T *adoptResult(std::unique_ptr<U> owned) { return owned.release(); }

    Controller *lookup(std::type_index type) const;
    bool permanentFlag(std::type_index type) const;
    void insert(std::type_index type, const char *className, Controller *created, bool permanent,
                QObject *owner);
    bool removeType(std::type_index type);
    void bindOwner(std::type_index type, QObject *owner);
    void noteClaim(std::type_index type);

    std::map<std::type_index, Entry> m_entries;
    std::vector<PageScope *> m_scopes;
    QSet<const QObject *> m_watchedOwners;
    qint64 m_nextSerial = 0;
};
