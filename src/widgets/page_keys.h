#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QDialog;
class QStackedWidget;
class QWidget;

// The keyboard of the pages of a page stack and of the dialogs drawn over them, in one place, so
// that every page and dialog answers the keys alike and a page only names what the rules cannot
// guess:
// - A page that opens gives the keyboard to its first field: the field it names, else its first text
//   field in reading order, else the page itself, so that a typed Space never reaches a button the
//   user did not choose. A page that comes back takes the button that opened the page it comes
//   back from, when that button takes the keyboard by Tab, else the widget that had it last.
// - Escape that no widget of a page uses is the user's back action.
// - Enter that no widget of a page uses presses the focused button, else the page's enter button
//   (the title bar's save action), never while a dialog is open over the page. Ctrl+Enter presses
//   a form's enter button wherever its keyboard is.
// - A page whose focused widget goes (a rebuilt row) takes the keyboard itself.
// - A dialog over the pages takes the keyboard while it is open (its named field, its first text
//   field, else its default answer) and gives it back when it closes; Escape and Enter are the
//   dialog's own.
// - Tab leaves multi-line fields, and Tab walks in reading order (focusNext, called by the window).
// - A page with an enter button is a form: what its fields hold when the user first touches it
//   (key or mouse) is what it opened with, whatever the page filled in by itself before; the user's
//   back action on a form that differs from it asks "Discard changes?" first (mayLeave).
class PageKeys : public QObject
{
    Q_OBJECT

public:
    // `back` is the user's back action; dialogs are those drawn over the widget that holds `pages`.
    PageKeys(QStackedWidget *pages, std::function<void()> back, QObject *parent = nullptr);

    // Notes where the keyboard of the page the stack shows is, and takes it from the page, before
    // the page is covered or closed (called before every change of page).
    void pageLeaving();
    // Gives the keyboard to the page the stack shows now (called after every change of page).
    void pageShown();

    // What a page or dialog may name: the widget that takes the keyboard when it opens, and the
    // button that Enter presses.
    static void setFirstField(QWidget *field);
    static void setEnterButton(QAbstractButton *button);
    // A field that only filters what a form offers (a wallet search): no part of what it holds.
    static void setFilterField(QWidget *field);

    // Whether the user's back action may close `page`: true at once for a page that is no form or
    // holds what it opened with; otherwise asks "Discard changes?" ("Keep editing" the default).
    static bool mayLeave(QWidget *page);
    // A form that stays open after it saved: what it holds now is what it opened with.
    static void formSaved(QWidget *page);

    // The widget that takes the keyboard when `scope` (a page or dialog) opens; null when none.
    static QWidget *firstField(QWidget *scope);
    // The widgets of `scope` that Tab reaches, in reading order: line by line from the top, each line
    // from the left, a scroll area's content in its place as laid out, however far it is scrolled.
    static QList<QWidget *> readingOrder(QWidget *scope);
    // Moves the focus to the next (or previous) widget in reading order of the dialog open over
    // `pages`, else of the page it shows; false when there is none to move to.
    static bool focusNext(QStackedWidget *pages, bool forward);
    // Scrolls every scroll area around `widget`, up to `scope`, so that it shows whole with the label
    // that names it.
    static void revealWhole(QWidget *widget, const QWidget *scope);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageHidden(QWidget *page);
    void userTouched(QObject *receiver);
    void keepKeyboard();
    void dialogShown(QDialog *dialog);
    void dialogHidden(QDialog *dialog);
    bool pressEnter(QWidget *page);
    void saveByKeys(QWidget *page);

    QStackedWidget *m_pages;
    QPointer<QWidget> m_host;
    std::function<void()> m_back;
    // Per page, the widget that had the keyboard last; pages not in it open on their first field.
    QHash<const QWidget *, QPointer<QWidget>> m_lastFocus;
    // The button the user's last mouse press went to, when the user has pressed no key since.
    QPointer<QAbstractButton> m_pressed;
    // Per dialog over the pages, the widget that had the keyboard before it opened.
    QHash<const QObject *, QPointer<QWidget>> m_focusBefore;
    // The page the window opens on, while the window is still to show it.
    QPointer<QWidget> m_shownLater;
};
