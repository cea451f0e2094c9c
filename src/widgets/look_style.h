#pragma once

#include <QColor>
#include <QProxyStyle>

// The style under the theme's sheet: the platform's Fusion, less its faint focus rectangle (the
// focus ring marks the focus), which draws the colours of the looks that take a tone of the colour
// table. The sheet lays those looks out (padding, radius, font, border widths) and names no tone;
// this style paints their fills, borders and texts from the widget's `look`, `tone` and state at
// paint time, so a tone costs no rule, a theme switch re-reads nothing per tone and a new tone
// repaints instead of re-matching the sheet.
//
// A push button, a combo box and a tick box (laid out too: the sheet names none), a scroll bar, a
// progress bar, a tool button, a spin box, a picker's calendar's header, a line's or a note's fill
// and frames and a frame's (or a label's) fill and border it paints in its own draw functions: a
// surface of a look is a frame. It paints nothing from a widget's events: the widgets it dresses
// it watches only to put a text's ink back after the sheet's polish and to repaint a note's text as
// it takes the keyboard.
class LookStyle : public QProxyStyle
{
public:
    LookStyle();

    // Sets the style on the application once; calling it again does nothing.
    static void install();
    // Has the style look at `widget` again after its look properties changed: watched when the
    // style dresses it, its text coloured by its `ink`, and repainted.
    static void restyle(QWidget *widget);
    // Has every widget take the theme applied last: its palette, its ink and its own sheet, and
    // repaint. The shared sheet is the same in both themes, so nothing is matched again.
    static void themeChanged();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class BusyBars;

    void dress(QWidget *widget);

    BusyBars *m_busyBars;
};
