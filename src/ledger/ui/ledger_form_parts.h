#pragma once

#include <QDate>
#include <QFrame>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

class BusySpinner;
class QLabel;
class QPushButton;

// Pieces shared by the person form and the entry form.

// A multi-line field that grows with its text, without a line limit.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit GrowingTextEdit(QWidget *parent = nullptr);
    // An icon inside the field's outline, level with the first line, the text starting after it.
    void setPrefixIcon(const QPixmap &icon);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    void placePrefixIcon();

    QLabel *m_prefixIcon = nullptr;
};

// The date picker of the forms: 1 January 2020 to today, with `initial` chosen; nullopt when
// cancelled.
std::optional<QDate> pickLedgerDate(QWidget *parent, const QDate &initial);

// A form's save button ("Update" when an existing row is edited) with its hidden busy spinner.
struct SaveButton
{
    QPushButton *button;
    BusySpinner *spinner;
};
SaveButton makeSaveButton(bool editing, int height);

// A row "Date: dd MMMM, yyyy" with a calendar icon; clicking it runs `clicked`.
class DateRow : public QFrame
{
    Q_OBJECT

public:
    explicit DateRow(QWidget *parent = nullptr);
    void setDate(const QDate &date);
    QString text() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_text;
};
