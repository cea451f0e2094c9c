#pragma once

#include <QWidget>

class QAction;
class QLineEdit;

// The one-line number search of the trade lists: a search icon at the start, the hint in light
// grey, and a cross at the end while the field holds text. The cross empties the field and then
// reports cleared() without a textEdited(); 16 from the sides and 12 below what stands above.
class InvoiceSearchBar : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceSearchBar(const QString &hintText, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QAction *clearAction() const { return m_clear; }
    QString text() const;
    // Sets the text without reporting it, as a caller that owns the text does.
    void setText(const QString &text);

signals:
    // The field's new text after each edit by the user.
    void textEdited(const QString &text);
    void cleared();

private:
    QLineEdit *m_field;
    QAction *m_clear;
};
