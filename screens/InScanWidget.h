#pragma once

#include "SBaseStyleWidget.h"
#include "TWebShellItem.h"

#include <QModelIndex>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <memory>

class AsyncScanThread;
class SExportWidget;
class QStackedWidget;
class SLabel;
class SProgressBar;
class SPushButton;
class WebShellTableView;

// The page a scan runs on: the status line, the stop button, the progress bar and the elapsed
// time while the engine works, the live results table, and afterwards the summary with the links
// "return", "report" and "view".
class InScanWidget : public SBaseStyleWidget
{
    Q_OBJECT
public:
    enum PageState
    {
        Idle = 0, // before the first scan
        Scanning = 1,
        Finished = 2 // ended, failed or stopped
    };

    explicit InScanWidget(QWidget* parent = nullptr);
    ~InScanWidget() override;

    // Begins a scan of the folders: data.db (with its WAL files) is removed, the table emptied and
    // the engine started.
    void startScan(const QStringList& paths, bool deep);

    int pageState() const { return m_pageState; }
    int foundCount() const { return m_foundCount; }
    QTime elapsed() const { return m_elapsed; }

    AsyncScanThread* scanThread() const { return m_thread.get(); }
    QTimer* timer() const { return m_timer.get(); }

    // The reason shown for a failed scan: the engine's closing output up to its first ":", with
    // leading progress lines ("45%") and blank lines passed over.
    static QString failureReason(const QString& msg);
    // The summary's reason when the engine was ended by a signal (its number as text, or empty).
    static QString crashReason(const QString& signalNumber);

    // The name the delete boxes show for a path: the whole path, or, when it would not fit on a
    // line of the box, the path cut in the middle of its folders so that the file name stays.
    static QString shownName(const QString& path);

    SExportWidget* exportDialog() const { return m_exportDialog.get(); }

    enum TopPanel
    {
        StatusPanel = 0,
        SummaryPanel = 1
    };

signals:
    void returnToMainPage();
    void viewPlotPage();

public slots:
    void onStopScan();
    void onTimerUpdate();
    void onScanInfo(const TWebShellList& list, int progress);
    void onScanFinished(int exitCode, const QString& msg);
    void onViewFile(const QModelIndex& index);
    // Moves the row's file into the quarantine folder beside the results, after confirmation.
    void onDeleteFile(const QModelIndex& index);
    // Adds the row's file to the trust list, after confirmation; its rows leave table and data.db.
    void onTrustFile(const QModelIndex& index);

private slots:
    void onReturnClicked();
    void onExportReport();
    void onViewResult();

private:
    QWidget* createStatusPanel();
    QWidget* createSummaryPanel();
    void showElapsed();
    // Drops the rows of one file from data.db and shows what is left.
    void removeRowsOf(const QByteArray& name);
    void tell(const QString& text);

    std::unique_ptr<AsyncScanThread> m_thread;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<SExportWidget> m_exportDialog; // a window of its own, shown on demand
    int m_pageState = Idle;
    QTime m_elapsed{0, 0, 0};
    int m_foundCount = 0;
    QString m_summaryCount; // the summary's text with %1 for the count, while the summary shows one

    QStackedWidget* m_topStack = nullptr;
    SLabel* m_statusLabel = nullptr;
    SPushButton* m_stopButton = nullptr;
    SProgressBar* m_progressBar = nullptr;
    SLabel* m_timeCaption = nullptr;
    SLabel* m_timeLabel = nullptr;
    SLabel* m_summaryLabel = nullptr;
    SLabel* m_returnLink = nullptr;
    SLabel* m_reportLink = nullptr;
    SLabel* m_viewLink = nullptr;
    WebShellTableView* m_table = nullptr;
};
