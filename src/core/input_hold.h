#pragma once

#include <QObject>

// Keeps the user's input (mouse, keys, wheel, touch) from the whole application for as long as it
// lives. For work that holds a transaction across turns of the event loop (emptying the trash,
// restoring all of it, deleting the whole book): a write begun meanwhile on another page would
// become part of that transaction, and go with it if it failed.
class InputHold : public QObject
{
public:
    explicit InputHold(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
