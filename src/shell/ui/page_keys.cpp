/*
 * Binds Escape on a page to the navigator's back step through a shortcut that the page owns.
 */
#include "shell/ui/page_keys.h"

#include "core/ports.h"

#include <QShortcut>
#include <QWidget>

void closeOnEscape(QWidget *page)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(escape, &QShortcut::activated, page, [] { Ports::navigator().back(); });
}
