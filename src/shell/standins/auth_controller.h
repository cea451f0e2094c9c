#pragma once

// Stand-in until the account and sign-in work lands; the account issue replaces this file.

#include "backup/unified_import_export_controller.h"
#include "core/controller.h"
#include "core/controller_registry.h"
#include "core/ports.h"
#include "shell/settings_controller.h"

class AuthController : public Controller
{
    Q_OBJECT

public:
    // Takes the registered import/export and settings controllers when made.
    AuthController()
        : m_importExport(ControllerRegistry::instance().find<UnifiedImportExportController>()),
          m_settings(ControllerRegistry::instance().find<SettingsController>())
    {
    }

    void onInit() override
    {
        const auto token = Ports::secureStore().read(QStringLiteral("auth_token"));
        m_isLoggedIn = token && !token->isEmpty();
    }

    bool isLoggedIn() const { return m_isLoggedIn; }

private:
    UnifiedImportExportController *m_importExport;
    SettingsController *m_settings;
    bool m_isLoggedIn = false;
};
