#pragma once

#include "widgets/book_theme.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class PurchaseSalesController;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class EmptyState;
struct Party;
struct Product;

// The rows a selection dialog lists: the source list narrowed by the search text, in the source's
// order. Non-template, so that one dialog and one delegate serve every item type; the typed part is
// SelectionSource<T> below.
class SelectionRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        SubtitleRole = Qt::UserRole + 1,
        TrailingRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The search text as typed: not trimmed, case left to the filter.
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }
    // Index into the source list of a listed row.
    int sourceIndex(int row) const { return m_rows.at(row); }
    // Reads the source list again (the controller reloaded it) under the current search text.
    void refresh();

protected:
    virtual int sourceCount() const = 0;
    virtual bool matches(int sourceIndex, const QString &query) const = 0;
    virtual QString title(int sourceIndex) const = 0;
    virtual QString subtitle(int sourceIndex) const = 0;
    virtual QString trailing(int sourceIndex) const = 0;
    // Takes a fresh copy of the source list.
    virtual void takeSource() = 0;

private:
    QString m_query;
    QList<int> m_rows;
};

// A typed source: `items` answers the list as the controller holds it now; `filter` tells whether
// an item matches the search text; `row` gives an item's title, subtitle and trailing text.
template <class T> class SelectionSource : public SelectionRows
{
public:
    struct RowTexts
    {
        QString title, subtitle, trailing;
    };

    SelectionSource(std::function<QList<T>()> items, std::function<bool(const T &, const QString &)> filter,
                    std::function<RowTexts(const T &)> row, QObject *parent = nullptr)
        : SelectionRows(parent), m_items(std::move(items)), m_filter(std::move(filter)), m_row(std::move(row))
    {
        refresh();
    }

    const T &itemAt(int row) const { return m_list.at(sourceIndex(row)); }

protected:
    int sourceCount() const override { return int(m_list.size()); }
    bool matches(int index, const QString &query) const override { return m_filter(m_list.at(index), query); }
    QString title(int index) const override { return m_row(m_list.at(index)).title; }
    QString subtitle(int index) const override { return m_row(m_list.at(index)).subtitle; }
    QString trailing(int index) const override { return m_row(m_list.at(index)).trailing; }
    void takeSource() override { m_list = m_items(); }

private:
    std::function<QList<T>()> m_items;
    std::function<bool(const T &, const QString &)> m_filter;
    std::function<RowTexts(const T &)> m_row;
    QList<T> m_list;
};

// The full-page picker of the entry screens: a search field, an add button that opens the matching
// add screen while the picker stays open beneath it, and the list, which follows the controller's
// list as it reloads. A tap on a row, or Enter on the highlighted row (the first match until the
// arrow keys move the highlight), closes the page and reports that item; the × button, Escape and
// the back action close it without a choice.
//
// It opens as a page of the navigator (so the add screen stacks above it and returns to it).
class SearchableSelectionDialog : public QWidget
{
    Q_OBJECT

public:
    struct Settings
    {
        QString title;
        QString searchHint;
        QString emptyMessage;
        BookTheme::Icon emptyIcon = BookTheme::Icon::Product;
        QColor accentColor;
        std::function<void()> onAddNew;
        QString addNewTooltip;
    };

    // The add button redraws the list this long after it opened the add screen.
    static constexpr int addRefreshMs = 500;

    // Opens a dialog over `rows` (which it takes over); `picked(row)` runs with the listed row that
    // was tapped, after the dialog has closed.
    static void open(const Settings &settings, SelectionRows *rows, std::function<void(int row)> picked);

    // The four pickers of the entry screens. `onPicked` runs with the chosen item.
    static void pickParty(PurchaseSalesController *controller, const QString &type, const QColor &accent,
                          std::function<void(const Party &)> onPicked);
    static void pickProduct(PurchaseSalesController *controller, bool salePrice, const QColor &accent,
                            std::function<void(const Product &)> onPicked);
    // The search filter of every picker: the name, lower-cased, contains the text, lower-cased.
    static bool nameMatches(const QString &name, const QString &query);

    SearchableSelectionDialog(const Settings &settings, SelectionRows *rows,
                              std::function<void(int row)> picked, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *closeButton() const { return m_close; }
    QListView *list() const { return m_list; }
    SelectionRows *rows() const { return m_rows; }
    EmptyState *emptyState() const { return m_empty; }
    // Taps the listed row: closes the dialog with its item.
    void choose(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Construction steps, top to bottom.
    void buildTitleBar(QVBoxLayout *outer);
    void buildSearchRow(QVBoxLayout *outer);
    void buildPages(QVBoxLayout *outer);

    void refresh();

    Settings m_settings;
    SelectionRows *m_rows;
    std::function<void(int)> m_picked;
    QLineEdit *m_search;
    QToolButton *m_add;
    QToolButton *m_close;
    QStackedWidget *m_pages;
    EmptyState *m_empty;
    QListView *m_list;
    bool m_closing = false;
};
