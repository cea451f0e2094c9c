#pragma once

#include "db/records.h"

#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

class TitleBar;
class CalculatorTextField;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TransactionController;
class WalletController;

// A sideways strip of chips with a search field in front, from which one item (or none) is chosen.
class ChoiceStrip : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        qint64 id;
        QString name;
    };

    ChoiceStrip(const QString &searchHint, QWidget *parent = nullptr);

    void setItems(const QList<Item> &items);
    // A chosen id stays chosen when the search hides its chip or no chip shows it.
    void setChosen(std::optional<qint64> id);
    std::optional<qint64> chosen() const { return m_chosen; }
    void setAccent(const QColor &accent);
    QLineEdit *searchField() const { return m_search; }
    QPushButton *chip(qint64 id) const;
    // The chips the search leaves visible, by name, in order.
    QStringList visibleNames() const;

signals:
    void chosenChanged(std::optional<qint64> id);

private:
    void restyle();
    void filter();

    QLineEdit *m_search;
    QHBoxLayout *m_chips;
    QList<std::pair<qint64, QPushButton *>> m_buttons;
    std::optional<qint64> m_chosen;
    QColor m_accent;
};

// The entry screen: kind, date and time, category, wallet, amount and description of a new entry
// ("New") or of an existing one ("Update"). Save checks the amount and the description before the
// screen closes, hands the values to TransactionController and closes.
class AddTransactionScreen : public QWidget
{
    Q_OBJECT

public:
    AddTransactionScreen(TransactionController &book, WalletController &wallets,
                         const std::optional<Transaction> &transaction, QWidget *parent = nullptr);
    ~AddTransactionScreen() override;

    bool isEditMode() const { return m_transaction.has_value(); }

    TitleBar *appBar() const { return m_appBar; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *dateButton() const { return m_dateButton; }
    QPushButton *timeButton() const { return m_timeButton; }
    QPushButton *incomeButton() const { return m_incomeButton; }
    QPushButton *expenseButton() const { return m_expenseButton; }
    ChoiceStrip *categoryStrip() const { return m_categories; }
    ChoiceStrip *walletStrip() const { return m_wallets; }
    CalculatorTextField *amountField() const { return m_amount; }
    QLabel *amountError() const { return m_amountError; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLabel *descriptionError() const { return m_descriptionError; }

    bool isIncome() const { return m_isIncome; }
    QDate chosenDate() const { return m_date; }
    QTime chosenTime() const { return m_time; }
    void setChosenDate(const QDate &date);
    void setChosenTime(const QTime &time);
    void setIncome(bool isIncome);

    // Validates and hands over; answers whether it handed over. A press while a save is under
    // way is ignored.
    bool saveTransaction();

    static constexpr int kTitleLimit = 200;

private:
    // Steps of the constructor, in order.
    void startAtEntryOrNow();
    TitleBar *buildTitleBar();
    QWidget *buildForm();
    QLayout *buildDateTimeRow(QWidget *form);
    QWidget *buildKindSwitch(QWidget *form);
    QLayout *buildAmountField(QWidget *form);
    QLayout *buildDescriptionField(QWidget *form);
    void fillFields();
    void connectFields();
    void connectControllers();

    void selectDate();
    void selectTime();
    void refreshKind();
    void refreshStrips();
    void refreshDateTime();

    std::optional<Transaction> m_transaction;
    QPointer<TransactionController> m_controller;
    QPointer<WalletController> m_walletController;
    bool m_isIncome = true;
    QDate m_date;
    QTime m_time;
    bool m_saving = false;

    TitleBar *m_appBar;
    QPushButton *m_save;
    QPushButton *m_dateButton;
    QPushButton *m_timeButton;
    QPushButton *m_incomeButton;
    QPushButton *m_expenseButton;
    QWidget *m_categoryLoading;
    ChoiceStrip *m_categories;
    QWidget *m_walletLoading;
    ChoiceStrip *m_wallets;
    CalculatorTextField *m_amount;
    QLabel *m_amountError;
    QPlainTextEdit *m_description;
    QLabel *m_descriptionError;
};
