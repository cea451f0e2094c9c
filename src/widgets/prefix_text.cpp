#include "widgets/prefix_text.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Keeps the prefix level with the field's text whenever the field changes size or style.
class PrefixPlacer : public QObject
{
public:
    PrefixPlacer(QLineEdit *field, QLabel *label) : QObject(field), m_field(field), m_label(label)
    {
        field->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange ||
                                   event->type() == QEvent::FontChange || event->type() == QEvent::Show))
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        constexpr int kGap = 2;
        m_label->adjustSize();
        // Where the line edit starts its text with no margins of ours: inside its frame and style
        // padding, plus the line edit's own small inner margin.
        QStyleOptionFrame option;
        option.initFrom(m_field);
        option.rect = m_field->rect();
        option.lineWidth = m_field->hasFrame()
                               ? m_field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_field)
                               : 0;
        const int textLeft =
            m_field->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_field).left() + 2;
        m_label->move(textLeft, (m_field->height() - m_label->height()) / 2);
        m_field->setTextMargins(m_label->width() + kGap, 0, 0, 0);
    }

    QLineEdit *m_field;
    QLabel *m_label;
};

} // namespace

QLabel *setPrefixText(QLineEdit *field, const QString &text)
{
    auto *label = new QLabel(text, field);
    label->setObjectName(QStringLiteral("prefixText"));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    new PrefixPlacer(field, label);
    return label;
}
