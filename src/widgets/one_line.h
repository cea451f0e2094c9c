#pragma once

#include <QFontMetrics>
#include <QString>

// Text a user typed, shown on one line of a list row or label: only its first line, with an
// ellipsis when more lines follow or when it is wider than `width`. (Painting the text as it is
// would break it at its line ends and spill it out of the row.)
QString oneLine(const QFontMetrics &metrics, const QString &text, int width);
QString oneLine(const QFontMetricsF &metrics, const QString &text, qreal width);
