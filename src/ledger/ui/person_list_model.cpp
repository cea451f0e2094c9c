/*
 * Feeds the ledger home's person list and paints each row as a card. The model exposes each
 * PersonWithBalance through display, accessible and custom roles, and the delegate reads only
 * those roles. Avatars come from the shared RemoteImageLoader: paint requests an address it has
 * not seen, and when the loader finishes, the model emits dataChanged for every row with that
 * trimmed address so the view repaints those rows. The card's colour follows the sign of the
 * balance; the amount shows only its magnitude.
 */
#include "ledger/ui/person_list_model.h"

#include "core/format.h"
#include "core/remote_image_loader.h"
#include "widgets/book_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

PersonListModel::PersonListModel(QObject *parent) : RowFollowingModel(parent)
{
    // The loader is one shared instance, so finished reaches this model for images requested
    // anywhere; imageArrived therefore matches rows by address.
    connect(&RemoteImageLoader::instance(), &RemoteImageLoader::finished, this,
            &PersonListModel::imageArrived);
}

void PersonListModel::setPersons(const QList<PersonWithBalance> &persons)
{
    // The person id is the key that followRows uses to pair old rows with new ones.
    followRows(m_persons, persons, [](const PersonWithBalance &p) { return p.person.id; });
}

int PersonListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_persons.size());
}

QVariant PersonListModel::data(const QModelIndex &index, int role) const
{
    // An index past the end yields an empty QVariant instead of an out-of-range at().
    if (!index.isValid() || index.row() >= m_persons.size())
        return {};
    const PersonWithBalance &entry = m_persons.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.person.name;
    case Qt::AccessibleTextRole:
        // Zero counts as receivable; only a negative balance reads as payable, e.g. -250 gives
        // "payable " followed by spokenAmount(250). A missing phone becomes an empty part.
        return spokenRow({entry.person.name, entry.person.phoneNumber.value_or(QString()),
                          (entry.balance() < 0 ? QStringLiteral("payable ") : QStringLiteral("receivable ")) +
                              spokenAmount(std::abs(entry.balance()))});
    case PersonRole:
        return entry.person.id;
    case BalanceRole:
        return entry.balance();
    case PhoneRole:
        return entry.person.phoneNumber.value_or(QString());
    case ImageUrlRole:
        // Trimmed here because paint requests exactly this value and imageArrived compares against
        // it, so all three agree on one address.
        return entry.person.imageUrl.value_or(QString()).trimmed();
    default:
        return {};
    }
}

void PersonListModel::imageArrived(const QString &address)
{
    for (int row = 0; row < m_persons.size(); ++row) {
        // Several persons may share one address; each match is refreshed, for the image role only.
        if (m_persons.at(row).person.imageUrl.value_or(QString()).trimmed() == address)
            emit dataChanged(index(row), index(row), {ImageUrlRole});
    }
}

QColor PersonCardDelegate::cardColor(double balance)
{
    // Only a strictly negative balance is red; zero gets the brand colour.
    return balance < 0 ? BookTheme::red() : BookTheme::brand();
}

QRect PersonCardDelegate::moreButtonRect(const QRect &rowRect)
{
    // Same 12/4 inset as the painted card, so the hit area matches the icon. For a 400x76 row at
    // the origin the card spans 12..387 by 4..71, giving the rectangle (351, 20, 32, 36).
    const QRect card = rowRect.adjusted(12, 4, -12, -4);
    return QRect(card.right() - 36, card.top() + (card.height() - 36) / 2, 32, 36);
}

QSize PersonCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row is 76 px high whatever the index, matching the list's uniform item sizes.
    return QSize(option.rect.width(), rowHeight);
}

void PersonCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const double balance = index.data(PersonListModel::BalanceRole).toDouble();
    const QColor colour = cardColor(balance);
    const QRect card = option.rect.adjusted(12, 4, -12, -4);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Hovered cards get a stronger tint, 46 instead of 26.
    BookTheme::paintRowCard(*painter, card,
                            BookTheme::tint(colour, (option.state & QStyle::State_MouseOver) ? 46 : 26));

    const QRect avatar(card.left() + 12, card.top() + (card.height() - 46) / 2, 46, 46);
    const QString imageUrl = index.data(PersonListModel::ImageUrlRole).toString();
    auto &images = RemoteImageLoader::instance();
    // Requests only in state None, so repaints during loading send no second request; any state
    // other than Loaded draws the placeholder.
    if (!imageUrl.isEmpty() && images.state(imageUrl) == RemoteImageLoader::State::None)
        images.request(imageUrl);
    if (!imageUrl.isEmpty() && images.state(imageUrl) == RemoteImageLoader::State::Loaded) {
        const QImage image = images.image(imageUrl);
        // Scaled in device pixels and expanded so the image covers the circle; the source rect
        // then crops the centre. At ratio 2 a 46 px avatar needs 92x92, a 200x100 image becomes
        // 184x92, and the source starts at x = 46, y = 0.
        const QImage covered = image.scaled(avatar.size() * painter->device()->devicePixelRatioF(),
                                            Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainterPath circle;
        circle.addEllipse(avatar);
        painter->setClipPath(circle);
        const QRectF source((covered.width() - avatar.width() * painter->device()->devicePixelRatioF()) / 2,
                            (covered.height() - avatar.height() * painter->device()->devicePixelRatioF()) / 2,
                            avatar.width() * painter->device()->devicePixelRatioF(),
                            avatar.height() * painter->device()->devicePixelRatioF());
        painter->drawImage(QRectF(avatar), covered, source);
        // Clipping is switched off so the icon and text below are not cut to the circle.
        painter->setClipping(false);
    } else {
        painter->setBrush(BookTheme::tint(colour, 40));
        painter->drawEllipse(avatar);
        BookTheme::paintIcon(*painter, BookTheme::Icon::Person, QRectF(avatar).adjusted(11, 11, -11, -11),
                             colour);
    }

    const QRect more = moreButtonRect(option.rect);
    BookTheme::paintIcon(*painter, BookTheme::Icon::More, QRectF(more).adjusted(6, 8, -6, -8),
                         ThemeShades::current().text);

    QFont amountFont = option.font;
    amountFont = BookTheme::scaledFont(option.font, 1.15);
    amountFont.setBold(true);
    const QString amount = toFormattedString(std::abs(balance));
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    // Measured first so the amount ends 8 px left of the "more" button and the name gets whatever
    // width remains.
    const QRect amountRect(more.left() - 8 - amountWidth, card.top(), amountWidth, card.height());
    painter->setFont(amountFont);
    painter->setPen(colour);
    painter->drawText(amountRect, Qt::AlignVCenter | Qt::AlignRight, amount);

    const int textLeft = avatar.right() + 14;
    // Long names are elided to this width, which ends 12 px before the amount.
    const int textWidth = amountRect.left() - 12 - textLeft;
    QFont nameFont = option.font;
    nameFont = BookTheme::scaledFont(option.font, 1.08);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const QString name =
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
    const QString phone = index.data(PersonListModel::PhoneRole).toString();
    painter->setFont(nameFont);
    painter->setPen(ThemeShades::current().text);
    // Without a phone the name is centred; with one, the name sits bottom-aligned above the card's
    // middle and the phone starts 3 px below it.
    if (phone.isEmpty()) {
        painter->drawText(QRect(textLeft, card.top(), textWidth, card.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        const int middle = card.center().y();
        painter->drawText(QRect(textLeft, card.top(), textWidth, middle - card.top() + 1),
                          Qt::AlignBottom | Qt::AlignLeft, name);
        QFont phoneFont = option.font;
        phoneFont = BookTheme::scaledFont(option.font, 0.92);
        painter->setFont(phoneFont);
        painter->setPen(BookTheme::grey());
        painter->drawText(QRect(textLeft, middle + 3, textWidth, card.bottom() - middle - 3),
                          Qt::AlignTop | Qt::AlignLeft,
                          QFontMetrics(phoneFont).elidedText(phone, Qt::ElideRight, textWidth));
    }
    // Undoes the font, pen, brush, clip and render hint changed above.
    painter->restore();
}
