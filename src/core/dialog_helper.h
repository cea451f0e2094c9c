#pragma once

#include "core/ports.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

// The shared confirmation dialog.
class DialogHelper
{
public:
    DialogHelper() = delete;

    // true: confirm pressed; false: cancel pressed; nullopt: dismissed, or `asker` went away while the
    // dialog was open. The dialog waits in an event loop of its own, where the page that asked may
    // close (a key or a click that came before the dialog showed) and take `asker` with it: nothing
    // of it may run after that. `onConfirm` runs after the dialog has closed, only on confirm and
    // only while `asker` lives.
    static std::optional<bool> showConfirmDialog(const QObject *asker, const QString &title,
                                                 const QString &message, const QString &confirmText,
                                                 const QString &cancelText, const QColor &confirmColor,
                                                 const QString &icon, const QColor &iconColor,
                                                 const std::function<void()> &onConfirm = {})
    {
        return showConfirmDialog(
            asker, {title, message, confirmText, cancelText, confirmColor, icon, iconColor}, onConfirm);
    }
    static std::optional<bool> showConfirmDialog(const QObject *asker, const ConfirmRequest &request,
                                                 const std::function<void()> &onConfirm = {})
    {
        const QPointer<const QObject> alive(asker);
        const auto answer = Ports::dialogs().confirm(request);
        if (!alive)
            return std::nullopt;
        if (answer == true && onConfirm)
            onConfirm();
        return answer;
    }
};
