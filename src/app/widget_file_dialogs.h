#pragma once

#include "core/ports.h"

class QWidget;

class WidgetFileDialogs : public FileDialogs
{
public:
    explicit WidgetFileDialogs(QWidget *parent) : m_parent(parent) {}
    std::optional<QString> openFile(const QString &title, const QStringList &extensions) override;

private:
    QWidget *m_parent;
};
