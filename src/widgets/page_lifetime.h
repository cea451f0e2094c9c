#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>

// Helpers that keep a page's reloads and signals away from a page that is being destroyed.
//
// A page is deleted in steps: its own destructor first, then QWidget's, which deletes the children,
// then QObject's, which emits `destroyed` and only then drops the page's connections. A controller
// that outlives the page and changes in between would call the page's slots on a half-destroyed
// object; the two helpers below close both ways in.
namespace PageLifetime {

// Runs `reload` after `page` is gone, queued behind its destruction, so that what the reload
// changes no longer reaches `page`. Skipped when `context` (the screen below) is gone by then.
void whenClosed(QObject *page, QObject *context, std::function<void()> reload);

// Drops every connection from `senders` to `receiver`. Screens call it first thing in their
// destructor for the controllers that outlive them (null senders are skipped).
void disconnectFrom(QObject *receiver, std::initializer_list<const QObject *> senders);

} // namespace PageLifetime
