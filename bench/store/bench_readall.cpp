// Times WebShellDatabase::readAll on results files of 1,000, 10,000 and 100,000 rows next to bare
// sqlite3_step loops over the same columns of the same file, run alternately in one process.
//   bench_store_readall [rounds]
// Prints one line per size: the median time of each, and readAll's ratio to each baseline as the
// median of the per-round ratios (each round runs the three back to back, which keeps the ratio steady
// on a loaded machine).

#include "FileNames.h"
#include "ResultsSchema.h"
#include "WebShellDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Two thirds of the rows confirmed, one third suspicious, in the engine's layout, with paths,
// descriptions and evidence of typical length.
void makeFile(const QByteArray& file, int rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.constData(), &db), db, "open");
    using namespace ResultsSchema;
    const std::string schema =
        createDetectionTable(kConfirmedTable) + ";" + createDetectionTable(kSuspiciousTable) + ";begin";
    check(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), db, "schema");
    const char* descriptions[] = {"疑似PHPSpy-建议尽快删除该文件", "ASP一句话木马-请立即删除",
                                  "后门 JSPCmd-发现可疑代码，建议删除", "PHP大马-建议删除"};
    sqlite3_stmt* insert[2] = {};
    check(sqlite3_prepare_v2(db, insertDetection(kConfirmedTable).c_str(), -1, &insert[0], nullptr), db,
          "prepare");
    check(sqlite3_prepare_v2(db, insertDetection(kSuspiciousTable).c_str(), -1, &insert[1], nullptr), db,
          "prepare");
    const std::string excerpt = "$x = base64_decode($_POST['data']); @eval($x); // 后门";
    for (int i = 0; i < rows; ++i) {
        sqlite3_stmt* stmt = insert[i % 3 == 2 ? 1 : 0];
        const std::string md5 =
            QByteArray::number(0x9e3779b9u * unsigned(i), 16).rightJustified(32, '0').toStdString();
        const std::string path = "C:/inetpub/wwwroot/site" + std::to_string(i % 17) + "/uploads/2024/" +
                                 std::to_string(i) + "/文件_" + std::to_string(i * 7) + ".php";
        sqlite3_bind_text(stmt, 1, md5.data(), int(md5.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, path.data(), int(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, descriptions[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, "zv_php_eval_request", -1, SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 5, path.data(), int(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 6, 1 + i % 400);
        sqlite3_bind_text(stmt, 7, excerpt.data(), int(excerpt.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 8, i % 10 == 0 ? "base64 → gzinflate" : "", -1, SQLITE_STATIC);
        check(sqlite3_step(stmt), db, "insert");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(insert[0]);
    sqlite3_finalize(insert[1]);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The baseline: open, step through both tables reading what readAll reads (id, filepath,
// description and rawpath), close.
// copy=false only touches the values; copy=true also builds the same list readAll builds, the
// plain way (push_back, no reservation).
size_t bareLoop(const QByteArray& file, bool copy, TWebShellList& list)
{
    list.clear();
    size_t bytes = 0;
    sqlite3* db = nullptr;
    check(sqlite3_open(file.constData(), &db), db, "open");
    for (const char* table : {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable}) {
        using namespace ResultsSchema;
        const std::string query = std::string("select ") + kId + "," + kMd5 + "," + kFilePath + "," +
                                  kDescription + "," + kRawPath + " from " + table;
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), db, "prepare");
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int id = sqlite3_column_int(stmt, 0);
            const char* path = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            const char* description = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
            bytes += size_t(id) + sqlite3_column_bytes(stmt, 2) + sqlite3_column_bytes(stmt, 3);
            const void* raw = sqlite3_column_blob(stmt, 4);
            bytes += size_t(sqlite3_column_bytes(stmt, 4));
            if (copy) {
                TWebShellItem item{id, path ? path : "", description ? description : "",
                                   table == ResultsSchema::kConfirmedTable};
                if (raw)
                    item.rawpath.assign(static_cast<const char*>(raw), size_t(sqlite3_column_bytes(stmt, 4)));
                list.push_back(std::move(item));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    std::printf("readAll against bare sqlite3_step loops, same file, median of %d alternating rounds (ms)\n",
                rounds);
    std::printf("%8s %10s %12s %12s %14s %14s\n", "rows", "readAll", "bare read", "bare+copy", "ratio/bare",
                "ratio/bare+copy");
    double ratioAt100k = 0;
    for (const int rows : {1000, 10000, 100000}) {
        QTemporaryDir appDir(dir.filePath(QStringLiteral("app%1-XXXXXX").arg(rows)));
        const QByteArray file = (appDir.path() + "/" + FileNames::kDatabase).toUtf8();
        makeFile(file, rows);
        WebShellDatabase store(appDir.path());

        std::vector<double> storeMs, bareMs, copyMs;
        size_t sink = 0;
        // Every call fills a fresh list, as the scan thread does; lists are dropped outside the timing.
        // One warm-up of each, then alternate so that all see the same cache and machine load.
        {
            TWebShellList warm;
            store.readAll(warm);
            sink += bareLoop(file, true, warm);
        }
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            TWebShellList fromStore, bare, copied;

            timer.start();
            if (!store.readAll(fromStore) || fromStore.size() != size_t(rows)) {
                std::fprintf(stderr, "readAll failed at %d rows\n", rows);
                return 1;
            }
            storeMs.push_back(timer.nsecsElapsed() / 1e6);

            timer.restart();
            sink += bareLoop(file, false, bare);
            bareMs.push_back(timer.nsecsElapsed() / 1e6);

            timer.restart();
            sink += bareLoop(file, true, copied);
            copyMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::vector<double> toBare, toCopy;
        for (size_t i = 0; i < storeMs.size(); ++i) {
            toBare.push_back(storeMs[i] / bareMs[i]);
            toCopy.push_back(storeMs[i] / copyMs[i]);
        }
        std::printf("%8d %10.3f %12.3f %12.3f %14.2f %14.2f\n", rows, median(storeMs), median(bareMs),
                    median(copyMs), median(toBare), median(toCopy));
        if (rows == 100000) {
            ratioAt100k = median(toBare);
        }
        if (sink == 0) {
            std::printf(" ");
        }
    }
    std::printf("goal: readAll / bare read <= 1.50 at 100000 rows: %s (%.2f)\n",
                ratioAt100k <= 1.5 ? "met" : "NOT met", ratioAt100k);
    return 0;
}
