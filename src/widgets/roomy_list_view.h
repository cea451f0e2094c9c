#pragma once

#include <QListView>

// A list whose scroll range ends `bottomRoom` pixels below its last row, so that a button floating
// over the list's bottom corner never covers the last card when the list is scrolled to its end. Its
// vertical scroll bar shows exactly when the rows and the room together are taller than the list.
// Its rows are as wide as the list (a card sized by the width it is laid out in follows the list's
// width, its scroll bar included); it never scrolls sideways.
class RoomyListView : public QListView
{
    Q_OBJECT

public:
    // Room for the floating action button: its height, its margin and a gap.
    static constexpr int kFloatingButtonRoom = 48 + 18 + 14;

    explicit RoomyListView(QWidget *parent = nullptr);

    void setBottomRoom(int pixels);
    int bottomRoom() const { return m_bottomRoom; }

    // A row brought into view (the keyboard's current row, a row asked for) stands above the
    // floating button rather than under it: the rows after it, or the room under the last one, take
    // the button's place.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    // The height at the viewport's foot that the floating button may cover, which a row brought into
    // view keeps clear of: the room under the last row, in a list that has it.
    int coveredFoot() const;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    // The height of the rows laid out, and the view's own geometry work under the range set here: a
    // list that places its rows itself tells its own.
    virtual int rowsHeight() const;
    virtual void updateViewGeometries();

private:
    bool oneColumn() const;

    int m_bottomRoom = kFloatingButtonRoom;
};
