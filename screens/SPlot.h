#pragma once

#include "SBaseStyleDialog.h"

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

    QCustomPlot* plot() const { return m_plot; }

private:
    QCustomPlot* m_plot = nullptr;
};
