#include "widgets/title_bar.h"

#include "core/ports.h"
#include "widgets/book_theme.h"
#include "widgets/page_keys.h"
#include "widgets/style_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// The shape of a bar button's icon, kept on the button so that a theme change can repaint it.
// (Not "icon": that is the button's own QIcon property.)
constexpr char kIconProperty[] = "titleBarIcon";

} // namespace

TitleBar::TitleBar(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setProperty("role", QStringLiteral("appBar"));
    setFixedHeight(56);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 12, 0);
    layout->setSpacing(6);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedSize(40, 40);
    m_back->setIconSize(QSize(22, 22));
    m_back->setProperty(kIconProperty, int(BookTheme::Icon::Back));
    // Escape is the keyboard's back arrow: focused, the arrow would take a Space typed for a field.
    m_back->setFocusPolicy(Qt::NoFocus);
    connect(m_back, &QToolButton::clicked, this, [] { Ports::navigator().requestBack(); });
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("role", QStringLiteral("title"));
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
    restyle();
}

void TitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString TitleBar::title() const
{
    return m_title->text();
}

void TitleBar::addAction(QWidget *action)
{
    // Reached by Tab, never kept by a click, so that a Space typed afterwards goes to no bar button.
    if (action->focusPolicy() != Qt::NoFocus)
        action->setFocusPolicy(Qt::TabFocus);
    static_cast<QHBoxLayout *>(layout())->addWidget(action, 0, Qt::AlignVCenter);
}

QPushButton *TitleBar::addSaveAction(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QStringLiteral("saveButton"));
    button->setCursor(Qt::PointingHandCursor);
    // Enter presses it.
    button->setFocusPolicy(Qt::NoFocus);
    PageKeys::setEnterButton(button);
    addAction(button);
    return button;
}

QToolButton *TitleBar::addIconAction(BookTheme::Icon icon, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(22, 22));
    button->setProperty(kIconProperty, int(icon));
    addAction(button);
    restyle();
    return button;
}

void TitleBar::restyle()
{
    if (m_restyling)
        return;
    m_restyling = true;
    const QColor iconColor = ThemeShades::current().dark ? ThemeShades::current().text : BookTheme::brand();
    for (QToolButton *button : findChildren<QToolButton *>()) {
        const QVariant shape = button->property(kIconProperty);
        if (!shape.isValid())
            continue;
        StyleLook::set(button, "look", QStringLiteral("icon"));
        button->setIcon(BookTheme::icon(BookTheme::Icon(shape.toInt()), iconColor, 22));
    }
    m_restyling = false;
}

void TitleBar::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}
