#pragma once

#include <QWidget>

class QLabel;

// A label at the left and prefix + the amount with exactly two decimals + suffix at the right
// (1250 with the suffix "/-" reads 1250.00/-). An emphasised row (totals) is larger and bold.
class SummaryRow : public QWidget
{
    Q_OBJECT

public:
    SummaryRow(const QString &label, double amount, bool isBold = false, const QString &prefix = {},
               const QString &suffix = QStringLiteral("/-"), QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setAmount(double amount);
    QString labelText() const;
    QString amountText() const;

private:
    QLabel *m_label;
    QLabel *m_amount;
    QString m_prefix;
    QString m_suffix;
};
