#pragma once

#include <QObject>
#include <functional>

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

// How a page is handed a controller that it holds itself: the page calls it once, with itself, as
// it is built, so that the controller goes with the page.
template <class T> using MadeFor = std::function<T *(QObject *holder)>;
