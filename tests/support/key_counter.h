#pragma once

#include <QEvent>
#include <QObject>

// Counts the key presses that reach it: a stand-in for a page that must not hear keys while input is
// held.
class KeyCounter : public QObject
{
public:
    int keys = 0;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        return QObject::event(event);
    }
};
