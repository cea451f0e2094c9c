// The dialog card's shadow keeps its blur between paints; what it draws must stay what Qt's own
// drop shadow draws, also after the card's content or size changed.

#include "support/held_thread_pool.h"
#include "widgets/card_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A rounded card on a pale backdrop, with an inner mark whose colour can change.
class ShadowedCard : public QWidget
{
public:
    QColor mark = Qt::red;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.setBrush(mark);
        p.drawEllipse(QRectF(20, 20, 40, 40));
    }
};

struct Scene
{
    explicit Scene(QGraphicsEffect *effect)
    {
        backdrop.resize(320, 260);
        backdrop.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0xe8, 0xec, 0xf0));
        backdrop.setPalette(palette);
        card = new ShadowedCard;
        card->setParent(&backdrop);
        card->setGeometry(60, 50, 180, 140);
        card->setGraphicsEffect(effect);
    }
    QImage picture() { return backdrop.grab().toImage(); }

    QWidget backdrop;
    ShadowedCard *card;
};

TEST(CardShadowTest, DrawsAsQtsDropShadowAcrossChangesOfContentAndSize)
{
    const QColor colour(0, 0, 0, 60);
    auto *qts = new QGraphicsDropShadowEffect;
    qts->setBlurRadius(32);
    qts->setOffset(0, 6);
    qts->setColor(colour);
    Scene expected(qts);
    Scene kept(new CardShadow(32, QPointF(0, 6), colour));

    EXPECT_EQ(kept.picture(), expected.picture());
    // Painted again unchanged, then with other content inside the same outline.
    EXPECT_EQ(kept.picture(), expected.picture());
    kept.card->mark = expected.card->mark = Qt::blue;
    EXPECT_EQ(kept.picture(), expected.picture());
    // Another outline: the shadow follows it.
    kept.card->setGeometry(40, 30, 220, 180);
    expected.card->setGeometry(40, 30, 220, 180);
    EXPECT_EQ(kept.picture(), expected.picture());
}

TEST(CardShadowTest, ALargeCardsShadowIsDrawnAgainWhileQtsSharedThreadPoolIsBusy)
{
    // The first paint blurs the outline as Qt's drop shadow does, which may use the pool; a paint
    // of the same outline reads it again only to compare, and must not wait for the pool.
    Scene large(new CardShadow(32, QPointF(0, 6), QColor(0, 0, 0, 60)));
    large.backdrop.resize(900, 700);
    large.card->setGeometry(40, 30, 820, 620);
    const QImage first = large.picture();

    QImage again;
    EXPECT_TRUE(drawnWithThePoolHeld([&] { again = large.picture(); }))
        << "the shadow waited for Qt's shared thread pool";
    EXPECT_EQ(again, first);
}

} // namespace
