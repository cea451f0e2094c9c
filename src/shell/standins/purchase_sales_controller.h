#pragma once

// Stand-in until the buying-and-selling work lands; that issue replaces this file.

#include "core/controller.h"

class PurchaseSalesController : public Controller
{
    Q_OBJECT

public:
    // Nothing to reload until the books of buying and selling exist.
    void loadAllData() {}
};
