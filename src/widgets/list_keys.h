#pragma once

#include <QAbstractItemView>
#include <QMargins>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <functional>

class CardMenu;

// Every list of cards by keyboard alone, the same way everywhere:
// - Tab reaches the list; it takes a current row in view (the first one a row that can act on)
//   and the focus ring goes round that row's card, not round the whole list.
// - The arrow keys, Page Up/Down and Home/End move the current row and scroll it into view. Rows
//   the model does not enable (a day's heading) are passed over.
// - Enter does what a click on the row does (`open`); a list whose rows open nothing opens the
//   row's menu instead.
// - The menu key and Shift+F10 open the row's menu at the row: the very menu a right click or a
//   press held opens (`menu`).
// - Delete chooses that menu's delete item, which asks as it does when chosen from the menu; a
//   delete the menu offers disabled opens the menu, where its note says why.
// - The current row's text (the model's accessible text) is what a screen reader is told each time
//   the current row changes or the list takes the keyboard.
// It lives as the view's child.
class ListKeys : public QObject
{
    Q_OBJECT

public:
    // Between a row's edge and the card drawn in it: most lists draw their cards so.
    static constexpr QMargins kCardMargins{12, 4, 12, 4};

    struct Actions
    {
        // What a click on the row does; none when a click does nothing.
        std::function<void(const QModelIndex &)> open;
        // The row's menu, built but not shown yet (the menu key shows it, Delete takes its delete item).
        std::function<CardMenu *(const QModelIndex &)> menu;
    };

    ListKeys(QAbstractItemView *view, Actions actions, QMargins cardMargins = kCardMargins);
    ~ListKeys() override;

    // The keys of `widget` when it is a list that has them, else null.
    static ListKeys *of(const QWidget *widget);

    // The view, or null once it is gone or its destructor has begun (it still sends events then, as a
    // plain widget, and nothing of it may be read as a view).
    QAbstractItemView *view() const { return qobject_cast<QAbstractItemView *>(m_view.data()); }
    // The current row's card in the viewport's coordinates; empty when there is no current row.
    QRect currentCard() const;
    // Where the current row's menu opens, in global coordinates.
    QPoint menuPosition() const;

    // As the keys do, for the screens' own buttons and tests.
    void openCurrent();
    void showMenu();
    void deleteCurrent();

signals:
    // The current row's card moved, came or went (current row, scroll, layout, size).
    void currentCardMoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followRows();
    void keepCurrent();
    void followGoneRow();
    bool acts(const QModelIndex &index) const;
    QModelIndex firstActing(int from, int step) const;
    void takeCurrent(const QModelIndex &index);
    void takeCurrentInView();
    void announce();
    bool keyPressed(QKeyEvent *key);

    // Held as a plain object: QPointer<QAbstractItemView> would cast a view being destroyed to one.
    QPointer<QObject> m_view;
    Actions m_actions;
    QMargins m_cardMargins;
    // Where the current row stood while it was going, until the rows have gone; -1 otherwise.
    int m_goneRow = -1;
    // The row the current row last moved from, while the events of that move last; -1 otherwise.
    int m_leftRow = -1;
};
