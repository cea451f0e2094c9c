#include "ledger/ui/ledger_form_parts.h"

#include "core/ports.h"
#include "ledger/ui/busy_spinner.h"
#include "ledger/ui/ledger_style.h"
#include "shell/ui/date_time_picker_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

FormTitleBar::FormTitleBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    m_back = new QPushButton;
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setFlat(true);
    m_back->setFixedSize(40, 40);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QPushButton::clicked, this, [] { Ports::navigator().back(); });
    row->addWidget(m_back);
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("title"));
    row->addWidget(m_title, 1);
    restyle();
}

void FormTitleBar::restyle()
{
    const bool dark = LedgerStyle::isDark(this);
    const QColor text = LedgerStyle::textColor(this);
    setStyleSheet(QStringLiteral("QWidget#titleBar{background:%1;border-bottom:1px solid %2;}"
                                 "QLabel#title{font-size:18px;font-weight:500;color:%3;}")
                      .arg(LedgerStyle::rgba(LedgerStyle::cardBackground(this)),
                           LedgerStyle::rgba(LedgerStyle::tint(LedgerStyle::grey(), 60)),
                           LedgerStyle::rgba(text)));
    m_back->setStyleSheet(LedgerStyle::iconButton());
    m_back->setIcon(LedgerStyle::icon(LedgerStyle::Glyph::Back, dark ? text : LedgerStyle::brand(), 22));
    m_back->setIconSize(QSize(22, 22));
}

GrowingTextEdit::GrowingTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    fit();
}

QSize GrowingTextEdit::sizeHint() const
{
    const int lines = qMax(1, document()->lineCount());
    const int height = fontMetrics().lineSpacing() * lines + 2 * int(document()->documentMargin()) +
                       contentsMargins().top() + contentsMargins().bottom() + 10;
    return {200, qMax(44, height)};
}

void GrowingTextEdit::fit()
{
    setFixedHeight(sizeHint().height());
}

std::optional<QDate> pickLedgerDate(QWidget *parent, const QDate &initial)
{
    return DatePickerDialog::pick(parent, initial, QDate(2020, 1, 1), Ports::clock().now().date(),
                                  LedgerStyle::brand());
}

DateRow::DateRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dateRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(LedgerStyle::icon(LedgerStyle::Glyph::Calendar, LedgerStyle::brand(), 20).pixmap(20, 20));
    row->addWidget(icon);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("dateText"));
    row->addWidget(m_text, 1);
}

void DateRow::setDate(const QDate &date)
{
    m_text->setText(QStringLiteral("Date: ") +
                    QLocale(QLocale::English).toString(date, QStringLiteral("dd MMMM, yyyy")));
}

QString DateRow::text() const
{
    return m_text->text();
}

void DateRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

SaveButton makeSaveButton(bool editing, int height)
{
    auto *button = new QPushButton(editing ? QStringLiteral("Update") : QStringLiteral("Save"));
    button->setObjectName(QStringLiteral("saveButton"));
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    auto *spinner = new BusySpinner(button, 22, Qt::white);
    spinner->hide();
    return {button, spinner};
}
