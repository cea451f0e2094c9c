#pragma once

#include <QLabel>

// One line of plain text cut with an ellipsis at the label's width (never mid-glyph), in the font
// its style sheet gives it. The whole text stays in text() and in the tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // The text as painted at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
