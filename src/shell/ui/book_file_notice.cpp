#include "shell/ui/book_file_notice.h"

#include "db/app_database.h"
#include "widgets/app_theme.h"
#include "widgets/style_look.h"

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
    m_label->setText(state.text);
    // Red for a book that could not be read, amber for one that can only be read.
    StyleLook::set(this, "state",
                   state.kind == BookFileState::Kind::Unreadable ? QStringLiteral("unreadable")
                                                                 : QStringLiteral("readOnly"));
    setVisible(state.kind != BookFileState::Kind::Writable);
}

void BookFileNotice::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refresh();
}
