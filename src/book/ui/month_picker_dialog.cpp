/*
 * Builds a month-picking card: a year row with previous and next buttons, a three-column grid of
 * twelve month buttons, and Cancel and Select buttons. Every year or month click goes through
 * setSelected, which forces the date back to the first of a month and calls refresh to redraw the
 * year label and mark the chosen cell. pick runs the dialog on the stack and answers its date only
 * when it was accepted.
 */
#include "book/ui/month_picker_dialog.h"

#include "widgets/book_theme.h"
#include "widgets/style_look.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MonthPickerDialog::MonthPickerDialog(const QDateTime &initialDate, QWidget *parent)
    : OverlayDialog(parent), m_selectedDate(initialDate.date().year(), initialDate.date().month(), 1)
{
    setWindowTitle(QStringLiteral("Select Month"));
    setObjectName(QStringLiteral("monthPickerDialog"));
    setCardWidth(340);

    QWidget *card = this->card();
    auto *layout = contentLayout();
    layout->setSpacing(14);

    auto *title = new QLabel(QStringLiteral("Select Month"), card);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont;
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *yearRow = new QHBoxLayout;
    m_previousYear = new QPushButton(QStringLiteral("‹"), card);
    m_nextYear = new QPushButton(QStringLiteral("›"), card);
    for (QPushButton *b : {m_previousYear, m_nextYear}) {
        b->setFixedSize(36, 36);
        b->setCursor(Qt::PointingHandCursor);
        StyleLook::set(b, "look", QStringLiteral("roundTint"));
    }
    m_yearLabel = new QLabel(card);
    m_yearLabel->setAlignment(Qt::AlignCenter);
    QFont yearFont;
    yearFont.setPixelSize(22);
    yearFont.setWeight(QFont::Bold);
    m_yearLabel->setFont(yearFont);
    yearRow->addWidget(m_previousYear);
    yearRow->addWidget(m_yearLabel, 1);
    yearRow->addWidget(m_nextYear);
    layout->addLayout(yearRow);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // Cells go to row i / 3 and column i % 3; for example i = 7 (August) lands in row 2, column 1,
    // giving four rows of three.
    for (int i = 0; i < 12; ++i) {
        auto *cell = new QPushButton(monthNames().at(i), card);
        cell->setCursor(Qt::PointingHandCursor);
        cell->setFixedHeight(50);
        cell->setMinimumWidth(90);
        connect(cell, &QPushButton::clicked, this,
                [this, i] { setSelected(QDate(m_selectedDate.year(), i + 1, 1)); });
        grid->addWidget(cell, i / 3, i % 3);
        m_monthButtons.append(cell);
    }
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), card);
    m_select = new QPushButton(QStringLiteral("Select"), card);
    StyleLook::set(m_cancel, "look", QStringLiteral("outlinedButton"));
    StyleLook::set(m_select, "look", QStringLiteral("filledButton"));
    StyleLook::set(m_select, "tone", QStringLiteral("brand"));
    for (QPushButton *b : {m_cancel, m_select}) {
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b, 1);
    }
    layout->addLayout(buttons);
    // Enter takes the month shown.
    m_select->setDefault(true);

    connect(m_previousYear, &QPushButton::clicked, this,
            [this] { setSelected(m_selectedDate.addYears(-1)); });
    connect(m_nextYear, &QPushButton::clicked, this, [this] { setSelected(m_selectedDate.addYears(1)); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    // Run once here so the year label and the chosen cell match the initial month before the
    // dialog is first shown.
    refresh();
}

const QStringList &MonthPickerDialog::monthNames()
{
    // Built once on first call and shared by every dialog; its order fixes index i as month i + 1,
    // which monthButton and the grid rely on.
    static const QStringList names{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

std::optional<QDateTime> MonthPickerDialog::pick(const QDateTime &initialDate, QWidget *parent)
{
    MonthPickerDialog dialog(initialDate, parent);
    // The dialog lives on this stack frame, so its date is read here before the dialog is
    // destroyed on return.
    if (!dialog.acceptedFor(parent))
        return std::nullopt;
    return dialog.selectedDate();
}

void MonthPickerDialog::setSelected(const QDate &date)
{
    // Forcing day 1 again keeps m_selectedDate on a first of month whatever date is passed in.
    m_selectedDate = QDate(date.year(), date.month(), 1);
    refresh();
}

void MonthPickerDialog::refresh()
{
    m_yearLabel->setText(QString::number(m_selectedDate.year()));
    for (int i = 0; i < m_monthButtons.size(); ++i) {
        const bool chosen = i + 1 == m_selectedDate.month();
        // Every cell's look and flag are rewritten on each refresh, so the previously chosen cell
        // loses its mark and only the cell at index month − 1 stays chosen.
        StyleLook::set(m_monthButtons[i], "look", QStringLiteral("monthCell"));
        StyleLook::set(m_monthButtons[i], "chosen", chosen);
    }
}
