#pragma once

// Stand-in until the settings controller work lands; that issue replaces this file.

#include "core/controller.h"

class SettingsController : public Controller
{
    Q_OBJECT
};
