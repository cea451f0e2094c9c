// The keyboard of every list, on a bare list in a window: Tab reaches it, the keys move a current
// row that the focus ring goes round and a screen reader is told of, Enter does what a click does,
// the menu key and Shift+F10 open the row's menu at the row, Delete chooses the menu's delete.

#include "support/recording_ports.h"
#include "widgets/card_menu.h"
#include "widgets/focus_ring.h"
#include "widgets/list_keys.h"
#include "widgets/stacked_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// On a plain list view and on the list that places its rows itself.
class ListKeysTest : public PortsTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        FocusRing::install();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(list);
        fill();
        list->setModel(&model);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        window.resize(360, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        // The ring follows the keyboard from here on in every test; a click leaves the keyboard's mode.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(1, 1));
        PortsTest::TearDown();
    }

    // Forty rows; every fifth is a heading the keys pass over.
    void fill()
    {
        for (int row = 0; row < 40; ++row) {
            auto *item = new QStandardItem(row % 5 == 0 ? QStringLiteral("Heading %1").arg(row)
                                                        : QStringLiteral("Row %1").arg(row));
            item->setData(QStringLiteral("Row %1, spoken").arg(row), Qt::AccessibleTextRole);
            item->setSizeHint(QSize(300, 40));
            if (row % 5 == 0)
                item->setFlags(Qt::NoItemFlags);
            model.appendRow(item);
        }
    }

    ListKeys *keysWith(bool opens, bool deletable = true)
    {
        ListKeys::Actions actions;
        if (opens)
            actions.open = [this](const QModelIndex &index) { opened << index.row(); };
        actions.menu = [this, deletable](const QModelIndex &index) {
            auto *menu = new CardMenu(&window);
            const auto noIcon = [](const QColor &) { return QIcon(); };
            const int row = index.row();
            menu->addItem(QStringLiteral("Edit"), noIcon, [this, row] { edited << row; });
            QAction *remove = menu->addItem(
                QStringLiteral("Delete"), noIcon, [this, row] { deleted << row; }, deletable);
            CardMenu::setDeleteItem(remove);
            remove->setEnabled(deletable);
            return menu;
        };
        return new ListKeys(list, actions, QMargins(12, 4, 12, 4));
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }
    int current() const { return list->currentIndex().row(); }
    // The current row as a screen reader reads it: the list's focused child.
    QString spoken() const
    {
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface *child = view ? view->focusChild() : nullptr;
        if (!child || !child->state().focused)
            return {};
        return child->text(QAccessible::Name);
    }
    static CardMenu *openMenu() { return qobject_cast<CardMenu *>(QApplication::activePopupWidget()); }

    QWidget window;
    QLineEdit *field = new QLineEdit;
    QListView *list = GetParam() ? new StackedListView : new QListView;
    QStandardItemModel model;
    QList<int> opened;
    QList<int> edited;
    QList<int> deleted;
};

} // namespace

TEST_P(ListKeysTest, TabReachesTheListAndTheKeysMoveAVisibleCurrentRow)
{
    ListKeys *keys = keysWith(true);
    field->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(current(), 1) << "the first row that acts";
    EXPECT_EQ(spoken(), QStringLiteral("Row 1, spoken"));

    struct Step
    {
        Qt::Key key;
        int row;
    };
    for (const Step &step : {Step{Qt::Key_Down, 2}, Step{Qt::Key_Down, 3}, Step{Qt::Key_Down, 4},
                             Step{Qt::Key_Down, 6}, Step{Qt::Key_Up, 4}, Step{Qt::Key_End, 39},
                             Step{Qt::Key_Home, 1}, Step{Qt::Key_PageDown, -1}, Step{Qt::Key_PageUp, 1}}) {
        // QTest::toString hands over a copy that the caller deletes.
        const std::unique_ptr<char[]> keyName(QTest::toString(step.key));
        SCOPED_TRACE(keyName.get());
        const int before = current();
        press(step.key);
        if (step.row >= 0)
            EXPECT_EQ(current(), step.row);
        else
            EXPECT_GT(current(), before + 3);
        EXPECT_NE(current() % 5, 0) << "a heading became current";
        EXPECT_EQ(spoken(), QStringLiteral("Row %1, spoken").arg(current()));
        // The row is in view and the ring goes round its card.
        const QRect card = keys->currentCard();
        EXPECT_TRUE(list->viewport()->rect().contains(card)) << card.y();
        FocusRing *ring = FocusRing::current();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->target(), list);
        EXPECT_EQ(ring->parentWidget(), list->viewport());
        EXPECT_EQ(ring->geometry(),
                  card.adjusted(-FocusRing::kGap, -FocusRing::kGap, FocusRing::kGap, FocusRing::kGap));
    }
    EXPECT_TRUE(opened.isEmpty());

    // Back to the list after leaving it: the same row, still in view.
    press(Qt::Key_Down);
    const int stood = current();
    field->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(current(), stood);
}

TEST_P(ListKeysTest, EnterDoesWhatAClickDoesElseOpensTheMenu)
{
    keysWith(true);
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, (QList<int>{2, 2}));
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_P(ListKeysTest, AListWhoseRowsOpenNothingOpensTheMenuOnEnter)
{
    keysWith(false);
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    CardMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->activeAction(), nullptr) << "what Enter would choose shows";
    EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Edit"));
    QTest::keyClick(menu, Qt::Key_Return);
    settle();
    EXPECT_EQ(edited, QList<int>{1});
}

TEST_P(ListKeysTest, TheMenuKeyAndShiftF10OpenTheRowsMenuAtTheRow)
{
    ListKeys *keys = keysWith(true);
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_End);
    struct Way
    {
        const char *name;
        std::function<void()> open;
    };
    const QList<Way> ways{
        {"menu key", [this] { press(Qt::Key_Menu); }},
        {"Shift+F10", [this] { press(Qt::Key_F10, Qt::ShiftModifier); }},
        {"the window system's menu key",
         [this] {
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
             QApplication::sendEvent(list, &event);
             settle();
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        CardMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr);
        QStringList items;
        for (QAction *action : menu->actions())
            items << action->text();
        EXPECT_EQ(items, (QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")}));
        // At the row: over its card, or beside it where the window ends.
        const QRect card(list->viewport()->mapToGlobal(keys->currentCard().topLeft()),
                         keys->currentCard().size());
        EXPECT_LE(std::abs(menu->geometry().center().y() - card.center().y()),
                  menu->height() / 2 + card.height() / 2 + 1)
            << menu->geometry().y() << " " << card.y();
        QTest::keyClick(menu, Qt::Key_Escape);
        settle();
        EXPECT_EQ(openMenu(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(edited.isEmpty());
}

TEST_P(ListKeysTest, DeleteChoosesTheMenusDeleteOrShowsWhyItCannot)
{
    keysWith(true);
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    press(Qt::Key_Delete);
    EXPECT_EQ(deleted, QList<int>{2});
    EXPECT_EQ(openMenu(), nullptr);

    delete ListKeys::of(list);
    keysWith(true, false);
    press(Qt::Key_Delete);
    EXPECT_EQ(deleted, QList<int>{2});
    CardMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr) << "a disabled delete shows the menu and why";
    EXPECT_FALSE(menu->deleteItem()->isEnabled());
    QTest::keyClick(menu, Qt::Key_Escape);
}

TEST_P(ListKeysTest, AnEmptyListIsNoTabStop)
{
    keysWith(true);
    EXPECT_EQ(list->focusPolicy(), Qt::TabFocus);
    model.clear();
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
    model.appendRow(new QStandardItem(QStringLiteral("Back")));
    EXPECT_EQ(list->focusPolicy(), Qt::TabFocus);
}

// A list that has the keyboard while its rows go and come (rows read after the page gave it the
// keyboard, a reload that resets its model, its current row removed) still shows a current row with
// the ring round it, and Enter and the menu key act on that row.
TEST_P(ListKeysTest, AListWithTheKeyboardKeepsACurrentRowWhileItsRowsGoAndCome)
{
    ListKeys *keys = keysWith(true);
    struct Change
    {
        const char *name;
        // Readies the list, gives it the keyboard, then changes its rows.
        std::function<void()> run;
    };
    const QList<Change> changes{
        {"rows read after the list took the keyboard",
         [this] {
             model.clear();
             list->setFocus(Qt::OtherFocusReason);
             settle();
             fill();
         }},
        {"the model reset under it",
         [this] {
             list->setFocus(Qt::TabFocusReason);
             press(Qt::Key_Down);
             model.clear();
             fill();
         }},
        {"its current row removed",
         [this] {
             list->setFocus(Qt::TabFocusReason);
             press(Qt::Key_End);
             model.removeRow(current());
         }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // From the field by the keyboard, which the ring follows.
        field->clearFocus();
        field->setFocus(Qt::TabFocusReason);
        settle();
        change.run();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), list);
        if (!list->currentIndex().isValid()) {
            ADD_FAILURE() << "no current row";
            continue;
        }
        EXPECT_NE(current() % 5, 0) << "a heading became current";
        const QRect card = keys->currentCard();
        EXPECT_TRUE(list->viewport()->rect().intersects(card)) << card.y();
        const FocusRing *ring = FocusRing::current();
        EXPECT_TRUE(ring && ring->parentWidget() == list->viewport() &&
                    ring->geometry() ==
                        card.adjusted(-FocusRing::kGap, -FocusRing::kGap, FocusRing::kGap, FocusRing::kGap))
            << "the ring goes round the current row";
        opened.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(opened, QList<int>{current()});
        press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_NE(openMenu(), nullptr);
        QTest::keyClick(openMenu(), Qt::Key_Escape);
        settle();
    }
}

// When the current row goes (restored from the trash, deleted), the row that took its place
// becomes current, or the one before it at the end, whether the rows went one by one or the
// model was read again.
TEST_P(ListKeysTest, WhenTheCurrentRowGoesTheNextOneBecomesCurrent)
{
    QStringList rows;
    for (int row = 0; row < 10; ++row)
        rows << QStringLiteral("Row %1").arg(row);
    QStringListModel strings(rows);
    list->setModel(&strings);
    ListKeys *keys = keysWith(true);
    const auto without = [&rows](int row) {
        QStringList left = rows;
        left.removeAt(row);
        return left;
    };
    struct Case
    {
        const char *name;
        int current;
        std::function<void()> change;
        QString expected;
    };
    const QList<Case> cases{
        {"a row in the middle removed", 4, [&] { strings.removeRows(4, 1); }, QStringLiteral("Row 5")},
        {"the last row removed", 9, [&] { strings.removeRows(9, 1); }, QStringLiteral("Row 8")},
        {"the first row removed", 0, [&] { strings.removeRows(0, 1); }, QStringLiteral("Row 1")},
        {"a row above removed", 4, [&] { strings.removeRows(1, 1); }, QStringLiteral("Row 4")},
        {"read again without it", 4, [&] { strings.setStringList(without(4)); }, QStringLiteral("Row 5")},
        {"read again without the last", 9, [&] { strings.setStringList(without(9)); },
         QStringLiteral("Row 8")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        strings.setStringList(rows);
        list->setFocus(Qt::TabFocusReason);
        settle();
        list->setCurrentIndex(strings.index(c.current));
        settle();
        c.change();
        settle();
        EXPECT_EQ(list->currentIndex().data().toString(), c.expected);
        EXPECT_EQ(keys->currentCard(),
                  list->visualRect(list->currentIndex()).marginsRemoved(QMargins(12, 4, 12, 4)));
    }
}

INSTANTIATE_TEST_SUITE_P(Views, ListKeysTest, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "Stacked" : "Plain");
});
