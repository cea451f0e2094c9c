#pragma once

class QWidget;

// Escape closes `page` through the navigator, as its back arrow does (an open dialog closes
// first). For pages without a text field that uses Escape itself.
void closeOnEscape(QWidget *page);
