/*
 * Turns the controller's customers or suppliers into list rows and paints each row as a card. The
 * model keeps its own copy of the parties, refilled through followRows whenever the controller
 * signals a change to the matching kind, and every row is identified by the party's id. The
 * delegate reads each row back through partyAt, draws the card, the avatar and the texts, and
 * places the menu icon with the static menuButtonRect, which other code can call without a
 * delegate. A photo is painted only once RemoteImageLoader reports it loaded; until then the row
 * shows its type icon.
 */
#include "trade/ui/party_list_model.h"

#include "core/format.h"
#include "core/remote_image_loader.h"
#include "trade/purchase_sales_controller.h"
#include "widgets/book_theme.h"
#include "widgets/one_line.h"

#include <QPainter>
#include <QPainterPath>

PartyListModel::PartyListModel(PurchaseSalesController *controller, const QString &type, QObject *parent)
    : RowFollowingModel(parent), m_controller(controller), m_type(type)
{
    // Only the exact string "customer" selects the customers signal; any other type string follows
    // suppliersChanged, and reload makes the same choice.
    connect(controller,
            type == QLatin1String("customer") ? &PurchaseSalesController::customersChanged
                                              : &PurchaseSalesController::suppliersChanged,
            this, &PartyListModel::reload);
    // Fills the rows at once, so the view has data before the controller first signals a change.
    reload();
}

int PartyListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an item has no child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PartyListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end yields an empty QVariant rather than an out-of-range
    // read.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Party &party = partyAt(index.row());
    if (role == Qt::DisplayRole)
        return party.name;
    if (role == Qt::AccessibleTextRole)
        return spokenRow(
            {party.name, party.type, party.phoneNumber.value_or(QString()), party.email.value_or(QString())});
    return {};
}

void PartyListModel::reload()
{
    // The party id tells followRows which old and new rows stand for the same party.
    followRows(m_rows,
               m_type == QLatin1String("customer") ? m_controller->customers() : m_controller->suppliers(),
               [](const Party &p) { return p.id; });
}

PartyRowDelegate::PartyRowDelegate(const QColor &color, QObject *parent)
    : QStyledItemDelegate(parent), m_color(color)
{
}

QRect PartyRowDelegate::menuButtonRect(const QRect &rowRect)
{
    // A 36×36 square, vertically centred, whose left edge is 56 px in from the row's right edge.
    // Example: right() 399 and center().y() 35 give QRect(343, 17, 36, 36).
    return QRect(rowRect.right() - 12 - 44, rowRect.center().y() - 18, 36, 36);
}

QSize PartyRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast requires that this delegate is set only on views whose model is a PartyListModel.
    const Party &party = static_cast<const PartyListModel *>(index.model())->partyAt(index.row());
    const bool contact = party.phoneNumber || party.email;
    // Room for the name plus one contact line when there is a phone or e-mail, but never under 70.
    // Example: a font 20 high with contact gives 28 + 40 + 8 = 76; at a height of 16 the same sum
    // is 68, so 70 is used.
    return QSize(200, qMax(70, 28 + option.fontMetrics.height() * (contact ? 2 : 1) + 8));
}

namespace {

// The party's photo in the round avatar, once the loader has it; false while there is none.
bool paintPhoto(QPainter *painter, const QRectF &avatar, const QString &address)
{
    // No address means no photo, and the caller paints the type icon.
    if (address.isEmpty())
        return false;
    auto &images = RemoteImageLoader::instance();
    // The photo is requested on every paint; until the loader reports it Loaded the function
    // returns false.
    images.request(address);
    if (images.state(address) == RemoteImageLoader::State::Loaded) {
        QPainterPath round;
        round.addEllipse(avatar);
        // The clip to the circle is saved and restored so it does not cut off the rest of the row.
        painter->save();
        painter->setClipPath(round);
        // The image is scaled in device pixels and centre-cropped. Example: a 44×44 avatar at
        // ratio 2 needs 88×88; a 200×100 image becomes 176×88, and the source rect starts at x =
        // (176 − 88) / 2 = 44, y = 0.
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QImage image = images.image(address).scaled(
            avatar.size().toSize() * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter->drawImage(avatar, image,
                           QRectF((image.width() - avatar.width() * ratio) / 2,
                                  (image.height() - avatar.height() * ratio) / 2, avatar.width() * ratio,
                                  avatar.height() * ratio));
        painter->restore();
        return true;
    }
    return false;
}

} // namespace

void PartyRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const auto *model = static_cast<const PartyListModel *>(index.model());
    const Party &party = model->partyAt(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The card sits 12 px in from the row's sides and 4 px from its top and bottom, leaving a gap
    // between rows.
    const QRectF card = QRectF(option.rect).adjusted(12, 4, -12, -4);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    // The theme's card colour is filled first, so the second fill tints it with the row's colour.
    painter->fillPath(path, ThemeShades::current().card);
    painter->fillPath(path, BookTheme::tint(m_color, 20));
    painter->setPen(QPen(BookTheme::tint(m_color, 60), 1));
    painter->drawPath(path);

    const QRectF avatar(card.left() + 12, card.center().y() - 22, 44, 44);
    painter->setPen(Qt::NoPen);
    painter->setBrush(BookTheme::tint(m_color, 45));
    painter->drawEllipse(avatar);
    const bool customer = model->type() == QLatin1String("customer");
    // The address is trimmed, so one made only of spaces counts as none.
    const QString address = party.imageUrl.value_or(QString()).trimmed();
    const bool drawn = paintPhoto(painter, avatar, address);
    if (!drawn)
        BookTheme::paintIcon(*painter, customer ? BookTheme::Icon::Person : BookTheme::Icon::Supplier,
                             avatar.adjusted(10, 10, -10, -10), m_color);

    const QRect menu = menuButtonRect(option.rect);
    BookTheme::paintIcon(*painter, BookTheme::Icon::More, QRectF(menu).adjusted(8, 8, -8, -8),
                         ThemeShades::current().muted);

    // The text column runs from 12 px right of the avatar to 6 px before the menu button.
    const qreal x = avatar.right() + 12;
    const qreal width = menu.left() - 6 - x;
    const QFont base = option.font;
    const QFontMetricsF metrics(base);
    const qreal line = metrics.height();
    const bool contact = party.phoneNumber || party.email;
    // Centres one line, or two when there is a contact line. Example: a line of 16 with contact
    // starts 16 px above the card's centre.
    qreal y = card.center().y() - line * (contact ? 2 : 1) / 2;
    QFont bold = base;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(ThemeShades::current().text);
    painter->drawText(QRectF(x, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(bold).elidedText(party.name, Qt::ElideRight, width));
    // A 2 px gap separates the name from the contact line.
    y += line + 2;
    painter->setFont(base);
    painter->setPen(ThemeShades::current().muted);
    qreal cx = x;
    const qreal iconSize = line - 2;
    // Phone and e-mail share one line: each part draws its icon, then its text cut by oneLine to
    // the room left, and the next part starts 12 px after the text's width.
    const auto addPart = [&](BookTheme::Icon icon, const QString &text) {
        // A part is skipped once less than one icon's width is left. Example: x 68, width 200 and
        // iconSize 14 stop parts at cx ≥ 254.
        if (cx >= x + width - iconSize)
            return;
        BookTheme::paintIcon(*painter, icon, QRectF(cx, y + 1, iconSize, iconSize),
                             ThemeShades::current().muted);
        cx += iconSize + 4;
        const QString shown = oneLine(metrics, text, x + width - cx);
        painter->drawText(QRectF(cx, y, x + width - cx, line), Qt::AlignLeft | Qt::AlignVCenter, shown);
        cx += metrics.horizontalAdvance(shown) + 12;
    };
    if (party.phoneNumber)
        addPart(BookTheme::Icon::Phone, *party.phoneNumber);
    if (party.email)
        addPart(BookTheme::Icon::Mail, *party.email);
    painter->restore();
}
