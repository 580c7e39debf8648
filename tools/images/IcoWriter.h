#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Writes a Windows icon container: images up to 48 pixels as 32-bit DIBs with
// an AND mask (read by every Windows version), larger ones as embedded PNG.
QByteArray writeIco(const QList<QImage>& images);
