#pragma once

// The brand colours live beside the controllers so that the headless core can use them too.
#include "shell/app_colors.h"
