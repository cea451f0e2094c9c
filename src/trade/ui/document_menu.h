#pragma once

#include "trade/trade_writer.h"

#include <QRect>
#include <QString>

class CardMenu;
class QWidget;
class TradeDocumentActions;

// The long-press menu of a sale or purchase tile: return against it, edit it, delete it, not shown
// yet. `returnLabel` is "Return" except in the purchases list ("Return to Supplier").
CardMenu *documentMenu(QWidget *parent, TradeDocumentActions &actions, DocumentKind kind, qint64 id,
                       const QString &returnLabel = QStringLiteral("Return"));
// The same menu opened at `globalPos`, the pointer's place.
CardMenu *showDocumentMenu(QWidget *parent, TradeDocumentActions &actions, DocumentKind kind, qint64 id,
                           const QPoint &globalPos, const QString &returnLabel = QStringLiteral("Return"));
