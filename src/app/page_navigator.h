#pragma once

#include "core/ports.h"

#include <QList>
#include <QPointer>

class PageKeys;
class QStackedWidget;
class QWidget;

struct Route
{
    QString name;
    // Runs each time the route is opened; controllers it registers belong to the page it makes.
    std::function<QWidget *()> builder;
};

// The navigator over the main window's page stack. A page's builder runs inside a registry page
// scope, so the non-permanent controllers registered while it is built go with the page. The top
// page's route name and argument map are already current while the builder runs. The stack's
// keyboard (PageKeys) goes with it: each page it shows takes the keyboard, and Escape that no page
// uses is the user's back action.
class PageNavigator : public Navigator
{
    Q_OBJECT

public:
    static inline const QString notFoundRoute = QStringLiteral("/page-not-found");

    explicit PageNavigator(QStackedWidget *stack, QObject *parent = nullptr);
    ~PageNavigator() override;

    void setRoutes(const QList<Route> &routes, std::function<QWidget *()> notFound);
    bool hasRoute(const QString &name) const;

    void toNamed(const QString &route, const QVariantMap &arguments = {}) override;
    void offNamed(const QString &route, const QVariantMap &arguments = {}) override;
    void offAllNamed(const QString &route, const QVariantMap &arguments = {}) override;
    void push(const QString &name, PageBuilder builder, const QVariantMap &arguments = {}) override;
    void back() override;
    // The user's back action: closes an open dialog, else asks a page that is a
    // BackRequestHandler, else goes back.
    void requestBack() override;

    QString currentRoute() const override;
    QVariantMap arguments() const override;
    bool hasPage() const override;
    QStringList stack() const override;

    QWidget *currentPage() const;

private:
    struct Page
    {
        QString name;
        QVariantMap arguments;
        QPointer<QWidget> widget;
    };
    enum class Mode
    {
        Push,
        ReplaceTop,
        ReplaceAll
    };

    void open(const QString &name, const QVariantMap &arguments, const std::function<QWidget *()> &builder,
              Mode mode);
    void discard(Page &page);
    // Closes an open overlay dialog; answers whether there was one.
    bool closeDialog();

    QStackedWidget *m_stack;
    PageKeys *m_keys;
    QList<Route> m_routes;
    std::function<QWidget *()> m_notFound;
    QList<Page> m_pages;
    std::optional<Page> m_building;
};
