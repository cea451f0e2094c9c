#pragma once

#include "core/ports.h"

#include <QHash>

class QWidget;

// Dialogs drawn over the page area of the main window.
//
// Custom dialogs are registered by kind: registerDialog("stockIssue", builder) once, then a
// controller calls Ports::dialogs().show("stockIssue", arguments); the builder opens the dialog
// modally over `parent` and answers its result.
class WidgetDialogs : public Dialogs
{
public:
    using Builder = std::function<QVariant(QWidget *parent, const QVariantMap &arguments)>;

    explicit WidgetDialogs(QWidget *host);

    std::optional<bool> confirm(const ConfirmRequest &request) override;
    QVariant show(const QString &kind, const QVariantMap &arguments) override;

    static void registerDialog(const QString &kind, Builder builder);

private:
    static QHash<QString, Builder> &builders();
    QWidget *m_host;
};
