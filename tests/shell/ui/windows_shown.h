#pragma once

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

// Every window other than `main` that shows while it lives, named by class and object name. A part
// of a page shown before it was put into the page shows as a window of its own on the desktop.
class WindowsShown : public QObject
{
public:
    explicit WindowsShown(const QWidget *main) : m_main(main) { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            if (widget->isWindow() && widget != m_main)
                names << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                             widget->objectName();
        }
        return false;
    }

private:
    const QWidget *m_main;
};
