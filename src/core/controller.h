#pragma once

#include <QObject>

// Base of every long-lived controller kept in the ControllerRegistry. The registry calls onInit()
// right after registering an instance and onClose() right before it deletes one.
class Controller : public QObject
{
    Q_OBJECT

public:
    explicit Controller(QObject *parent = nullptr) : QObject(parent) {}

    virtual void onInit() {}
    virtual void onClose() {}
};
