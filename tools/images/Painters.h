#pragma once

#include <QImage>
#include <QList>
#include <QString>

// One picture of the resource bundle: its resource name (no extension) and
// its pixels.
struct NamedImage
{
    QString name;
    QImage image;
};

// Every PNG picture of the bundle, in a fixed order.
QList<NamedImage> drawAllImages();

// The square brand mark at the given size, for the icon container.
QImage drawBrandMark(int size);
