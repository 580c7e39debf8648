#include "InScanWidget.h"

#include "AppDir.h"
#include "AsyncScanThread.h"
#include "DesktopShell.h"
#include "FileLock.h"
#include "FileNames.h"
#include "FileTrust.h"
#include "Logging.h"
#include "Prompts.h"
#include "Quarantine.h"
#include "SExportWidget.h"
#include "SLabel.h"
#include "SMessageBox.h"
#include "SProgressBar.h"
#include "SPushButton.h"
#include "WebShellDatabase.h"
#include "WebShellTableModel.h"
#include "WebShellTableView.h"

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SLabel* createLink(const QString& text, const QString& name, QWidget* parent)
{
    auto* link = new SLabel(text, parent);
    link->setObjectName(name);
    link->setLabelStyle("#156BBD", 12, text, false);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

} // namespace

InScanWidget::InScanWidget(QWidget* parent) : SBaseStyleWidget(parent)
{
    m_thread = std::make_unique<AsyncScanThread>();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(1000);
    m_exportDialog = std::make_unique<SExportWidget>();

    m_topStack = new QStackedWidget(this);
    m_topStack->setObjectName("topStack");
    m_topStack->setFixedHeight(100);
    m_topStack->addWidget(createStatusPanel());
    m_topStack->addWidget(createSummaryPanel());
    m_topStack->setCurrentIndex(SummaryPanel);

    auto* tableArea = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tableArea);
    tableLayout->setContentsMargins(10, 10, 10, 10);
    m_table = new WebShellTableView(this);
    m_table->setObjectName("tableView");
    m_table->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_table);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topStack);
    layout->addWidget(tableArea);

    connect(m_stopButton, &SPushButton::clicked, this, &InScanWidget::onStopScan);
    connect(m_timer.get(), &QTimer::timeout, this, &InScanWidget::onTimerUpdate);
    connect(m_returnLink, &SLabel::clicked, this, &InScanWidget::onReturnClicked);
    connect(m_reportLink, &SLabel::clicked, this, &InScanWidget::onExportReport);
    connect(m_viewLink, &SLabel::clicked, this, &InScanWidget::onViewResult);
    connect(m_thread.get(), &AsyncScanThread::scanFinished, this, &InScanWidget::onScanFinished);
    qRegisterMetaType<TWebShellList>("TWebShellList");
    connect(m_thread.get(), &AsyncScanThread::scanInfo, this, &InScanWidget::onScanInfo,
            Qt::QueuedConnection);
    connect(m_table, &WebShellTableView::viewFile, this, &InScanWidget::onViewFile);
    connect(m_table, &WebShellTableView::deleteFile, this, &InScanWidget::onDeleteFile);
    connect(m_table, &WebShellTableView::whiteFile, this, &InScanWidget::onTrustFile);
    connect(m_table, &WebShellTableView::cellDoubleClicked, this, &InScanWidget::onViewFile);
}

InScanWidget::~InScanWidget() = default;

QWidget* InScanWidget::createStatusPanel()
{
    auto* panel = new QWidget(this);
    m_statusLabel = new SLabel(tr("scanning, please wait..."), panel);
    m_statusLabel->setObjectName("statusLabel");
    m_statusLabel->setLabelStyle("black", 13, QString(), false);
    m_stopButton = new SPushButton(":/images/btn", 2, panel);
    m_stopButton->setObjectName("stopButton");
    m_stopButton->setText(tr("stop"));
    m_stopButton->setCursor(Qt::PointingHandCursor);
    m_progressBar = new SProgressBar(panel);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setFixedSize(735, 5);
    m_timeCaption = new SLabel(tr("Time spent: "), panel);
    m_timeCaption->setLabelStyle("black", 13, QString(), false);
    m_timeLabel = new SLabel(QString(), panel);
    m_timeLabel->setObjectName("timeLabel");
    m_timeLabel->setLabelStyle("black", 13, QString(), false);
    showElapsed();

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_statusLabel);
    statusRow->addStretch();
    statusRow->addWidget(m_stopButton);
    auto* timeRow = new QHBoxLayout;
    timeRow->addStretch();
    timeRow->addWidget(m_timeCaption);
    timeRow->addWidget(m_timeLabel);

    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(statusRow);
    layout->addSpacing(5);
    layout->addWidget(m_progressBar);
    layout->addLayout(timeRow);
    return panel;
}

QWidget* InScanWidget::createSummaryPanel()
{
    auto* panel = new QWidget(this);
    m_summaryLabel = new SLabel(QString(), panel);
    m_summaryLabel->setObjectName("summaryLabel");
    m_summaryLabel->setLabelStyle("black", 25, QString(), true);
    m_returnLink = createLink(tr("return"), "returnLink", panel);
    m_reportLink = createLink(tr("report"), "reportLink", panel);
    m_viewLink = createLink(tr("view"), "viewLink", panel);

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(m_summaryLabel);
    layout->addStretch();
    layout->addWidget(m_returnLink);
    layout->addSpacing(10);
    layout->addWidget(m_reportLink);
    layout->addSpacing(10);
    layout->addWidget(m_viewLink);
    return panel;
}

void InScanWidget::showElapsed()
{
    m_timeLabel->setText(m_elapsed.toString("hh:mm:ss"));
}

void InScanWidget::startScan(const QStringList& paths, bool deep)
{
    qCDebug(lcScreens) << "start scan";
    if (m_pageState == Scanning) {
        qCDebug(lcScreens) << "start scan: a scan is already running";
        return;
    }

    // The previous results go, with the WAL files that SQLite could otherwise replay into the new
    // database. A missing file is no error. While another window's scan holds the engine's lock,
    // its results stay: our engine will fail at once and say so.
    const QString database = AppDir::path() + "/" + FileNames::kDatabase;
    if (!FileLock::isHeldElsewhere(database + FileNames::kScanLockSuffix)) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(database + suffix);
    }

    m_topStack->setCurrentIndex(StatusPanel);
    m_stopButton->show();
    m_stopButton->setEnabled(true);
    m_reportLink->hide();
    m_viewLink->hide();
    m_progressBar->setValue(0);

    m_thread->setDeepScan(deep);
    m_thread->startEngine(paths);
    m_thread->start();

    m_elapsed = QTime(0, 0, 0);
    showElapsed();
    m_timer->start(1000);

    m_foundCount = 0;
    m_summaryCount.clear();
    m_table->setList(TWebShellList());
    m_pageState = Scanning;
}

void InScanWidget::onTimerUpdate()
{
    m_elapsed = m_elapsed.addSecs(1);
    showElapsed();
}

void InScanWidget::onScanInfo(const TWebShellList& list, int progress)
{
    // A list still queued when a stop was confirmed belongs to a scan that is over.
    if (m_pageState != Scanning)
        return;
    m_foundCount = int(list.size());
    m_table->setList(list);
    m_progressBar->setValue(progress);
}

QString InScanWidget::failureReason(const QString& msg)
{
    static const QRegularExpression progressLine(QStringLiteral("^\\s*(\\d+\\s*%)?\\s*$"));
    const QStringList lines = msg.split('\n');
    int first = 0;
    while (first < lines.size() && progressLine.match(lines.at(first)).hasMatch())
        ++first;
    const QString closing = lines.mid(first).join('\n');
    return closing.section(':', 0, 0).trimmed();
}

QString InScanWidget::crashReason(const QString& signalNumber)
{
    bool known = false;
    const int signal = signalNumber.toInt(&known);
    if (!known || signal <= 0)
        return tr("the scan engine stopped unexpectedly");
    QString name = QString::number(signal);
#ifdef __GLIBC__
    if (const char* abbreviation = sigabbrev_np(signal))
        name += QStringLiteral(" SIG") + QString::fromLatin1(abbreviation);
#endif
    return tr("the scan engine stopped unexpectedly (signal %1)").arg(name);
}

void InScanWidget::onScanFinished(int exitCode, const QString& msg)
{
    qCDebug(lcScreens) << "onScanFinished: " << m_foundCount << exitCode;
    if (m_pageState != Scanning)
        return;

    m_returnLink->show();
    if (exitCode == AsyncScanThread::kEngineNotStarted) {
        qCDebug(lcScreens) << "engine not started:" << msg;
        m_reportLink->hide();
        m_viewLink->hide();
        m_summaryLabel->setText(tr("scan failed %1").arg(tr("the scan engine could not be started")));
    } else if (exitCode == AsyncScanThread::kEngineCrashed) {
        m_reportLink->hide();
        m_viewLink->hide();
        m_summaryLabel->setText(tr("scan failed %1").arg(crashReason(msg)));
    } else if (exitCode != 0) {
        m_reportLink->hide();
        m_viewLink->hide();
        m_summaryLabel->setText(tr("scan failed %1").arg(failureReason(msg)));
    } else {
        // After a clean scan the report and the chart are what the user wants next.
        m_reportLink->show();
        m_viewLink->show();
        // Files below a folder the engine could not open were not scanned: say so.
        const int unreadable = WebShellDatabase().unreadableFolders();
        // The count stays a placeholder: a deletion fills it in again.
        m_summaryCount = unreadable > 0 ? tr("scan done, found %1 webshells, %2 folders could not be read")
                                              .arg(QStringLiteral("%1"), QString::number(unreadable))
                                        : tr("scan done, found %1 webshells");
        m_summaryLabel->setText(m_summaryCount.arg(m_foundCount));
    }
    m_timer->stop();
    m_topStack->setCurrentIndex(SummaryPanel);
    m_pageState = Finished;
}

void InScanWidget::onStopScan()
{
    SMessageBox box(this);
    box.setMessage(tr("scan is in progress, sure to stop scan?"), false);
    box.move(205, 90);
    const int answer = box.exec();
    // The box runs its own event loop: the scan may have ended meanwhile, and its summary stands.
    if (answer != 1 || m_pageState != Scanning)
        return;

    m_thread->stop();
    m_summaryCount = tr("scan canceled, found %1 webshells");
    m_summaryLabel->setText(m_summaryCount.arg(m_foundCount));
    m_timer->stop();
    m_viewLink->hide();
    m_reportLink->hide();
    m_returnLink->show();
    m_topStack->setCurrentIndex(SummaryPanel);
    m_pageState = Finished;
}

void InScanWidget::onReturnClicked()
{
    emit returnToMainPage();
}

void InScanWidget::onExportReport()
{
    m_exportDialog->setCursor(Qt::ArrowCursor);
    m_exportDialog->setModal(true);
    // A window of its own: it opens centred over the main window, wherever that is, rather than
    // where the window system puts new windows (a screen corner without a window manager).
    const QRect owner = window()->frameGeometry();
    m_exportDialog->move(owner.center() - QPoint(m_exportDialog->width() / 2, m_exportDialog->height() / 2));
    m_exportDialog->show();
}

void InScanWidget::onViewResult()
{
    qCDebug(lcScreens) << "view result";
    emit viewPlotPage();
}

namespace {

// The path on one line of width pixels: whole when it fits, else with the middle of its folders
// cut, and only when the file name alone is too wide with the name cut as well.
QString fittedPath(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash);
        const int folderRoom = width - metrics.horizontalAdvance(name);
        if (folderRoom >= metrics.horizontalAdvance(QStringLiteral("/\u2026")) * 2)
            return metrics.elidedText(path.left(slash), Qt::ElideMiddle, folderRoom) + name;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

// The name shown for a path in a box built like this one.
QString shownIn(const SMessageBox& box, const QString& path)
{
    SLabel* label = box.messageLabel();
    label->ensurePolished();
    return fittedPath(path, label->fontMetrics(), label->contentsRect().width());
}

// The file's exact name bytes and the path as the table shows it (undecodable bytes as "\xNN").
QByteArray fileNameOf(const QModelIndex& index)
{
    return index.sibling(index.row(), 0).data(WebShellTableModel::FileNameRole).toByteArray();
}

QString pathOf(const QModelIndex& index)
{
    return index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
}

// Names need not be valid UTF-8, so no QString may stand between the bytes and the system.
bool fileExists(const QByteArray& name)
{
    struct stat info;
    return !name.isEmpty() && ::stat(name.constData(), &info) == 0;
}

} // namespace

QString InScanWidget::shownName(const QString& path)
{
    SMessageBox box;
    return shownIn(box, path);
}

void InScanWidget::onViewFile(const QModelIndex& index)
{
    const QByteArray name = fileNameOf(index);
    const QString path = pathOf(index);
    if (!fileExists(name)) {
        Prompts::information(nullptr, tr("info"), tr("file not exists!"));
        return;
    }
    // The answer may come after the page is gone.
    QPointer<InScanWidget> page(this);
    DesktopShell::openFolderAndSelect(DesktopShell::fileUrl(name), [page, path]() {
        if (!page)
            return;
        SMessageBox box(page);
        box.setMessage(tr("could not show the file %1").arg(shownIn(box, path)), true);
        box.move(205, 90);
        box.exec();
    });
}

void InScanWidget::onDeleteFile(const QModelIndex& index)
{
    if (m_pageState == Scanning)
        return;

    const QByteArray name = fileNameOf(index);
    const QString path = pathOf(index);
    SMessageBox box(this);
    box.move(205, 90);
    if (!fileExists(name)) {
        box.setMessage(tr("file not exists!"), false);
        box.exec();
        return;
    }
    box.setMessage(tr("sure to delete file %1?").arg(shownIn(box, path)), false);
    if (box.exec() != 1)
        return;

    // Not destroyed: the file goes into the quarantine beside the results, whence it can be put
    // back. Either it is moved whole or it stays where it was.
    Quarantine quarantine(AppDir::path() + "/" + FileNames::kQuarantineFolder);
    const QString type = WebShellDatabase::typeName(index.sibling(index.row(), 1).data().toString());
    qCDebug(lcScreens) << "file name " << path;
    QString error;
    // A file that went away meanwhile needs no quarantine: only its rows are left to drop.
    if (!quarantine.add(name, type, &error) && fileExists(name)) {
        // The file is still on the server: its rows stay, and the user is told.
        qCWarning(lcScreens) << "quarantine failed:" << error;
        SMessageBox failed(this);
        failed.setMessage(tr("could not delete file %1, it is still on disk").arg(shownIn(failed, path)),
                          true);
        failed.move(205, 90);
        failed.exec();
        return;
    }
    removeRowsOf(name);
}

void InScanWidget::onTrustFile(const QModelIndex& index)
{
    // The engine reads the list when it starts and writes data.db while it runs.
    if (m_pageState == Scanning)
        return;

    const QByteArray name = fileNameOf(index);
    const QString path = pathOf(index);
    if (!fileExists(name)) {
        tell(tr("file not exists!"));
        return;
    }
    SMessageBox box(this);
    box.move(205, 90);
    box.setMessage(tr("trust file %1? It is not reported again while its content stays the same.")
                       .arg(shownIn(box, path)),
                   false);
    if (box.exec() != 1)
        return;

    QString reason;
    switch (FileTrust::trust(name, FileTrust::listFile(), &reason)) {
    case FileTrust::Trusted:
        removeRowsOf(name);
        return;
    case FileTrust::Gone:
        tell(tr("file not exists!"));
        return;
    case FileTrust::Unreadable: {
        qCWarning(lcScreens) << "trust: cannot read" << path << reason;
        SMessageBox failed(this);
        failed.setMessage(tr("could not read file %1, it is not trusted").arg(shownIn(failed, path)), true);
        failed.move(205, 90);
        failed.exec();
        return;
    }
    case FileTrust::ListNotWritten:
        qCWarning(lcScreens) << "trust: list not written" << reason;
        tell(tr("could not write the trust list %1, the file is not trusted").arg(FileTrust::listFile()));
        return;
    }
}

void InScanWidget::tell(const QString& text)
{
    SMessageBox box(this);
    box.setMessage(text, true);
    box.move(205, 90);
    box.exec();
}

void InScanWidget::removeRowsOf(const QByteArray& name)
{
    TWebShellList list;
    {
        WebShellDatabase store;
        qCDebug(lcScreens) << "filename" << name;
        store.removeFile(name.toStdString());
        store.readAll(list);
    }
    qCDebug(lcScreens) << "get size" << list.size();
    m_table->setList(list);
    m_table->repaint();
    m_foundCount = int(list.size());
    if (!m_summaryCount.isEmpty())
        m_summaryLabel->setText(m_summaryCount.arg(m_foundCount));
}
