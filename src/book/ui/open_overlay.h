#pragma once

class OverlayDialog;

// Opens a dialog of the book over its page without blocking: it covers the page area, lays its
// card out at once, and deletes itself when it closes.
void openOverlay(OverlayDialog *dialog);
