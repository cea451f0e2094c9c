/*
 * Shows text as its first line only: the first line break cuts it, an ellipsis marks the dropped
 * lines, and the font metrics shorten it further to the width.
 */
#include "widgets/one_line.h"

namespace {

qsizetype firstLineEnd(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Unicode's line and paragraph separators end a line too, as well as LF and CR.
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029)
            return i;
    }
    return -1;
}

template <typename Metrics, typename Width>
QString shownLine(const Metrics &metrics, const QString &text, Width width)
{
    const qsizetype end = firstLineEnd(text);
    // The ellipsis is added before eliding, so a short first line still shows that more lines
    // follow.
    const QString line = end < 0 ? text : text.left(end) + QChar(0x2026);
    return metrics.elidedText(line, Qt::ElideRight, width);
}

} // namespace

QString oneLine(const QFontMetrics &metrics, const QString &text, int width)
{
    return shownLine(metrics, text, width);
}

QString oneLine(const QFontMetricsF &metrics, const QString &text, qreal width)
{
    return shownLine(metrics, text, width);
}
