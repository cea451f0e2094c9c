#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QObject>
#include <functional>

// Keeps the user's input (mouse, keys, wheel, touch) from the whole application for as long as it
// lives. For work that holds a transaction across turns of the event loop (emptying the trash,
// restoring all of it, deleting the whole book): a write begun meanwhile on another page would
// become part of that transaction, and go with it if it failed. The one who starts such work on
// behalf of the user holds it, not the work itself.
class InputHold : public QObject
{
public:
    explicit InputHold(QObject *parent = nullptr) : QObject(parent)
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

// Runs `work` with the input held until it is over, however it ends.
inline QCoro::Task<> withInputHeld(std::function<QCoro::Task<>()> work)
{
    const InputHold hold;
    // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
    QCoro::Task<> running = work();
    co_await running;
}
