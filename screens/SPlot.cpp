#include "SPlot.h"

#include <QVBoxLayout>

#include <qcustomplot.h>

SPlot::SPlot(QWidget* parent) : SBaseStyleDialog(parent)
{
    // Used as a page element: no window of its own.
    setWindowFlags(Qt::Widget);
    m_plot = new QCustomPlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_plot);
}

void SPlot::setTypeCounts(QMap<QString, int> counts)
{
    m_plot->clearPlottables();

    auto* bars = new QCPBars(m_plot->yAxis, m_plot->xAxis);
    bars->setAntialiased(false);
    bars->setBrush(QColor(82, 128, 188));

    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    QVector<double> keys;
    QVector<double> values;
    int largest = 0;
    double position = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it, ++position) {
        ticker->addTick(position, QStringLiteral("%1(%2)").arg(it.key(), QString::number(it.value())));
        keys << position;
        values << it.value();
        largest = qMax(largest, it.value());
    }

    QCPAxis* left = m_plot->yAxis;
    left->setTicker(ticker);
    left->setTickLabelRotation(-20);
    left->setSubTicks(false);
    left->setTickLength(0, 10);
    left->setRange(0, counts.size() + 1);

    m_plot->xAxis->setRange(0, largest + 2);

    bars->setData(keys, values, false);
    // The page may already be on screen (a second visit): draw the new data now.
    m_plot->replot();
}
