#pragma once

#include "core/ports.h"

// The system's browser, mail client and default applications (QDesktopServices).
class DesktopLauncher : public ExternalLauncher
{
public:
    bool openUrl(const QUrl &url) override;
    bool openMail(const QString &address, const QString &subject, const QString &body) override;
    bool openFile(const QString &path) override;

    // The mailto: address of a mail with `subject` and `body`.
    static QUrl mailUrl(const QString &address, const QString &subject, const QString &body);
};
