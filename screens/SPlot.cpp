#include "SPlot.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

namespace {
// Flat labels never shrink below this size.
constexpr int kSmallestLabelPixels = 7;
// More bars than the chart can label readably: the largest types keep a bar each, the rest
// share one bar at the end, so every label stays readable and the total stays right.
constexpr int kMostBars = 30;
} // namespace

SPlot::SPlot(QWidget* parent) : SBaseStyleDialog(parent)
{
    // Used as a page element: no window of its own.
    setWindowFlags(Qt::Widget);
    m_plot = new QCustomPlot(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_plot);
    m_labelFont = m_plot->yAxis->tickLabelFont();
    connect(m_plot, &QCustomPlot::afterLayout, this, &SPlot::fitTickLabels);
}

void SPlot::fitTickLabels()
{
    QCPAxis* left = m_plot->yAxis;
    auto ticker = left->ticker().dynamicCast<QCPAxisTickerText>();
    const int bars = ticker ? int(ticker->ticks().size()) : 0;
    const int length = left->axisRect()->height();
    if (bars == 0 || length <= 0)
        return;
    // The axis runs from 0 to bars + 1: one label per unit.
    const double pitch = double(length) / (bars + 1);

    // Labels share one slant and one right end, so two neighbours stand pitch * cos(slant)
    // apart across their lines of text: that must hold a line of the label font.
    double rotation = -20;
    QFont font = m_labelFont;
    if (QFontMetrics(m_labelFont).height() > pitch * std::cos(qDegreesToRadians(20.0))) {
        rotation = 0;
        int pixels = QFontInfo(m_labelFont).pixelSize();
        font.setPixelSize(pixels);
        while (pixels > kSmallestLabelPixels && QFontMetrics(font).height() > pitch)
            font.setPixelSize(--pixels);
    }
    if (left->tickLabelRotation() == rotation && left->tickLabelFont() == font)
        return;
    left->setTickLabelRotation(rotation);
    left->setTickLabelFont(font);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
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
    int others = 0;
    if (counts.size() > kMostBars) {
        QList<QPair<int, QString>> bySize;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            bySize.append({it.value(), it.key()});
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (qsizetype i = kMostBars - 1; i < bySize.size(); ++i) {
            others += bySize[i].first;
            counts.remove(bySize[i].second);
        }
    }
    int largest = 0;
    double position = 1;
    auto addBar = [&](const QString& name, int count) {
        ticker->addTick(position, QStringLiteral("%1(%2)").arg(name, QString::number(count)));
        keys << position;
        values << count;
        largest = qMax(largest, count);
        ++position;
    };
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        addBar(it.key(), it.value());
    if (others > 0)
        addBar(tr("other types"), others);

    QCPAxis* left = m_plot->yAxis;
    left->setTicker(ticker);
    left->setTickLabelRotation(-20);
    left->setSubTicks(false);
    left->setTickLength(0, 10);
    left->setRange(0, position);

    m_plot->xAxis->setRange(0, largest + 2);

    bars->setData(keys, values, false);
    // The page may already be on screen (a second visit): draw the new data now.
    m_plot->replot();
}
