#pragma once

#include <QWidget>

// The page of a route name that is not in the route table: "Page Not Found", centred, selectable.
class NotFoundScreen : public QWidget
{
    Q_OBJECT

public:
    explicit NotFoundScreen(QWidget *parent = nullptr);
};
