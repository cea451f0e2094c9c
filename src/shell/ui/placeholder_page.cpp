/*
 * Builds a page with a title bar over a centred, wrapped, muted note. The bar's back button is
 * hidden when the navigator's stack holds nothing below this page.
 */
#include "shell/ui/placeholder_page.h"

#include "core/ports.h"
#include "widgets/app_theme.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, const QString &note, QWidget *parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new TitleBar(title);
    // The back button is kept so showEvent can decide its visibility again on each show, because
    // the stack may have changed since the page was built.
    m_back = bar->backButton();
    layout->addWidget(bar);

    auto *body = new QLabel(note);
    body->setTextFormat(Qt::PlainText);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setProperty("role", QStringLiteral("muted"));
    body->setFont(AppTheme::font(TextStyle::BodyLarge));
    layout->addWidget(body, 1);
}

void PlaceholderPage::showEvent(QShowEvent *event)
{
    // A page with nothing below it has nowhere to go back to.
    m_back->setVisible(Ports::navigator().stack().size() > 1);
    QWidget::showEvent(event);
}
