#include "ScanWidget.h"

#include "BeforeScanWidget.h"
#include "InScanWidget.h"
#include "Logging.h"
#include "SLabel.h"
#include "SPlot.h"
#include "WebShellDatabase.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

ScanWidget::ScanWidget(QWidget* parent) : SBaseStyleWidget(parent)
{
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("pageStack");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_stack);
    layout->setContentsMargins(0, 0, 0, 10);

    m_beforeScan = new BeforeScanWidget;
    m_beforeScan->setObjectName("startPage");
    // The in-scan page: progress, live results and the scan summary.
    m_inScan = new InScanWidget;

    // The statistics page: a "return" link above the chart of detections per type.
    m_plotPage = new QWidget;
    m_plotPage->setObjectName("statisticsPage");
    auto* plotLayout = new QVBoxLayout(m_plotPage);
    plotLayout->setSpacing(0);
    plotLayout->setContentsMargins(10, 10, 10, 10);
    m_returnLabel = new SLabel(tr("return"), m_plotPage);
    m_returnLabel->setObjectName("returnLabel");
    m_returnLabel->setLabelStyle("#156BBD", 12, tr("return"), false);
    m_returnLabel->setContentsMargins(0, 10, 40, 0);
    m_returnLabel->setCursor(Qt::PointingHandCursor);
    plotLayout->addWidget(m_returnLabel, 0, Qt::AlignRight | Qt::AlignTop);
    m_chart = new SPlot;
    m_chart->setObjectName("chart");
    m_chart->setContentsMargins(0, 20, 0, 0);
    m_chart->setFixedHeight(425);
    plotLayout->addWidget(m_chart);

    m_stack->addWidget(m_beforeScan);
    m_stack->addWidget(m_inScan);
    m_stack->addWidget(m_plotPage);
    m_stack->addWidget(new QWidget(this));
    m_stack->setCurrentIndex(StartPage);

    connect(m_beforeScan, &BeforeScanWidget::startScan, this, &ScanWidget::onStartScan);
    connect(m_inScan, &InScanWidget::returnToMainPage, this, &ScanWidget::onReturnToMainPage);
    connect(m_inScan, &InScanWidget::viewPlotPage, this, &ScanWidget::onViewPlotPage);
    connect(m_returnLabel, &SLabel::clicked, this, &ScanWidget::onReturnToScanPage);
}

void ScanWidget::onStartScan(const QStringList& sPathList, bool deep)
{
    qCDebug(lcApp) << "onStartScan: " << sPathList;
    m_inScan->startScan(sPathList, deep);
    m_stack->setCurrentIndex(InScanPage);
    repaint();
    update();
}

void ScanWidget::onViewPlotPage()
{
    // The chart shows the detections per type of the results as they are now
    // (also after files were deleted); a failed read shows what was counted.
    QMap<QString, int> counts;
    {
        WebShellDatabase store;
        store.countByType(counts);
    }
    m_chart->setTypeCounts(counts);
    m_plotPage->repaint();
    m_stack->setCurrentIndex(StatisticsPage);
}

void ScanWidget::onReturnToMainPage()
{
    m_stack->setCurrentIndex(StartPage);
}

void ScanWidget::onReturnToScanPage()
{
    m_stack->setCurrentIndex(InScanPage);
}
