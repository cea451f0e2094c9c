#pragma once

#include "book/ui/reorderable_list_model.h"
#include "db/records.h"
#include "widgets/card_row_delegate.h"
#include "widgets/overlay_dialog.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

class CardMenu;
class TitleBar;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class WalletController;

// The wallets of WalletController as list rows.
class WalletListModel : public NamedRecordListModel<Wallet>
{
    Q_OBJECT

public:
    explicit WalletListModel(WalletController *controller, QObject *parent = nullptr);
    const Wallet &walletAt(int row) const { return recordAt(row); }

protected:
    const QList<Wallet> &records() const override;
    void reorder(int oldIndex, int newIndex) override;

private:
    WalletController *m_controller;
};

// Paints a wallet card: icon, name with the "Default" badge, balance, default button and menu.
class WalletCardDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    explicit WalletCardDelegate(QObject *parent);

    static QRect defaultButtonRect(const QRect &rowRect);

signals:
    void defaultRequested(int row);

protected:
    void paintContent(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                      const QRect &card, bool dark) const override;
    bool takeLeftClick(const QPoint &pos, const QRect &rowRect, int row) override;
};

// "Add Wallet" (no wallet) or "Edit Wallet": name and balance, checked before it closes.
class WalletFormDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit WalletFormDialog(const std::optional<Wallet> &wallet, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *balanceField() const { return m_balance; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *balanceError() const { return m_balanceError; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Writes the trimmed name and the balance once they pass the dialog's checks; the dialog closes
    // only when it answers true, so a refusal is told over what was typed.
    void onSave(std::function<bool(const QString &name, double balance)> save) { m_save = std::move(save); }

private:
    void submit();

    std::function<bool(const QString &, double)> m_save;
    QLineEdit *m_name;
    QLineEdit *m_balance;
    QLabel *m_nameError;
    QLabel *m_balanceError;
    QPushButton *m_action;
    QPushButton *m_cancel;
};

// "Fund Transfer": a source and a destination wallet and an amount.
class TransferDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit TransferDialog(WalletController *controller, QWidget *parent = nullptr);
    ~TransferDialog() override;

    QComboBox *fromBox() const { return m_from; }
    QComboBox *toBox() const { return m_to; }
    QLineEdit *amountField() const { return m_amount; }
    QLabel *amountError() const { return m_amountError; }
    QPushButton *transferButton() const { return m_transfer; }

    // Makes the transfer once the amount passes the dialog's checks; the dialog closes only when it
    // answers true, so a refusal (a short balance) is told over what was chosen.
    void onSave(std::function<bool(qint64 fromWalletId, qint64 toWalletId, double amount)> save)
    {
        m_save = std::move(save);
    }

private:
    void repopulate();
    void submit();
    std::optional<qint64> chosen(QComboBox *box) const;

    QPointer<WalletController> m_controller;
    std::function<bool(qint64, qint64, double)> m_save;
    std::optional<qint64> m_fromId;
    std::optional<qint64> m_toId;
    QComboBox *m_from;
    QComboBox *m_to;
    QLineEdit *m_amount;
    QLabel *m_amountError;
    QPushButton *m_transfer;
    bool m_populating = false;
};

// "Wallets Management": the wallets with their total, default mark, edit, delete, drag to
// reorder, and transfers.
class WalletScreen : public QWidget
{
    Q_OBJECT

public:
    explicit WalletScreen(WalletController &wallets, QWidget *parent = nullptr);
    ~WalletScreen() override;

    QListView *listView() const { return m_list; }
    WalletListModel *listModel() const { return m_model; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *transferButton() const { return m_transferButton; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *emptyText() const { return m_emptyText; }

    WalletFormDialog *showAddWalletDialog();
    WalletFormDialog *showEditWalletDialog(const Wallet &wallet);
    void showDeleteConfirmation(const Wallet &wallet);
    TransferDialog *showTransferDialog();
    void showCardMenu(int row, const QPoint &globalPos);
    CardMenu *cardMenu(int row);

    // "#,##0.##" followed by "/-".
    static QString moneyText(double amount);
    // Brand green at zero or more, red below.
    static QColor totalColor(double total);

private:
    void refresh();

    QPointer<WalletController> m_controller;
    TitleBar *m_appBar;
    QStackedWidget *m_body;
    QFrame *m_totalCard;
    QLabel *m_total;
    QListView *m_list;
    WalletListModel *m_model;
    WalletCardDelegate *m_delegate;
    QLabel *m_emptyText;
    QPushButton *m_addButton;
    QPushButton *m_transferButton;
};
