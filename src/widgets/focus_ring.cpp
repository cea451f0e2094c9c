#include "widgets/focus_ring.h"

#include "core/app_colors.h"
#include "widgets/list_keys.h"
#include "widgets/look_style.h"
#include "widgets/tone_table.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The page's tone when the page has one; else the control's own tone or the closest around it.
QColor toneAround(const QWidget *widget)
{
    QColor own;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QColor page = w->property(FocusRing::kPageTone).value<QColor>();
        if (page.isValid())
            return page;
        if (!own.isValid())
            own = StyleLook::toneColor(w->property("tone").toString());
    }
    return own.isValid() ? own : AppColors::appBrandColor;
}

// Watches the whole application: which control has the focus, and whether the keyboard or the
// mouse was used last.
class FocusWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!m_keyboard) {
                m_keyboard = true;
                show(QApplication::focusWidget());
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_keyboard) {
                m_keyboard = false;
                hide();
            }
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched) == QApplication::focusWidget()) {
                const auto reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                    reason == Qt::ShortcutFocusReason)
                    m_keyboard = true;
                if (m_keyboard)
                    show(static_cast<QWidget *>(watched));
                else
                    hide();
            }
            break;
        default:
            break;
        }
        return false;
    }

    FocusRing *ring() const { return m_ring; }
    void setRing(FocusRing *ring) { m_ring = ring; }

private:
    void show(QWidget *target);
    void hide() { delete m_ring.data(); }

    bool m_keyboard = false;
    QPointer<FocusRing> m_ring;
};

FocusWatch *g_watch = nullptr;

} // namespace

void FocusWatch::show(QWidget *target)
{
    // A page or a dialog that holds the keyboard itself (a progress card, a page without fields) is
    // no control to mark: a ring would go round the whole window. A list is, also while it has no
    // rows to reach by Tab yet: its ring shows round the current row once one comes.
    if (!target || FocusRing::marksItself(target) ||
        !(target->focusPolicy() & Qt::TabFocus || ListKeys::of(target)) ||
        target->window()->windowType() == Qt::Popup) {
        hide();
        return;
    }
    if (m_ring && m_ring->target() == target)
        return;
    // A ring lives beside its control and goes with the page it was on: the next control gets a
    // new one rather than one moved between pages.
    hide();
    m_ring = new FocusRing(target);
}

void FocusRing::install()
{
    if (g_watch)
        return;
    g_watch = new FocusWatch;
    g_watch->setParent(qApp);
    qApp->installEventFilter(g_watch);
}

FocusRing *FocusRing::current()
{
    return g_watch && g_watch->ring() && g_watch->ring()->isVisible() ? g_watch->ring() : nullptr;
}

void FocusRing::setPageTone(QWidget *page, const QColor &tone)
{
    if (page->property(kPageTone).value<QColor>() == tone)
        return;
    page->setProperty(kPageTone, tone);
    // The fields on it mark their selected text in it too, from their palette: a page that takes
    // another tone while shown (an income form turned to an expense) has them dressed again.
    if (!page->testAttribute(Qt::WA_WState_Polished))
        return;
    for (QWidget *field : page->findChildren<QWidget *>())
        if (marksItself(field))
            LookStyle::restyle(field);
}

bool FocusRing::marksItself(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           (qobject_cast<const QComboBox *>(widget) && static_cast<const QComboBox *>(widget)->isEditable());
}

// The ring's parent: the closest widget around `target` with room for the ring, so the ring is not
// cut off by a tight container. It stays inside a scrolled page, so it scrolls with its control.
static QWidget *roomFor(QWidget *target)
{
    // A list's ring goes round its current row, inside the list: it scrolls and clips with the rows.
    if (const ListKeys *keys = ListKeys::of(target))
        return keys->view()->viewport();
    if (target->isWindow())
        return target;
    QWidget *parent = target->parentWidget();
    QRect ring =
        target->geometry().adjusted(-FocusRing::kGap, -FocusRing::kGap, FocusRing::kGap, FocusRing::kGap);
    while (!parent->isWindow() && !parent->rect().contains(ring)) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent)
            break;
        ring.translate(parent->pos());
        parent = parent->parentWidget();
    }
    return parent;
}

FocusRing::FocusRing(QWidget *target)
    : QWidget(roomFor(target)), m_target(target), m_color(toneAround(target))
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The control and the widgets between it and the ring: any of them moving moves the control.
    if (const ListKeys *keys = ListKeys::of(target)) {
        target->installEventFilter(this);
        connect(keys, &ListKeys::currentCardMoved, this, &FocusRing::place);
    } else {
        for (QWidget *w = target; w && w != parentWidget(); w = w->parentWidget())
            w->installEventFilter(this);
    }
    place();
    show();
}

void FocusRing::place()
{
    if (!m_target)
        return;
    if (const ListKeys *keys = ListKeys::of(m_target)) {
        const QRect card = keys->currentCard();
        // A list of cards in two tones (income and expense) names the current card's tone as its own.
        m_color = toneAround(m_target);
        update();
        setGeometry(card.adjusted(-kGap, -kGap, kGap, kGap));
        setVisible(!card.isEmpty() && m_target->isVisible() && m_target->hasFocus());
        raise();
        return;
    }
    if (m_target == parentWidget()) {
        setGeometry(m_target->rect());
    } else {
        const QRect around(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
        // Where no widget around has room (a control at the window's edge), the ring keeps inside
        // the window on that side rather than losing it.
        const QRect ring = around.adjusted(-kGap, -kGap, kGap, kGap);
        setGeometry(parentWidget()->isWindow() ? ring.intersected(parentWidget()->rect()) : ring);
    }
    setVisible(m_target->isVisible());
    raise();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ZOrderChange:
            place();
            break;
        case QEvent::Hide:
        case QEvent::ParentChange:
            hide();
            break;
        case QEvent::DynamicPropertyChange: {
            // A control that takes another tone (a tab bar moved to the orange tab) takes its ring along.
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
            if (name == "tone" || name == kPageTone) {
                m_color = toneAround(m_target);
                update();
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = 2;
    const QRectF ring = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    const qreal radius = std::min<qreal>(ring.height() / 2, 12);
    painter.setPen(QPen(m_color, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, radius, radius);
}
