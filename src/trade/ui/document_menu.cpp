/*
 * Builds the tile menu for a sale or purchase: return against it, edit it, delete it. Each item
 * forwards the kind and id to TradeDocumentActions. showDocumentMenu builds the same menu and pops
 * it up at a screen position.
 */
#include "trade/ui/document_menu.h"

#include "core/app_colors.h"
#include "trade/trade_display.h"
#include "trade/trade_document_actions.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"

CardMenu *documentMenu(QWidget *parent, TradeDocumentActions &actions, DocumentKind kind, qint64 id,
                       const QString &returnLabel)
{
    auto *menu = new CardMenu(parent);
    menu->setObjectName(QStringLiteral("documentMenu"));
    // The return icon is fixed at orange for a sale and blue for a purchase, ignoring the colour
    // the menu passes in, unlike the delete icon.
    const QColor returnColor = kind == DocumentKind::Sale ? AppColors::orange : AppColors::blue;
    menu->addItem(
        returnLabel,
        [returnColor](const QColor &) { return BookTheme::icon(BookTheme::Icon::Return, returnColor, 18); },
        [&actions, kind, id] { actions.openReturn(kind, id); });
    menu->addItem(
        QStringLiteral("Edit"),
        [](const QColor &) { return BookTheme::icon(BookTheme::Icon::Edit, AppColors::blue, 18); },
        [&actions, kind, id] { actions.openEdit(kind, id); });
    menu->addItem(
        QStringLiteral("Delete"),
        [](const QColor &color) { return BookTheme::icon(BookTheme::Icon::Delete, color, 18); },
        [&actions, kind, id] { actions.confirmDelete(kind, id); }, true);
    return menu;
}

CardMenu *showDocumentMenu(QWidget *parent, TradeDocumentActions &actions, DocumentKind kind, qint64 id,
                           const QPoint &globalPos, const QString &returnLabel)
{
    CardMenu *menu = documentMenu(parent, actions, kind, id, returnLabel);
    menu->popupAt(globalPos);
    return menu;
}
