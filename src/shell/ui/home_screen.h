#pragma once

#include <QWidget>

// The route "/": the frame a signed-in user works in. Until the home screen with its tabs lands,
// this page shows the app bar with the logo and the way to the settings.
class HomeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit HomeScreen(QWidget *parent = nullptr);
};
