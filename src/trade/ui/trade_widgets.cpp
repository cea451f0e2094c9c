/*
 * Shared pieces of the trade lists and forms: a gesture filter that turns presses on a list's rows
 * into tap and menu signals, a picture preview that follows an address field, and small builders
 * that mark labels, fields and buttons with dynamic properties such as look, tone and ink.
 * RowGestures filters its view's viewport, where a single-shot hold timer decides between a tap
 * and a hold. ImagePreview waits for a pause in typing, asks the shared remote image loader for
 * the address, and repaints when the loader reports that address finished.
 */
#include "trade/ui/trade_widgets.h"

#include "core/ports.h"
#include "core/remote_image_loader.h"
#include "widgets/book_theme.h"
#include "widgets/empty_state.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Parented to the view, so it is destroyed with the view; the hold timer is its own child.
RowGestures::RowGestures(QAbstractItemView *view) : QObject(view), m_view(view), m_hold(new QTimer(this))
{
    m_hold->setSingleShot(true);
    m_hold->setInterval(holdMs);
    // The pressed row may have been removed during the hold, which leaves the persistent index
    // invalid. Otherwise m_held marks the coming release as no tap.
    connect(m_hold, &QTimer::timeout, this, [this] {
        if (!m_pressed.isValid())
            return;
        m_held = true;
        emit menuRequested(m_pressed, m_pressGlobal);
    });
    // Mouse events go to the viewport, not the view, so the filter is installed there.
    view->viewport()->installEventFilter(this);
}

bool RowGestures::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport still sends events while it is destroyed, after the view around it has been
    // torn down to a bare widget: only its address may be compared then, nothing may be called on
    // the view. Only pointer events, which never come during that, read the view.
    if (watched->parent() != m_view)
        return false;
    switch (event->type()) {
    // Every press resets the hold and records its row; only a left press on a row starts the
    // timer.
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_held = false;
        m_pressed = m_view->indexAt(mouse->position().toPoint());
        m_pressGlobal = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::LeftButton && m_pressed.isValid())
            m_hold->start();
        break;
    }
    case QEvent::MouseMove:
        // Moving more than 12 pixels cancels the hold; for example, 8 right and 5 down (13) does.
        // The stopped timer also rules out a tap at release, so a drag is neither a tap nor a
        // hold.
        if (m_hold->isActive() &&
            (static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressGlobal)
                    .manhattanLength() > 12)
            m_hold->stop();
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool wasHolding = m_hold->isActive();
        m_hold->stop();
        // A tap is a left release while the timer still runs, meaning within holdMs and with no
        // cancelling move, on the row it was pressed on. m_pressed is cleared after every release.
        if (mouse->button() == Qt::LeftButton && wasHolding && !m_held &&
            m_view->indexAt(mouse->position().toPoint()) == m_pressed)
            emit tapped(m_pressed);
        m_pressed = QPersistentModelIndex();
        break;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        const QModelIndex index = m_view->indexAt(menu->pos());
        if (index.isValid())
            emit menuRequested(index, menu->globalPos());
        // The event is consumed even off the rows, so the view does no context-menu handling of
        // its own.
        return true;
    }
    default:
        break;
    }
    return false;
}

ImagePreview::ImagePreview(QLineEdit *field, const QColor &accent, QWidget *parent)
    : QWidget(parent), m_field(field), m_accent(accent), m_delay(new QTimer(this))
{
    setObjectName(QStringLiteral("imagePreview"));
    setFixedHeight(150);
    m_delay->setSingleShot(true);
    m_delay->setInterval(delayMs);
    connect(m_delay, &QTimer::timeout, this, &ImagePreview::follow);
    // Each keystroke shows or hides the preview at once but restarts the delay, so follow runs
    // only delayMs after the last keystroke.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) {
        setVisible(!text.isEmpty());
        m_delay->start();
    });
    auto &images = RemoteImageLoader::instance();
    connect(&images, &RemoteImageLoader::finished, this, [this](const QString &address) {
        // The loader reports every address it finishes; only the one being shown triggers a
        // repaint.
        if (address == m_address.trimmed())
            update();
    });
    setVisible(!field->text().isEmpty());
    // A field that already holds an address is previewed at once, without the delay.
    follow();
}

ImagePreview::~ImagePreview()
{
    PageLifetime::disconnectFrom(this, {&RemoteImageLoader::instance()});
}

void ImagePreview::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

void ImagePreview::follow()
{
    // Stopping the timer keeps a direct call from running again when a pending delay ends. A blank
    // address is not requested, but the widget still repaints to show the plain icon.
    m_delay->stop();
    m_address = m_field->text();
    if (!m_address.trimmed().isEmpty())
        RemoteImageLoader::instance().request(m_address);
    update();
}

void ImagePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 12, 12);
    p.fillPath(rounded, BookTheme::tint(m_accent, 26));
    const QString address = m_address.trimmed();
    const auto &images = RemoteImageLoader::instance();
    // An empty address counts as no picture and shows the image icon in the accent colour. The
    // icon is grey while loading and broken when loading failed; the picture itself appears once
    // loaded.
    const auto state = address.isEmpty() ? RemoteImageLoader::State::None : images.state(address);
    if (state == RemoteImageLoader::State::Loaded) {
        BookTheme::paintCovering(p, rounded, images.image(address), rect(), devicePixelRatioF());
    } else {
        const auto icon =
            state == RemoteImageLoader::State::Failed ? BookTheme::Icon::BrokenImage : BookTheme::Icon::Image;
        const QColor colour = state == RemoteImageLoader::State::Loading ? BookTheme::grey() : m_accent;
        BookTheme::paintIcon(p, icon, QRectF(rect().center() - QPointF(24, 24), QSizeF(48, 48)), colour);
    }
    // The border is drawn last so it stays on top of the picture's edge.
    p.setPen(QPen(BookTheme::tint(m_accent, 140), 1.2));
    p.drawPath(rounded);
}

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

std::optional<QString> noneWhenEmpty(const QString &text)
{
    // Only a truly empty text becomes none; a text of spaces is kept as a value.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QLabel *fieldLabel(const QString &text)
{
    auto *label = plainLabel(text);
    setTextFont(label, 0, QFont::DemiBold);
    return label;
}

void setTextFont(QWidget *widget, int pixelSize, int weight)
{
    // Only what is named: the rest follows the parent's font.
    QFont font;
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

void setFieldLook(QWidget *field, const QColor &focus)
{
    field->setProperty("look", QStringLiteral("formField"));
    field->setProperty("tone", StyleLook::toneOf(focus));
}

void setIconLook(QWidget *button, const QColor &hover)
{
    button->setProperty("look", QStringLiteral("icon"));
    button->setProperty("corner", QStringLiteral("18"));
    button->setProperty("tone", StyleLook::toneOf(hover));
}

QLabel *fieldError()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("fieldError"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty("ink", QStringLiteral("red"));
    // Uses 12-pixel text and stays hidden until showFieldError gets a non-empty message.
    setTextFont(label, 12);
    label->hide();
    return label;
}

void showFieldError(QLabel *error, const QString &message)
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
}

EmptyState *tradeEmptyState(BookIcon icon, const QString &title, const QString &hint, const QColor &color)
{
    return new EmptyState(
        [icon, color](const QColor &grey, int size) {
            return BookTheme::pixmap(icon, color.isValid() ? color : grey, size);
        },
        title, hint);
}

QPushButton *titleBarAddButton()
{
    auto *button =
        new QPushButton(BookTheme::icon(BookTheme::Icon::Add, BookTheme::brand(), 18), QStringLiteral("Add"));
    button->setObjectName(QStringLiteral("addButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("look", QStringLiteral("textButton"));
    button->setProperty("tone", QStringLiteral("brand"));
    return button;
}

QPushButton *addEmptyStateButton(EmptyState *empty, const QString &text, const QColor &color)
{
    auto *button = new QPushButton(BookTheme::icon(BookTheme::Icon::Add, color, 18), text);
    button->setObjectName(QStringLiteral("emptyAddButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("look", QStringLiteral("textButton"));
    button->setProperty("tone", StyleLook::toneOf(color));
    // Returned after being added, so the caller can connect its click.
    empty->addButton(button);
    return button;
}
