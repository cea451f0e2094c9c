#include "app/widget_dialogs.h"

#include "shell/ui/confirm_dialog.h"

#include <QDebug>

WidgetDialogs::WidgetDialogs(QWidget *host) : m_host(host) {}

QHash<QString, WidgetDialogs::Builder> &WidgetDialogs::builders()
{
    static QHash<QString, Builder> registered;
    return registered;
}

void WidgetDialogs::registerDialog(const QString &kind, Builder builder)
{
    builders().insert(kind, std::move(builder));
}

std::optional<bool> WidgetDialogs::confirm(const ConfirmRequest &request)
{
    ConfirmDialog dialog(request, m_host);
    return dialog.ask();
}

QVariant WidgetDialogs::show(const QString &kind, const QVariantMap &arguments)
{
    const auto it = builders().constFind(kind);
    if (it == builders().cend()) {
        qWarning().noquote() << "⚠️ No dialog registered as" << kind;
        return {};
    }
    return (*it)(m_host, arguments);
}
