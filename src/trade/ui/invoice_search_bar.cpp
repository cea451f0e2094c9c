/*
 * Builds the one-line number search: a line edit with a search icon in front and a clear action at
 * the end that shows only while the field holds text. The field's textEdited is passed straight
 * on, so only the user's typing reaches listeners. The clear action empties the field and then
 * emits cleared(), and setText changes the text without any signal from this class.
 */
#include "trade/ui/invoice_search_bar.h"

#include "trade/trade_display.h"
#include "widgets/book_theme.h"
#include "widgets/theme_palette.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

InvoiceSearchBar::InvoiceSearchBar(const QString &hintText, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceSearchBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("invoiceSearchField"));
    m_field->setPlaceholderText(hintText);
    m_field->setFixedHeight(40);
    // A screen reader names the icons' buttons by their actions' texts.
    m_field
        ->addAction(BookTheme::icon(BookTheme::Icon::Search, ThemePalette::grey(), 18),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search"));
    m_clear = m_field->addAction(BookTheme::icon(BookTheme::Icon::Close, ThemePalette::grey(), 18),
                                 QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setText(QStringLiteral("Clear search"));
    // Starts hidden because the field starts empty; the textChanged connection below keeps it in
    // step after typing, clear() or setText().
    m_clear->setVisible(false);
    layout->addWidget(m_field);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_field, &QLineEdit::textEdited, this, &InvoiceSearchBar::textEdited);
    connect(m_clear, &QAction::triggered, this, [this] {
        m_field->clear();
        emit cleared();
    });
    m_field->setProperty("look", QStringLiteral("listSearch"));
}

QString InvoiceSearchBar::text() const
{
    return m_field->text();
}

void InvoiceSearchBar::setText(const QString &text)
{
    // Equal text is left alone; a programmatic setText never emits textEdited, so the caller hears
    // nothing back either way.
    if (m_field->text() != text)
        m_field->setText(text);
}
