#pragma once

#include "core/ports.h"

class QWidget;

// Dialogs drawn over the page area of the main window.
//
// Custom dialogs are those the screen modules registered by kind with DialogKinds::add; a
// controller opens one with Ports::dialogs().show(kind, arguments).
class WidgetDialogs : public Dialogs
{
public:
    explicit WidgetDialogs(QWidget *host);

    std::optional<bool> confirm(const ConfirmRequest &request) override;
    QVariant show(const QString &kind, const QVariantMap &arguments) override;

private:
    QWidget *m_host;
};
