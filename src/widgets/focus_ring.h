#pragma once

#include "widgets/tone_table.h"

#include <QPointer>
#include <QWidget>

// The mark of the keyboard's place: a ring drawn just outside the control that has the focus, in
// its page's tone where the page sets one, else in the control's own `tone` (or the nearest
// enclosing one's), else in the brand.
//
// The ring is one small widget laid over the focused control as its sibling, so it scrolls and
// clips with it and is drawn outside it: a clear mark on a filled button as on a bare icon. As on
// the desktop's own toolkits it shows once the keyboard is used, and a mouse press hides it. Text
// fields, which show their focus by their own frame, take no ring.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    // A ring around `target`, shown at once.
    explicit FocusRing(QWidget *target);

    // Follows the application's focus from now on; calling it again does nothing.
    static void install();
    // The ring on screen, or none: for tests.
    static FocusRing *current();

    QWidget *target() const { return m_target; }
    QColor color() const { return m_color; }
    // The tone of every ring on `page`, whatever the tones of its controls (a sale form is blue),
    // and of its fields' marks that have no tone of their own (StyleLook::fieldTone).
    static void setPageTone(QWidget *page, const QColor &tone);
    static constexpr const char *kPageTone = StyleLook::kPageTone;
    // Whether `widget` shows its focus by itself, so it takes no ring.
    static bool marksItself(const QWidget *widget);
    static constexpr int kGap = 4;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_target;
    QColor m_color;
};
