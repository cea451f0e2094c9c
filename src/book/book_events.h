#pragma once

#include <QObject>

// What the income and expense book tells the rest of the application without knowing who listens:
// the start-up bindings connect these to the services that react (the online backup).
class BookEvents : public QObject
{
    Q_OBJECT

public:
    static BookEvents &instance();

signals:
    // An entry was added or moved to the trash, and the write is committed.
    void entryCommitted();

private:
    BookEvents() = default;
};
