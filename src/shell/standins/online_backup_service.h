#pragma once

// Stand-in until the online backup work lands; the backup issue replaces this file.

#include "core/controller.h"

class OnlineBackupService : public Controller
{
    Q_OBJECT
};
