#pragma once

class QAbstractItemView;

// Tells a screen reader that the current row of `view`, which has the keyboard, is the one in focus:
// the row by its place among the view's accessible children. Nothing when no reader listens, the
// view has not the keyboard or it has no current row.
void tellCurrentRow(QAbstractItemView *view);
