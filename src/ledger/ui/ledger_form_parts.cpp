/*
 * Shared form parts: a plain-text field that fixes its height from its line count after every
 * change and can show an icon before its first line, the ledger date picker, a clickable date row,
 * and a save button with an overlaid spinner. The field's height and icon position are computed
 * from the font's line spacing and the document margin, so both follow font and style changes.
 */
#include "ledger/ui/ledger_form_parts.h"

#include "core/ports.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/page_keys.h"
#include "widgets/style_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

// Tab moves focus instead of inserting a tab character. The scrollbar is off and the vertical size
// policy is fixed because fit sets the height to hold every line. The first fit gives an empty
// field its minimum height.
GrowingTextEdit::GrowingTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    fit();
}

namespace {
// Horizontal position of the prefix icon from the field's left edge.
constexpr int kPrefixInset = 12;
}

void GrowingTextEdit::setPrefixIcon(const QPixmap &icon)
{
    if (!m_prefixIcon) {
        m_prefixIcon = new QLabel(this);
        m_prefixIcon->setObjectName(QStringLiteral("prefixIcon"));
        m_prefixIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_prefixIcon->setPixmap(icon);
    const QSize size = icon.deviceIndependentSize().toSize();
    m_prefixIcon->setFixedSize(size);
    // The left viewport margin moves the text past the icon; a 20 px icon gives a margin of 28.
    setViewportMargins(size.width() + kPrefixInset - 4, 0, 0, 0);
    placePrefixIcon();
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placePrefixIcon();
}

void GrowingTextEdit::placePrefixIcon()
{
    if (!m_prefixIcon)
        return;
    // Level with the middle of the first line, wherever the frame and the style's padding put the text.
    const int firstLineMiddle =
        viewport()->geometry().top() + int(document()->documentMargin()) + fontMetrics().lineSpacing() / 2;
    // The max keeps an icon taller than the first line from moving above the field's top.
    m_prefixIcon->move(kPrefixInset, std::max(0, firstLineMiddle - m_prefixIcon->height() / 2));
}

// The height is line spacing times the line count (at least 1), plus twice the document margin,
// the top and bottom contents margins and 10, and never less than 44. With 17 px lines, margin 4
// and contents margins of 1: three lines give 51+8+2+10=71, while one line gives 37, raised to 44.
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
    // The upper limit is read from the clock at each call, so it is today's date when the dialog
    // opens.
    return DatePickerDialog::pick(parent, initial, QDate(2020, 1, 1), Ports::clock().now().date(),
                                  BookTheme::brand());
}

DateRow::DateRow(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("dateRow"));
    StyleLook::set(this, "look", QStringLiteral("dateRow"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(BookTheme::icon(BookTheme::Icon::Calendar, BookTheme::brand(), 20).pixmap(20, 20));
    row->addWidget(icon);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("dateText"));
    row->addWidget(m_text, 1);
}

void DateRow::setDate(const QDate &date)
{
    // The locale is fixed to English so the full month name does not follow the system language.
    m_text->setText(QStringLiteral("Date: ") +
                    QLocale(QLocale::English).toString(date, QStringLiteral("dd MMMM, yyyy")));
}

QString DateRow::text() const
{
    return m_text->text();
}

void DateRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the row counts, so a press dragged off the row does not
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

// The button is registered as the page's Enter button. The spinner is a hidden white child of the
// button, and the caller is left to size it.
SaveButton makeSaveButton(bool editing, int height)
{
    auto *button = new QPushButton(editing ? QStringLiteral("Update") : QStringLiteral("Save"));
    button->setObjectName(QStringLiteral("saveButton"));
    PageKeys::setEnterButton(button);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    auto *spinner = new BusySpinner(button, 22, Qt::white);
    spinner->hide();
    return {button, spinner};
}
