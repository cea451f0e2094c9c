#pragma once

#include "db/book_changes.h"

#include <QObject>

// The one place that knows every book's controller. Controllers follow single changes themselves
// (they subscribe to BookChanges::changed); after a bulk operation rewrote whole books
// (BookChanges::reset) they reload here instead, in the fixed order of that operation's table, each
// step guarded on its own and logged.
//
// A new bulk operation adds its table to book_reloader.cpp and announces its reason through
// AppDatabase::announceReset; it never calls the controllers itself.
class BookReloader : public QObject
{
    Q_OBJECT

public:
    // Follows the database's resets for as long as it lives.
    explicit BookReloader(QObject *parent = nullptr);

    // Runs the table of `reason` now. The tables of the merge (import, restore) and of the trash
    // (empty, restore all) begin now and read their long lists off the event loop; they hold the
    // reset until their last step is done (BookChanges::settled).
    static void reload(ResetReason reason);
};
