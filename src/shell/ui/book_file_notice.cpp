#include "shell/ui/book_file_notice.h"

#include "db/app_database.h"
#include "widgets/app_theme.h"
#include "widgets/style_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

BookFileNotice::BookFileNotice(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("BookFileNotice"));
    StyleLook::set(this, "look", QStringLiteral("fileNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("BookFileNoticeText"));
    StyleLook::set(m_label, "look", QStringLiteral("fileNoticeText"));
    // The path and reason come from the file system and SQLite: never rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setFont(AppTheme::font(TextStyle::BodyMedium));
    layout->addWidget(m_label, 1);
    setVisible(false);
    watchParent();
    refresh();
    connect(&AppDatabase::instance().changes(), &BookChanges::fileStateChanged, this,
            &BookFileNotice::refresh);
}

QString BookFileNotice::text() const
{
    return m_label->text();
}

void BookFileNotice::refresh()
{
    const BookFileState state = AppDatabase::instance().fileState();
    m_label->setText(state.text);
    // Red for a book that could not be read or whose file is gone, amber for one that can only be read.
    StyleLook::set(this, "state",
                   state.kind == BookFileState::Kind::ReadOnly ? QStringLiteral("readOnly")
                                                               : QStringLiteral("unreadable"));
    setVisible(state.kind != BookFileState::Kind::Writable);
}

void BookFileNotice::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refresh();
}

bool BookFileNotice::event(QEvent *event)
{
    // A window passes its activation on to its visible widgets only, so while hidden the notice
    // hears of it through the widget it sits in.
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QFrame::event(event);
}

void BookFileNotice::watchParent()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool BookFileNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        refresh();
    return QFrame::eventFilter(watched, event);
}
