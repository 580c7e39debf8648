#pragma once

#include "SBaseStyleWidget.h"

#include <QStringList>

class BeforeScanWidget;
class InScanWidget;
class QStackedWidget;
class SLabel;
class SPlot;

// The page stack every scan passes through: 0 the start page, 1 the in-scan
// page, 2 the statistics page, 3 an empty page that is never shown.
class ScanWidget : public SBaseStyleWidget
{
    Q_OBJECT
public:
    explicit ScanWidget(QWidget* parent = nullptr);

    enum Page
    {
        StartPage = 0,
        InScanPage = 1,
        StatisticsPage = 2,
        EmptyPage = 3
    };

    InScanWidget* inScanPage() const { return m_inScan; }

public slots:
    void onStartScan(const QStringList& sPathList, bool deep);
    void onViewPlotPage();
    void onReturnToMainPage();
    void onReturnToScanPage();

private:
    QStackedWidget* m_stack = nullptr;
    BeforeScanWidget* m_beforeScan = nullptr;
    InScanWidget* m_inScan = nullptr;
    QWidget* m_plotPage = nullptr;
    SPlot* m_chart = nullptr;
    SLabel* m_returnLabel = nullptr;
};
