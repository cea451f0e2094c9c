#pragma once

#include "core/controller.h"
#include "trade/document_entry_form.h"
#include "widgets/chip_key.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class CalculatorTextField;
class LedgerController;
class LedgerPersonSelector;
class PurchaseSalesController;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SummaryRow;
class TitleBar;
class WalletController;

// One item row of the entry form: its product button and, once a product is chosen, the quantity
// and unit price fields, the stock notices (sale) and the line total.
class ItemRowWidget : public QFrame
{
    Q_OBJECT

public:
    ItemRowWidget(DocumentEntryForm *form, int row, const QColor &accent, QWidget *parent = nullptr);

    QPushButton *productButton() const { return m_product; }
    QToolButton *removeButton() const { return m_remove; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *priceField() const { return m_price; }
    QLabel *notice() const { return m_notice; }
    QLabel *statusLine() const { return m_status; }
    QLabel *totalLine() const { return m_total; }
    QLabel *maxLine() const { return m_max; }
    QString quantityErrorText() const;
    QString priceErrorText() const;
    // Follows the form's figures; `showErrors` once a save was tried.
    void refresh(bool showErrors);

signals:
    void productRequested(int row);

private:
    void buildHeader(QVBoxLayout *column, int row);
    void buildFields(QVBoxLayout *column, const ItemInput &item);
    void buildStatusRow(QVBoxLayout *column);

    DocumentEntryForm *m_form;
    int m_row;
    QColor m_accent;
    QPushButton *m_product;
    QToolButton *m_remove = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_price = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_max = nullptr;
    QLabel *m_quantityError = nullptr;
    QLabel *m_priceError = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_total = nullptr;
};

// The one entry form of sales and purchases (the screens below only name their kind): invoice
// number and date, the party card, the item rows, costs, discount, paid amount and VAT, the wallet
// strip, the ledger person strip, notes, and the live summary with the due. Save runs the form's
// save sequence; the page closes itself before the controller posts.
class EntryFormScreen : public QWidget
{
    Q_OBJECT

public:
    // `ledger` gives the person strip its ledger, held by the strip.
    EntryFormScreen(DocumentEntryForm::Kind kind, PurchaseSalesController &shop, WalletController &wallets,
                    const MadeFor<LedgerController> &ledger, QWidget *parent = nullptr);
    ~EntryFormScreen() override;

    DocumentEntryForm *form() const { return m_form; }
    TitleBar *titleBar() const { return m_titleBar; }
    QPushButton *saveButton() const { return m_save; }
    QLineEdit *invoiceField() const { return m_invoice; }
    QPushButton *dateButton() const { return m_dateButton; }
    QPushButton *partyCard() const { return m_partyCard; }
    QToolButton *partyClear() const { return m_partyClear; }
    CalculatorTextField *amountField(DocumentEntryForm::Field field) const
    {
        return m_amounts.value(int(field));
    }
    QString fieldErrorText(DocumentEntryForm::Field field) const;
    QLabel *vatAmountLabel() const { return m_vatAmount; }
    QPlainTextEdit *notesField() const { return m_notes; }
    LedgerPersonSelector *personSelector() const { return m_persons; }
    QList<ItemRowWidget *> itemRows() const { return m_rows; }
    QPushButton *addItemButton() const { return m_addItem; }
    QLabel *keysHint() const { return m_keysHint; }
    QList<QPushButton *> walletChips() const { return m_walletChips; }
    QLineEdit *walletSearch() const { return m_walletSearch; }
    // The messages under the wallet strip and under the summary; "" when hidden.
    QString walletErrorText() const;
    QString totalErrorText() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    SummaryRow *summaryRow(const QString &name) const;
    QLabel *dueLabel() const { return m_due; }

    void selectParty();
    void selectProduct(int row);
    void selectDate();
    void save();

protected:
    // Enter in an item's fields moves on (to a new item after the last) rather than posting.
    void keyPressEvent(QKeyEvent *event) override;
    // Edit mode: fills the form from the stored document.
    void openStored(const SaleWithDetails &details);
    void openStored(const PurchaseWithDetails &details);
    QColor accent() const { return m_accent; }

private:
    // Construction steps, in the order the page is laid out.
    void buildTitleBar(QVBoxLayout *outer, bool sale);
    void buildInvoiceHeader(QVBoxLayout *column);
    void buildPartyRow(QVBoxLayout *column);
    void buildItemArea(QVBoxLayout *column);
    QVBoxLayout *makeAmountField(DocumentEntryForm::Field field, const QString &label);
    void buildAmountFields(QVBoxLayout *column);
    void buildWalletStrip(QVBoxLayout *column);
    void buildPersonsAndNotes(QVBoxLayout *column, const MadeFor<LedgerController> &ledger);
    void buildSummaryCard(QVBoxLayout *column);
    void connectForm();

    void buildRows();
    bool moveOnFromItem();
    void revealFirstError();
    void focusQuantityOf(qint64 productId);
    void refresh();
    void refreshWallets();
    void addWalletChip(const QString &name, std::optional<qint64> id, bool chosen);
    // The chosen wallet when the strip does not list it (a stored document's wallet in the trash),
    // so that the user sees where the payment stays and can clear it; its chip text then.
    QString unlistedChosenWallet() const;
    void syncField(QLineEdit *field, const QString &text);

    DocumentEntryForm *m_form;
    // The registry may close these before the page goes (at exit).
    QPointer<PurchaseSalesController> m_controller;
    QPointer<WalletController> m_wallets;
    QColor m_accent;
    bool m_showErrors = false;
    TitleBar *m_titleBar;
    QScrollArea *m_scroll;
    QPushButton *m_save;
    QLineEdit *m_invoice;
    QLabel *m_invoiceError;
    QPushButton *m_dateButton;
    QPushButton *m_partyCard;
    QToolButton *m_partyClear;
    QVBoxLayout *m_rowsLayout;
    QList<ItemRowWidget *> m_rows;
    QPushButton *m_addItem;
    QLabel *m_keysHint;
    QHash<int, CalculatorTextField *> m_amounts;
    QHash<int, QLabel *> m_amountErrors;
    QLabel *m_vatAmount;
    QWidget *m_walletStrip;
    QLineEdit *m_walletSearch;
    QWidget *m_walletChipBox;
    QList<QPushButton *> m_walletChips;
    // What the chips show, with the text colour they were drawn in (their icon takes it).
    ChipKeys m_walletChipKeys;
    QRgb m_walletChipText = 0;
    QLabel *m_walletError;
    LedgerPersonSelector *m_persons;
    QPlainTextEdit *m_notes;
    QHash<QString, SummaryRow *> m_summary;
    QLabel *m_dueTitle;
    QLabel *m_due;
    QFrame *m_dueBox;
    QLabel *m_totalError;
};
