#pragma once

// Stand-in until the account work lands; that work replaces this file.

#include "core/controller.h"

class ProfileController : public Controller
{
    Q_OBJECT
};
