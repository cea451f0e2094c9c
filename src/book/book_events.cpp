/*
 * Hands out the one BookEvents, built on its first use.
 */
#include "book/book_events.h"

BookEvents &BookEvents::instance()
{
    static BookEvents events;
    return events;
}
