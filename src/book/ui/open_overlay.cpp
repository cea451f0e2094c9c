/*
 * Sizes a book dialog over its parent's whole area, or to 480 by 420 without one, lays it out,
 * then opens and raises it.
 */
#include "book/ui/open_overlay.h"

#include "widgets/overlay_dialog.h"

#include <QLayout>

void openOverlay(OverlayDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget *host = dialog->parentWidget())
        dialog->setGeometry(host->rect());
    else
        dialog->resize(480, 420);
    dialog->layout()->activate();
    dialog->open();
    dialog->raise();
}
