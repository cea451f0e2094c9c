#pragma once

#include "book/wallet_controller.h"
#include "trade/return_entry.h"
#include "widgets/chip_key.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The return of goods against one sale or purchase: the document's header, its lines with what is
// still returnable, the refund with its wallet, reason, notes and date, and "Process Return", which
// checks, takes the return number, closes the screen and hands the return to the controller.
// AddSaleReturnScreen and AddPurchaseReturnScreen are this screen for each kind.
class ReturnEntryScreen : public QWidget
{
    Q_OBJECT

public:
    ~ReturnEntryScreen() override;

    ReturnEntry &entry() { return *m_entry; }
    QPushButton *processButton() const { return m_process; }
    // The check box of a row (null for a row that is fully returned), its quantity field and the
    // message under it.
    QWidget *rowCheck(int row) const;
    QLineEdit *quantityField(int row) const;
    QString rowMessage(int row) const;
    QStringList rowTexts(int row) const;
    QLineEdit *refundField() const { return m_refund; }
    QLineEdit *reasonField() const { return m_reason; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QLineEdit *walletSearch() const { return m_walletSearch; }
    QList<QPushButton *> walletChips() const { return m_walletChips; }
    QLabel *returnNumberLabel() const;
    QStringList headerTexts() const;
    QStringList summaryTexts() const;

    void saveReturn();
    void selectDate();

protected:
    ReturnEntryScreen(std::unique_ptr<ReturnEntry> entry, PurchaseSalesController &shop,
                      WalletController &wallets, QWidget *parent);

private:
    struct RowWidgets
    {
        QWidget *card = nullptr;
        QWidget *check = nullptr;
        QWidget *quantityBox = nullptr;
        QLineEdit *quantity = nullptr;
        QLabel *message = nullptr;
        QStringList texts;
    };

    void buildTitleBar(QVBoxLayout *layout, bool sale);
    void buildReasonAndRefund(QVBoxLayout *column, bool sale);
    void buildNotesField(QVBoxLayout *column);
    QFrame *buildStockNote();
    QWidget *buildHeader();
    QWidget *buildNumberAndDate();
    QWidget *buildRow(int row);
    void buildQuantityBox(QVBoxLayout *column, RowWidgets &row, int index, const QString &unit);
    QWidget *buildWalletChooser();
    QWidget *buildSummary();
    void showRow(int row);
    void showWallets();
    void showSummary();
    void restyle();

    std::unique_ptr<ReturnEntry> m_entry;
    QPointer<PurchaseSalesController> m_shop;
    QPointer<WalletController> m_wallets;
    QColor m_accent;
    QColor m_headerTint;
    QPushButton *m_process = nullptr;
    QWidget *m_header = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_numberLabel = nullptr;
    QPushButton *m_date = nullptr;
    QList<RowWidgets> m_rows;
    QLineEdit *m_reason = nullptr;
    QLineEdit *m_refund = nullptr;
    QLabel *m_refundMessage = nullptr;
    QWidget *m_walletBox = nullptr;
    QLineEdit *m_walletSearch = nullptr;
    QWidget *m_chipStrip = nullptr;
    QList<QPushButton *> m_walletChips;
    ChipKeys m_walletChipKeys;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_refundValue = nullptr;
    QLabel *m_countValue = nullptr;
    QList<QLabel *> m_summaryLabels;
    bool m_saving = false;
};

class AddSaleReturnScreen : public ReturnEntryScreen
{
    Q_OBJECT

public:
    AddSaleReturnScreen(PurchaseSalesController &shop, WalletController &wallets,
                        const SaleWithDetails &saleDetails, QWidget *parent = nullptr);
};

class AddPurchaseReturnScreen : public ReturnEntryScreen
{
    Q_OBJECT

public:
    AddPurchaseReturnScreen(PurchaseSalesController &shop, WalletController &wallets,
                            const PurchaseWithDetails &purchaseDetails, QWidget *parent = nullptr);
};
