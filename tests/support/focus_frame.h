#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

// Whether `widget` looks different once it has the keyboard focus, after a Tab in its window: the
// style's focus frame, or whatever the widget draws for the focus itself.
inline bool looksFocused(QWidget *widget)
{
    QWidget *window = widget->window();
    window->show();
    QApplication::setActiveWindow(window);
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->clearFocus();
    const QImage before = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    const QImage after = widget->grab().toImage();
    widget->clearFocus();
    return before != after;
}
