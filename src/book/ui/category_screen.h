/*
 * Declares the categories management screen and the pieces it is made from. CategoryScreen holds a
 * list view, a CategoryListModel and a CategoryCardDelegate, and opens CategoryFormDialog to add
 * or rename a category. The model reads its rows through records() and hands a dragged row's move
 * to the reorder function it was given. The dialog checks a name with nameTaken and passes it on
 * only through the function that onSave stores.
 */
#pragma once

#include "book/ui/reorderable_list_model.h"
#include "db/records.h"
#include "widgets/card_row_delegate.h"
#include "widgets/overlay_dialog.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class CardMenu;
class TitleBar;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class TransactionController;

class CategoryListModel : public NamedRecordListModel<Category>
{
    Q_OBJECT

public:
    // The controller is held as a plain pointer; reorder is stored in m_reorder for the reorder
    // override, which gets a drag's old and new row.
    CategoryListModel(TransactionController *controller, std::function<void(int, int)> reorder,
                      QObject *parent = nullptr);
    // Returns the reference that recordAt gives, so it points into the list that records()
    // returns.
    const Category &categoryAt(int row) const { return recordAt(row); }

protected:
    const QList<Category> &records() const override;
    void reorder(int oldIndex, int newIndex) override;

private:
    TransactionController *m_controller;
    std::function<void(int, int)> m_reorder;
};

// Paints a category card: drag handle, name and menu button.
class CategoryCardDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    explicit CategoryCardDelegate(QObject *parent);

protected:
    void paintContent(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                      const QRect &card, bool dark) const override;
};

// "Add Category" or "Edit Category". It stays open while the name is refused.
class CategoryFormDialog : public OverlayDialog
{
    Q_OBJECT

public:
    // `nameTaken` answers whether another active category has the trimmed name.
    CategoryFormDialog(const std::optional<Category> &category,
                       std::function<bool(const QString &)> nameTaken, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLabel *nameError() const { return m_nameError; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Writes the trimmed name once it passes the dialog's checks; the dialog closes only when it
    // answers true.
    void onSave(std::function<bool(const QString &name)> save) { m_save = std::move(save); }

private:
    void submit();

    std::function<bool(const QString &)> m_nameTaken;
    std::function<bool(const QString &)> m_save;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QPushButton *m_action;
    QPushButton *m_cancel;
};

// "Categories Management": add, rename, delete and drag the categories into order.
class CategoryScreen : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryScreen(TransactionController &book, QWidget *parent = nullptr);
    ~CategoryScreen() override;

    QListView *listView() const { return m_list; }
    CategoryListModel *listModel() const { return m_model; }
    QPushButton *addButton() const { return m_addButton; }
    QLabel *emptyText() const { return m_emptyText; }

    // With no category it is the add form, and with one it is the edit form; the dialog is
    // returned so its fields and buttons can be reached through the accessors.
    CategoryFormDialog *showCategoryDialog(const std::optional<Category> &category = std::nullopt);
    // Its bool result has the shape onSave expects, where true lets the dialog close.
    bool saveCategory(const std::optional<Category> &category, const QString &name, bool isEdit);
    void reorderCategories(int oldIndex, int newIndex);
    void deleteCategory(const Category &category);
    void showCardMenu(int row, const QPoint &globalPos);
    CardMenu *cardMenu(int row);

private:
    void refresh();

    // Unlike the model's plain pointer, a QPointer reads as null once the controller is destroyed.
    QPointer<TransactionController> m_controller;
    TitleBar *m_appBar;
    QStackedWidget *m_body;
    QListView *m_list;
    CategoryListModel *m_model;
    CategoryCardDelegate *m_delegate;
    QLabel *m_emptyText;
    QPushButton *m_addButton;
};
