#include "widgets/overlay_dialog.h"

#include "core/app_colors.h"
#include "widgets/card_shadow.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *OverlayDialog::hostFor(QWidget *parent)
{
    QWidget *window = parent ? parent->window() : QApplication::activeWindow();
    if (!window) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *candidate : windows) {
            if (candidate->isVisible() && candidate->findChild<QWidget *>(QStringLiteral("OverlayHost"))) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return nullptr;
    if (auto *host = window->findChild<QWidget *>(QStringLiteral("OverlayHost")))
        return host;
    return window;
}

OverlayDialog::OverlayDialog(QWidget *parent)
    : QDialog(hostFor(parent)), m_card(new QFrame(this)), m_contentLayout(new QVBoxLayout(m_card))
{
    if (parentWidget()) {
        // A child of the page area rather than a window, so that it stays inside the frame.
        setWindowFlags(Qt::Widget);
        parentWidget()->installEventFilter(this);
    } else {
        setWindowFlags(Qt::Dialog);
    }
    setModal(true);
    m_card->setProperty("role", QStringLiteral("dialogCard"));
    m_card->setObjectName(QStringLiteral("DialogCard"));
    m_card->setGraphicsEffect(new CardShadow(32, QPointF(0, 6), AppColors::dialogShadow, m_card));
    m_contentLayout->setContentsMargins(24, 24, 24, 24);
    m_contentLayout->setSpacing(12);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch();
    outer->addWidget(m_card, 0, Qt::AlignHCenter);
    outer->addStretch();
    setCardWidth(400);
}

void OverlayDialog::setCardWidth(int width)
{
    m_card->setFixedWidth(width);
}

int OverlayDialog::cardWidth() const
{
    return m_card->minimumWidth();
}

int OverlayDialog::exec()
{
    m_dismissed = false;
    coverHost();
    raise();
    return QDialog::exec();
}

bool OverlayDialog::acceptedFor(QWidget *asker)
{
    const QPointer<QWidget> alive(asker);
    return exec() == QDialog::Accepted && (!asker || alive);
}

void OverlayDialog::coverHost()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
    else
        resize(480, 420);
}

void OverlayDialog::showEvent(QShowEvent *event)
{
    fitCard();
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (button->isDefault())
            m_defaultAnswer = button;
    }
    QDialog::showEvent(event);
}

void OverlayDialog::fitCard()
{
    // A card centred by alignment gets its size hint's height, which a wrapped text line
    // underestimates at the card's fixed width: the last lines of a long message would be cut.
    QLayout *layout = m_card->layout();
    if (layout && layout->hasHeightForWidth())
        m_card->setMinimumHeight(layout->totalHeightForWidth(m_card->minimumWidth()));
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        coverHost();
    return QDialog::eventFilter(watched, event);
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (parentWidget())
        painter.fillRect(rect(), AppColors::scrim);
    else
        painter.fillRect(rect(), palette().window());
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->position().toPoint())) {
        m_dismissed = true;
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void OverlayDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        m_dismissed = true;
    // A focused button answers Enter itself. Elsewhere (a tick) Enter gives the default answer
    // even after the keyboard has been on another button: a dialog that is no window of its own
    // loses its default mark then, and Qt has nothing to give Enter to.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && m_defaultAnswer &&
        m_defaultAnswer->isVisible() && m_defaultAnswer->isEnabled()) {
        m_defaultAnswer->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
