/*
 * While an InputHold lives, its filter on the application object blocks user input; destroying it
 * ends the hold.
 */
#include "core/input_hold.h"

#include <QCoreApplication>
#include <QEvent>

InputHold::InputHold(QObject *parent) : QObject(parent)
{
    // With no application yet, no filter is installed and nothing is held.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool InputHold::eventFilter(QObject *, QEvent *event)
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
        // Swallowed; every other event, paints included, still passes.
        return true;
    default:
        return false;
    }
}
