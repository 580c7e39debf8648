#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// One screen the renderer can draw: its name (the PNG's file name without
// extension), what it shows, and the function that builds and paints it.
// To add a screen, write a function returning its picture and add one row to
// the table in Screens.cpp.
struct Screen
{
    QString name;
    QString description;
    std::function<QImage()> render;
};

const QList<Screen>& screens();

// Paints a top-level widget (shadow band included) over a desktop-like
// backdrop, after its layouts and style sheet have settled.
QImage renderOnDesktop(class QWidget* window);
