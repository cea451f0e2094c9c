#pragma once

#include "core/ports.h"

#include <QFrame>

class QLabel;

// One floating notice: a rounded bar with a thin border on a faint gradient of its kind's colour,
// a round badge with the kind's icon and the message (plain text, at most three lines, the third
// cut with an ellipsis). Placed over the bottom of its parent.
class SnackBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int maxLines = 3;
    static constexpr int badgeSize = 30;

    // The colours of a notice of `kind`: the theme's style sheet takes the badge's and the text's.
    struct Colors
    {
        QColor icon, badge, text, border, gradient, background;
    };
    static Colors colorsFor(NoticeKind kind, bool dark);

    SnackBar(NoticeKind kind, const QString &message, bool dark, QWidget *parent);

    NoticeKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The text as shown (after the three-line cut).
    QString shownText() const;
    QLabel *messageLabel() const { return m_label; }

    // Puts the bar at the bottom centre of its parent.
    void place();

    // `text` laid out at `width` with `font`, cut after `lines` lines, the last of them ending in
    // an ellipsis when something was cut.
    static QString cutToLines(const QString &text, const QFont &font, int width, int lines);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int textWidth() const;
    void relayoutText();

    NoticeKind m_kind;
    QString m_message;
    Colors m_colors;
    QLabel *m_badge;
    QLabel *m_label;
};
