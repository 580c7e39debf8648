#pragma once

#include "SBaseStyleDialog.h"

#include <QFont>
#include <QMap>
#include <QString>

class QCustomPlot;

// The statistics chart: one horizontal bar per webshell type, its length the
// number of detections. Embedded in the statistics page, not a window of its own.
class SPlot : public SBaseStyleDialog
{
    Q_OBJECT
public:
    explicit SPlot(QWidget* parent = nullptr);

    // Replaces the chart with one bar per entry, in key order from the bottom.
    void setTypeCounts(QMap<QString, int> counts);

private:
    // Many types leave less room per bar than a slanted label needs: the labels then lie flat in
    // a font small enough that they do not overlap. Runs after each layout of the plot, when the
    // axis has its real length, and asks for one more drawing when it changed the labels.
    void fitTickLabels();

    QCustomPlot* m_plot = nullptr;
    QFont m_labelFont; // the library's tick label font, used while the labels have room
};
