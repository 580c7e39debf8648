// The user-interface thread's cost of one scan update on the real in-scan page: onScanInfo with the
// complete list (the model is reset) and a repaint of the table's visible rows, at 1,000, 10,000 and
// 100,000 detections. Goal: under 16 ms (one frame) at 10,000.
//   bench_ui_scaninfo [rounds]
// Baseline, run alternately in the same process: a plain QTableView over a minimal table model of
// the same list with Qt's default delegate, reset and repainted the same way. Prints the median of
// each and the median of the per-round ratios.

#include "AppDir.h"
#include "AsyncScanThread.h"
#include "Description.h"
#include "FileNames.h"
#include "InScanWidget.h"
#include "WebShellTableView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

TWebShellList makeList(int rows)
{
    const std::string link = Description::kAdviceLink;
    const char* advice[] = {"PHPSpy-借回调函数执行外部提交代码的后门，请立即删除该文件，详见 ",
                            "疑似ASPShell-可疑代码，建议检查 ", "JSPCmd-执行系统命令的后门，请删除 "};
    TWebShellList list;
    list.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        TWebShellItem item;
        item.id = i + 1;
        item.filepath = "/var/www/html/site" + std::to_string(i % 97) + "/wp-content/uploads/2024/" +
                        std::to_string(i) + "/image-cache-" + std::to_string(i * 7) + ".php";
        item.description = std::string(advice[i % 3]) + link;
        item.deletable = i % 5 != 0;
        list.push_back(std::move(item));
    }
    return list;
}

// What a plain Qt table costs for the same data.
class PlainModel : public QAbstractTableModel
{
public:
    void setList(const TWebShellList& list)
    {
        beginResetModel();
        m_list = list;
        endResetModel();
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(m_list.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= int(m_list.size()))
            return QVariant();
        const TWebShellItem& item = m_list[size_t(index.row())];
        if (index.column() == 0)
            return QString::fromStdString(item.filepath);
        if (index.column() == 1)
            return QString::fromStdString(item.description);
        return QStringLiteral("view delete");
    }

private:
    TWebShellList m_list;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    // The page only takes lists while a scan runs: an engine that just waits keeps it scanning.
    QTemporaryDir appDir;
    AppDir::setPathForTesting(appDir.path());
    const QString engine = appDir.filePath(FileNames::kProgram);
    {
        QFile file(engine);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nexec sleep 600\n");
    }
    QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    InScanWidget page;
    page.resize(790, 520); // the page area of the main window
    page.show();
    page.startScan({appDir.path()}, false);
    QTableView* table = page.findChild<WebShellTableView*>("tableView");

    PlainModel plainModel;
    QTableView plain;
    plain.setModel(&plainModel);
    plain.resize(table->size());
    plain.show();
    QApplication::processEvents();

    std::printf("one scanInfo on the UI thread: model reset + repaint of the visible rows (%d rounds)\n",
                rounds);
    std::printf("%10s %14s %14s %8s\n", "rows", "in-scan ms", "plain Qt ms", "ratio");
    for (int rows : {1000, 10000, 100000}) {
        const TWebShellList list = makeList(rows);
        std::vector<double> ours, base, ratios;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            page.onScanInfo(list, round % 100);
            table->viewport()->repaint();
            const double a = double(clock.nsecsElapsed()) / 1e6;

            clock.restart();
            plainModel.setList(list);
            plain.viewport()->repaint();
            const double b = double(clock.nsecsElapsed()) / 1e6;

            ours.push_back(a);
            base.push_back(b);
            ratios.push_back(a / b);
            QApplication::processEvents();
        }
        if (table->model()->rowCount() != rows) {
            std::fprintf(stderr, "the page did not take the list\n");
            return 1;
        }
        std::printf("%10d %14.2f %14.2f %8.2f%s\n", rows, median(ours), median(base), median(ratios),
                    rows == 10000
                        ? (median(ours) < 16.0 ? "   (goal < 16 ms: met)" : "   (goal < 16 ms: MISSED)")
                        : "");
    }
    page.scanThread()->stop();
    return 0;
}
