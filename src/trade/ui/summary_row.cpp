/*
 * Lays out one row: a stretching label and a right-aligned amount label. The amount text is
 * rebuilt each time from the stored prefix and suffix, so setAmount changes only the number
 * between them.
 */
#include "trade/ui/summary_row.h"

#include "trade/trade_text.h"
#include "trade/ui/trade_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

SummaryRow::SummaryRow(const QString &label, double amount, bool isBold, const QString &prefix,
                       const QString &suffix, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label)), m_amount(new QLabel), m_prefix(prefix), m_suffix(suffix)
{
    setObjectName(QStringLiteral("summaryRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    m_label->setTextFormat(Qt::PlainText);
    m_amount->setTextFormat(Qt::PlainText);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Emphasised rows make both labels 16-point bold; other rows grey the label through the ink
    // property and make only the amount demi-bold.
    if (isBold) {
        setTextFont(m_label, 16, QFont::Bold);
        setTextFont(m_amount, 16, QFont::Bold);
    } else {
        m_label->setProperty("ink", QStringLiteral("darkGrey"));
        setTextFont(m_amount, 0, QFont::DemiBold);
    }
    row->addWidget(m_label, 1);
    row->addWidget(m_amount);
    // The first text goes through setAmount, so it is formatted like every later update: prefix
    // "Rs " with amount 3.5 reads "Rs 3.50/-".
    setAmount(amount);
}

void SummaryRow::setLabel(const QString &label)
{
    m_label->setText(label);
}

void SummaryRow::setAmount(double amount)
{
    m_amount->setText(m_prefix + TradeText::twoDecimals(amount) + m_suffix);
}

QString SummaryRow::labelText() const
{
    return m_label->text();
}

QString SummaryRow::amountText() const
{
    return m_amount->text();
}
