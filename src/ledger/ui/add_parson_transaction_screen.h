#pragma once

#include "db/records.h"
#include "widgets/chip_key.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

class BusySpinner;
class CalculatorTextField;
class DateRow;
class TitleBar;
class GrowingTextEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class WalletController;

// Records one ledger entry for a person (given or received, optionally through a wallet) or edits
// one; saving moves the wallet, reloads the ledger and wallet controllers and closes the form.
class AddParsonTransactionScreen : public QWidget
{
    Q_OBJECT

public:
    // The wallet strip lists `wallets` (none: no strip).
    AddParsonTransactionScreen(qint64 personId, std::optional<LedgerTransaction> transaction,
                               WalletController *wallets, QWidget *parent = nullptr);
    ~AddParsonTransactionScreen() override;

    bool isEditMode() const { return m_transaction.has_value(); }
    qint64 personId() const { return m_personId; }
    CalculatorTextField *amountField() const { return m_amount; }
    GrowingTextEdit *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *typeButton(const QString &type) const;
    QLineEdit *walletSearch() const { return m_walletSearchField; }
    QList<QPushButton *> walletChips() const { return m_walletChips; }
    std::optional<qint64> selectedWalletId() const { return m_selectedWalletId; }
    QString selectedType() const { return m_selectedType; }
    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime &date);
    void setSelectedType(const QString &type);
    void chooseWallet(qint64 walletId);

    void selectDate();
    void saveTransaction();

private:
    void validateAmount();
    QWidget *buildTypeButtons();
    QWidget *buildWalletStrip();
    QWidget *buildDateSelection();
    QWidget *buildSaveButton();
    void showWallets();
    void showType();
    void showSaveButton();
    void setSaving(bool saving);

    qint64 m_personId;
    std::optional<LedgerTransaction> m_transaction;
    QPointer<WalletController> m_walletList;
    // The entry written by an earlier press whose later steps failed: a new press updates it
    // rather than adding it, or moving its wallet, a second time.
    std::optional<qint64> m_savedId;
    TitleBar *m_titleBar;
    QWidget *m_typeTrack;
    QPushButton *m_payable;
    QPushButton *m_receivable;
    CalculatorTextField *m_amount;
    GrowingTextEdit *m_description;
    QWidget *m_walletArea;
    QScrollArea *m_walletScroll;
    QHBoxLayout *m_walletRow;
    QLineEdit *m_walletSearchField;
    QList<QPushButton *> m_walletChips;
    ChipKeys m_walletChipKeys;
    BusySpinner *m_walletSpinner;
    DateRow *m_dateRow;
    QPushButton *m_save;
    BusySpinner *m_saveSpinner;
    QDateTime m_selectedDate;
    QString m_selectedType = QStringLiteral("given");
    bool m_isSaving = false;
    bool m_isAmountValid = false;
    std::optional<qint64> m_selectedWalletId;
    QString m_walletSearch;
};
