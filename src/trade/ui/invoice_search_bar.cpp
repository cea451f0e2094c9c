#include "trade/ui/invoice_search_bar.h"

#include "core/app_colors.h"
#include "trade/trade_display.h"
#include "widgets/book_theme.h"
#include "widgets/theme_palette.h"

#include <QAction>
#include <QEvent>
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
    m_field->addAction(BookTheme::icon(BookTheme::Icon::Search, ThemePalette::grey(), 18),
                       QLineEdit::LeadingPosition);
    m_clear = m_field->addAction(BookTheme::icon(BookTheme::Icon::Close, ThemePalette::grey(), 18),
                                 QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setVisible(false);
    layout->addWidget(m_field);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_field, &QLineEdit::textEdited, this, &InvoiceSearchBar::textEdited);
    connect(m_clear, &QAction::triggered, this, [this] {
        m_field->clear();
        emit cleared();
    });
    restyle();
}

QString InvoiceSearchBar::text() const
{
    return m_field->text();
}

void InvoiceSearchBar::setText(const QString &text)
{
    if (m_field->text() != text)
        m_field->setText(text);
}

void InvoiceSearchBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    static bool restyling = false;
    if (event->type() == QEvent::PaletteChange && !restyling) {
        restyling = true;
        restyle();
        restyling = false;
    }
}

void InvoiceSearchBar::restyle()
{
    const bool dark = ThemePalette::isDark(this);
    const QString sheet =
        QStringLiteral(
            "QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:0 6px;}"
            "QLineEdit:focus{border:1.5px solid %4;}")
            .arg(ThemePalette::rgba(palette().color(QPalette::Base)),
                 ThemePalette::rgba(palette().color(QPalette::Text)),
                 ThemePalette::rgba(ThemePalette::tint(ThemePalette::grey(), dark ? 90 : 70)),
                 ThemePalette::rgba(AppColors::appBrandColor));
    if (m_field->styleSheet() != sheet)
        m_field->setStyleSheet(sheet);
}
