#pragma once

#include "core/ports.h"

#include <functional>
#include <optional>

// The shared confirmation dialog.
class DialogHelper
{
public:
    DialogHelper() = delete;

    // true: confirm pressed; false: cancel pressed; nullopt: dismissed. `onConfirm` runs after the
    // dialog has closed, and only on confirm.
    static std::optional<bool> showConfirmDialog(const QString &title, const QString &message,
                                                 const QString &confirmText, const QString &cancelText,
                                                 const QColor &confirmColor, const QString &icon,
                                                 const QColor &iconColor,
                                                 const std::function<void()> &onConfirm = {})
    {
        return showConfirmDialog({title, message, confirmText, cancelText, confirmColor, icon, iconColor},
                                 onConfirm);
    }
    static std::optional<bool> showConfirmDialog(const ConfirmRequest &request,
                                                 const std::function<void()> &onConfirm = {})
    {
        const auto answer = Ports::dialogs().confirm(request);
        if (answer == true && onConfirm)
            onConfirm();
        return answer;
    }
};
