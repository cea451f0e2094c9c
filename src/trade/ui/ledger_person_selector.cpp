/*
 * Shows ledger persons as a horizontal strip of chips, filtered by a search field. The selector
 * reads the persons from LedgerController at construction and on every personsChanged or
 * isLoadingChanged, and hands them to PersonChipModel. The model filters them by the lower-cased
 * query and updates its shown rows through followRows. ChipDelegate measures and paints each row
 * as a rounded chip with an avatar, a name and a balance badge. A tap emits personSelected with
 * the tapped id, or nullopt when that person is already chosen; the choice only sticks once the
 * owner passes it back to setSelectedPersonId.
 */
#include "trade/ui/ledger_person_selector.h"

#include "core/app_colors.h"
#include "ledger/ledger_controller.h"
#include "trade/trade_text.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/page_keys.h"
#include "widgets/page_lifetime.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QtMath>
#include <optional>
#include <utility>

int PersonChipModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows, so a valid parent reports 0.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant PersonChipModel::data(const QModelIndex &index, int role) const
{
    // Rows past the shown list answer nothing, for example a stale index after a refilter shrank
    // it.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const PersonWithBalance &person = personAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The chip shows the name as TradeText::chipName gives it, while the accessible text below
        // keeps the full name.
        return TradeText::chipName(person.person.name);
    case Qt::AccessibleTextRole:
        return person.person.name;
    case BadgeRole:
        return TradeText::balanceBadge(person.balance());
    case BalanceRole:
        return person.balance();
    case ChosenRole:
        // True only for the row whose id equals the selection; with no selection (nullopt), no row
        // matches.
        return m_selected == person.person.id;
    default:
        return {};
    }
}

void PersonChipModel::setPersons(const QList<PersonWithBalance> &persons)
{
    // Replaces the whole source list and applies the current query to it again.
    m_persons = persons;
    refilter();
}

void PersonChipModel::setQuery(const QString &query)
{
    m_query = query;
    refilter();
}

void PersonChipModel::setSelectedPersonId(std::optional<qint64> id)
{
    // The same id needs no repaint.
    if (m_selected == id)
        return;
    m_selected = id;
    // Only ChosenRole is reported, over every shown row, so the constructor's handler repaints
    // without measuring again; with no rows there is no valid range to report.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {ChosenRole});
}

void PersonChipModel::refilter()
{
    QList<PersonWithBalance> shown;
    // Both sides are lower-cased, so the query "an" matches "Anna" and "Dan"; an empty query shows
    // every person.
    const QString query = m_query.toLower();
    if (query.isEmpty())
        shown = m_persons;
    else
        for (const PersonWithBalance &person : std::as_const(m_persons))
            if (person.person.name.toLower().contains(query))
                shown.append(person);
    // The person id is the key that followRows uses to turn the old shown list into the new one.
    followRows(m_shown, shown, [](const PersonWithBalance &p) { return p.person.id; });
}

namespace {

// Drawn chip height; each row is 4 taller, and the strip adds 10 more.
constexpr int kChipHeight = 36;

class ChipDelegate : public QStyledItemDelegate
{
public:
    ChipDelegate(const QColor &accent, QObject *parent) : QStyledItemDelegate(parent), m_accent(accent) {}

    // The width adds up the painted parts: 6 + 24 for the avatar + 6, the name in the semibold
    // font, the badge plus 18, 12 at the end, then 8 of gap, rounded up. A name 50 wide with no
    // badge gives ceil(98) + 8 = 106. Measuring in semibold, the chosen look, keeps the width the
    // same whether or not the chip is chosen.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Thousands of chips are measured at each layout: the two fonts' metrics are made once.
        if (!m_metrics || m_metricsFont != option.font) {
            QFont semibold = option.font;
            semibold.setWeight(QFont::DemiBold);
            m_metrics.emplace(QFontMetricsF(semibold),
                              QFontMetricsF(BookTheme::scaledFont(option.font, 0.78)));
            m_metricsFont = option.font;
        }
        const qreal name = m_metrics->first.horizontalAdvance(index.data().toString());
        const QString badge = index.data(PersonChipModel::BadgeRole).toString();
        // An empty badge takes no room at all.
        const qreal badgeWidth = badge.isEmpty() ? 0 : m_metrics->second.horizontalAdvance(badge) + 18;
        return QSize(qCeil(6 + 24 + 6 + name + badgeWidth + 12) + 8, kChipHeight + 4);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool chosen = index.data(PersonChipModel::ChosenRole).toBool();
        const double balance = index.data(PersonChipModel::BalanceRole).toDouble();
        const QString badge = index.data(PersonChipModel::BadgeRole).toString();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Half a pixel in keeps the 1 px outline crisp; 2 is taken off the top and bottom, and the
        // 8 on the right is the gap to the next chip.
        const QRectF chip = QRectF(option.rect).adjusted(0.5, 2.5, -8.5, -2.5);
        QPainterPath path;
        // A radius of half the height turns both ends into full semicircles.
        path.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        if (chosen) {
            painter->fillPath(path, m_accent);
        } else {
            painter->fillPath(path, ThemeShades::current().card);
            painter->setPen(QPen(BookTheme::tint(BookTheme::grey(), 150), 1));
            painter->drawPath(path);
        }
        // A 24 px circle, 5 in from the chip's left edge and centred vertically.
        const QRectF avatar(chip.left() + 5, chip.center().y() - 12, 24, 24);
        painter->setPen(Qt::NoPen);
        painter->setBrush(chosen ? BookTheme::tint(Qt::white, 60) : BookTheme::tint(m_accent, 45));
        painter->drawEllipse(avatar);
        BookTheme::paintIcon(*painter, BookTheme::Icon::PersonOutline, avatar.adjusted(4, 4, -4, -4),
                             chosen ? QColor(Qt::white) : m_accent);
        QFont font = option.font;
        if (chosen)
            font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(
            chosen ? QColor(Qt::white)
                   : (ThemeShades::current().dark ? ThemeShades::current().text : AppColors::darkGrey));
        const qreal x = avatar.right() + 6;
        // The name is measured in the font it is painted with, so the badge sits right after it,
        // bold or not.
        const qreal nameWidth = QFontMetricsF(font).horizontalAdvance(index.data().toString());
        painter->drawText(QRectF(x, chip.top(), nameWidth + 2, chip.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        if (!badge.isEmpty()) {
            // White on a chosen chip, red for a positive balance, and the brand colour for zero or
            // a negative balance.
            QColor ground, text;
            if (chosen) {
                ground = BookTheme::tint(Qt::white, 70);
                text = Qt::white;
            } else if (balance > 0) {
                ground = BookTheme::tint(BookTheme::red(), 40);
                text = BookTheme::red();
            } else {
                ground = BookTheme::tint(BookTheme::brand(), 40);
                text = BookTheme::brand();
            }
            BookTheme::paintBadge(*painter, badge, x + nameWidth + 8, chip.center().y(), ground, text);
        }
        painter->restore();
    }

private:
    QColor m_accent;
    // Written inside the const sizeHint, hence mutable; the cache is rebuilt when the option's
    // font changes.
    mutable QFont m_metricsFont;
    // The name's and the badge's.
    mutable std::optional<std::pair<QFontMetricsF, QFontMetricsF>> m_metrics;
};

} // namespace

LedgerPersonSelector::LedgerPersonSelector(const QColor &accentColor, const MadeFor<LedgerController> &ledger,
                                           QWidget *parent)
    : QWidget(parent), m_accent(accentColor), m_ledger(ledger(this)), m_model(new PersonChipModel(this))
{
    setObjectName(QStringLiteral("LedgerPersonSelector"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("personSearch"));
    PageKeys::setFilterField(m_search);
    m_search->setFixedWidth(160);
    m_search->setPlaceholderText(QStringLiteral("Search Person"));
    setFieldLook(m_search, accentColor);
    m_search->setProperty("small", true);
    // Every text change, typed or set, filters the chips at once.
    connect(m_search, &QLineEdit::textChanged, m_model, &PersonChipModel::setQuery);
    row->addWidget(m_search);
    m_chips = new QListView;
    m_chips->setObjectName(QStringLiteral("personChips"));
    m_chips->setFlow(QListView::LeftToRight);
    m_chips->setWrapping(false);
    m_chips->setFrameShape(QFrame::NoFrame);
    m_chips->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chosen chip is drawn from the model's ChosenRole, not from the view's selection.
    m_chips->setSelectionMode(QAbstractItemView::NoSelection);
    m_chips->setFocusPolicy(Qt::NoFocus);
    // Leaves room for one row of chips (kChipHeight + 4 = 40), with 10 to spare.
    m_chips->setFixedHeight(kChipHeight + 4 + 10);
    m_chips->setProperty("look", QStringLiteral("cards"));
    m_chips->setModel(m_model);
    auto *delegate = new ChipDelegate(accentColor, m_chips);
    m_chips->setItemDelegate(delegate);
    // A chip is as wide as its name and badge: a person whose row changed is measured again (the
    // choice alone changes no width).
    connect(m_model, &QAbstractItemModel::dataChanged, delegate,
            [delegate](const QModelIndex &first, const QModelIndex &, const QList<int> &roles) {
                if (!roles.contains(PersonChipModel::ChosenRole))
                    emit delegate->sizeHintChanged(first);
            });
    // Chips are laid out a slice at a time, so a long ledger opens the form without measuring every
    // person first.
    m_chips->setLayoutMode(QListView::Batched);
    m_chips->setBatchSize(100);
    // Clicks take the same path as calling tapChip by row.
    connect(m_chips, &QListView::clicked, this, [this](const QModelIndex &index) { tapChip(index.row()); });
    row->addWidget(m_chips, 1);

    connect(m_ledger, &LedgerController::personsChanged, this, &LedgerPersonSelector::refresh);
    connect(m_ledger, &LedgerController::isLoadingChanged, this, &LedgerPersonSelector::refresh);
    // Fills the strip once now; the signals above only report later changes.
    refresh();
}

LedgerPersonSelector::~LedgerPersonSelector()
{
    // m_ledger.data() is null here if the ledger went first.
    PageLifetime::disconnectFrom(this, {m_ledger.data()});
}

void LedgerPersonSelector::setSelectedPersonId(std::optional<qint64> id)
{
    // Stores the owner's choice and repaints the chips, emitting nothing, so it never echoes back
    // as personSelected.
    m_selected = id;
    m_model->setSelectedPersonId(id);
}

void LedgerPersonSelector::tapChip(int row)
{
    // Out-of-range rows are ignored, such as -1 from an invalid index.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const qint64 id = m_model->personAt(row).person.id;
    // Toggles against the stored choice: tapping the chosen person asks for no one. The stored
    // choice stays as it is until the owner calls setSelectedPersonId.
    emit personSelected(m_selected == id ? std::nullopt : std::optional<qint64>(id));
}

void LedgerPersonSelector::refresh()
{
    m_model->setPersons(m_ledger->persons());
    // The query plays no part here, so a search that matches nobody leaves the strip, and its
    // field, on screen.
    setVisible(!m_ledger->isLoading() && !m_ledger->persons().isEmpty());
}

LedgerController *LedgerPersonSelector::ledger() const
{
    return m_ledger;
}
