/*
 * Shows confirmations and registered custom dialogs parented to the host widget. confirm runs a
 * ConfirmDialog on the stack and returns its answer; show looks the kind up in DialogKinds.
 */
#include "app/widget_dialogs.h"

#include "widgets/confirm_dialog.h"
#include "widgets/dialog_kinds.h"

#include <QDebug>

WidgetDialogs::WidgetDialogs(QWidget *host) : m_host(host) {}

std::optional<bool> WidgetDialogs::confirm(const ConfirmRequest &request)
{
    ConfirmDialog dialog(request, m_host);
    return dialog.ask();
}

QVariant WidgetDialogs::show(const QString &kind, const QVariantMap &arguments)
{
    const DialogKinds::Builder builder = DialogKinds::find(kind);
    // An unknown kind logs a warning and returns an invalid QVariant.
    if (!builder) {
        qWarning().noquote() << "⚠️ No dialog registered as" << kind;
        return {};
    }
    return builder(m_host, arguments);
}
