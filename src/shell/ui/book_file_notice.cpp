#include "shell/ui/book_file_notice.h"

#include "db/app_database.h"
#include "widgets/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

BookFileNotice::BookFileNotice(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("BookFileNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("BookFileNoticeText"));
    // The path and reason come from the file system and SQLite: never rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setFont(AppTheme::font(TextStyle::BodyMedium));
    layout->addWidget(m_label, 1);
    setVisible(false);
    refresh();
}

QString BookFileNotice::text() const
{
    return m_label->text();
}

void BookFileNotice::refresh()
{
    const BookFileState state = AppDatabase::instance().fileState();
    m_unreadable = state.kind == BookFileState::Kind::Unreadable;
    m_label->setText(state.text);
    restyle();
    setVisible(state.kind != BookFileState::Kind::Writable);
}

void BookFileNotice::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refresh();
}

void BookFileNotice::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void BookFileNotice::restyle()
{
    const bool dark = AppTheme::isDark();
    // Red for a book that could not be read, amber for one that can only be read.
    const QString background = m_unreadable ? (dark ? QStringLiteral("#5c1f1f") : QStringLiteral("#fdecea"))
                                            : (dark ? QStringLiteral("#4d3b12") : QStringLiteral("#fff4e0"));
    const QString foreground = m_unreadable ? (dark ? QStringLiteral("#ffd7d3") : QStringLiteral("#8c1d18"))
                                            : (dark ? QStringLiteral("#ffe2a8") : QStringLiteral("#6b4500"));
    const QString sheet =
        QStringLiteral("#BookFileNotice { background: %1; } #BookFileNoticeText { color: %2; }")
            .arg(background, foreground);
    // Setting a style sheet changes the palette again: only a real change may set it.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}
