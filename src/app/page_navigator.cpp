/*
 * Keeps a stack of pages, each a route name, its arguments and a widget, with the top page as the
 * current widget of a QStackedWidget. Named routes are looked up in the table from setRoutes, with
 * the not-found builder as fallback. Every opening goes through open, which builds the page inside
 * a registry page scope and changes the stack only after the build succeeded. back and requestBack
 * close a visible dialog before popping a page.
 */
#include "app/page_navigator.h"

#include "core/app_snack_bar.h"
#include "core/controller_registry.h"
#include "widgets/page_keys.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QStackedWidget>

PageNavigator::PageNavigator(QStackedWidget *stack, QObject *parent)
    : m_stack(stack), m_keys(new PageKeys(
                          stack, [this] { requestBack(); }, this))
{
    setParent(parent);
}

PageNavigator::~PageNavigator()
{
    // Each page's controllers are released from the registry when the navigator goes.
    for (Page &page : m_pages)
        ControllerRegistry::instance().closePage(page.widget.data());
}

void PageNavigator::setRoutes(const QList<Route> &routes, std::function<QWidget *()> notFound)
{
    m_routes = routes;
    m_notFound = std::move(notFound);
}

bool PageNavigator::hasRoute(const QString &name) const
{
    return std::any_of(m_routes.cbegin(), m_routes.cend(), [&](const Route &r) { return r.name == name; });
}

void PageNavigator::toNamed(const QString &route, const QVariantMap &arguments)
{
    for (const Route &r : std::as_const(m_routes)) {
        if (r.name == route)
            return open(route, arguments, r.builder, Mode::Push);
    }
    // An unknown name opens the not-found page under notFoundRoute, in the same mode.
    open(notFoundRoute, arguments, m_notFound, Mode::Push);
}

void PageNavigator::offNamed(const QString &route, const QVariantMap &arguments)
{
    for (const Route &r : std::as_const(m_routes)) {
        if (r.name == route)
            return open(route, arguments, r.builder, Mode::ReplaceTop);
    }
    open(notFoundRoute, arguments, m_notFound, Mode::ReplaceTop);
}

void PageNavigator::offAllNamed(const QString &route, const QVariantMap &arguments)
{
    for (const Route &r : std::as_const(m_routes)) {
        if (r.name == route)
            return open(route, arguments, r.builder, Mode::ReplaceAll);
    }
    open(notFoundRoute, arguments, m_notFound, Mode::ReplaceAll);
}

void PageNavigator::push(const QString &name, PageBuilder builder, const QVariantMap &arguments)
{
    // A builder that returns an object that is not a widget yields null, and open reports that as
    // a page that could not be built.
    open(
        name, arguments, [builder] { return qobject_cast<QWidget *>(builder ? builder() : nullptr); },
        Mode::Push);
}

void PageNavigator::open(const QString &name, const QVariantMap &arguments,
                         const std::function<QWidget *()> &builder, Mode mode)
{
    QWidget *widget = nullptr;
    // Set while building, so currentRoute and arguments already report the new page to code the
    // builder runs.
    m_building = Page{name, arguments, {}};
    ControllerRegistry::PageScope scope;
    try {
        widget = builder ? builder() : nullptr;
        if (!widget)
            throw std::runtime_error("The page of " + name.toStdString() + " could not be built");
    } catch (const std::exception &e) {
        // The pages stay as they were (the scope removes what the builder registered); the user
        // learns why nothing opened.
        m_building.reset();
        delete widget;
        qWarning().noquote() << "⚠️ Opening" << name << "failed:" << e.what();
        AppSnackBar::error(QString::fromUtf8(e.what()));
        return;
    }
    m_building.reset();
    // Bound only after a successful build; the controllers registered during the build then belong
    // to this widget.
    scope.bindTo(widget);
    m_keys->pageLeaving();

    if (mode == Mode::ReplaceAll) {
        for (Page &page : m_pages)
            discard(page);
        m_pages.clear();
    } else if (mode == Mode::ReplaceTop && !m_pages.isEmpty()) {
        discard(m_pages.last());
        m_pages.removeLast();
    }
    m_pages.append({name, arguments, widget});
    m_stack->addWidget(widget);
    m_stack->setCurrentWidget(widget);
    m_keys->pageShown();
    emit routeChanged(name);
}

void PageNavigator::discard(Page &page)
{
    if (!page.widget)
        return;
    // Out of the registry now, so that a page of the same kind opened before the deferred delete
    // makes controllers of its own; alive until then, as the hidden page may still be laid out or
    // painted (a picture arriving, a layout request) and reads them.
    ControllerRegistry::instance().closePage(page.widget.data());
    m_stack->removeWidget(page.widget);
    page.widget->hide();
    page.widget->deleteLater();
}

bool PageNavigator::closeDialog()
{
    QWidget *area = m_stack->parentWidget();
    if (!area)
        return false;
    // Only direct children of the stack's parent are searched, and only the first visible one is
    // rejected.
    const auto dialogs = area->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
    for (QDialog *dialog : dialogs) {
        if (dialog->isVisible()) {
            dialog->reject();
            return true;
        }
    }
    return false;
}

void PageNavigator::back()
{
    if (closeDialog())
        return;
    // The first page is never popped, so back on a single page does nothing.
    if (m_pages.size() <= 1)
        return;
    m_keys->pageLeaving();
    discard(m_pages.last());
    m_pages.removeLast();
    m_stack->setCurrentWidget(m_pages.last().widget);
    m_keys->pageShown();
    emit routeChanged(m_pages.last().name);
}

void PageNavigator::requestBack()
{
    if (closeDialog())
        return;
    // The order matters: a dialog closes first, then the page keys may refuse, then the page
    // itself may take the request, and only after all that is the top page popped.
    if (!PageKeys::mayLeave(currentPage()))
        return;
    if (auto *handler = dynamic_cast<BackRequestHandler *>(currentPage());
        handler && handler->handleBackRequest())
        return;
    back();
}

QString PageNavigator::currentRoute() const
{
    if (m_building)
        return m_building->name;
    return m_pages.isEmpty() ? QString() : m_pages.last().name;
}

QVariantMap PageNavigator::arguments() const
{
    if (m_building)
        return m_building->arguments;
    return m_pages.isEmpty() ? QVariantMap() : m_pages.last().arguments;
}

bool PageNavigator::hasPage() const
{
    // A page entry whose widget has already been deleted does not count.
    return !m_pages.isEmpty() && m_pages.last().widget;
}

QStringList PageNavigator::stack() const
{
    QStringList names;
    for (const Page &page : m_pages)
        names << page.name;
    return names;
}

QWidget *PageNavigator::currentPage() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last().widget.data();
}
