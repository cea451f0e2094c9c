#pragma once

// Stand-in until the buying-and-selling work lands; that issue replaces this file.

#include "core/controller.h"

class PurchaseSalesController : public Controller
{
    Q_OBJECT
};
