// Reads and writes results files for the benchmark scripts:
//   results_tool rows <data.db>        every detection as "<b|s>\0<rule>\0<path bytes>\0"
//   results_tool fill <data.db> <rows> <type> <advice>
//                                      a fresh file with that many confirmed detections

#include "Description.h"
#include "ResultsSchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "results_tool: %s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
    std::exit(1);
}

void exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql.c_str());
}

bool hasColumn(sqlite3* db, const char* table, const char* column)
{
    sqlite3_stmt* st = nullptr;
    bool has = false;
    if (sqlite3_prepare_v2(db, ResultsSchema::hasColumn(table, column).c_str(), -1, &st, nullptr) ==
        SQLITE_OK)
        has = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    return has;
}

int rows(sqlite3* db)
{
    using namespace ResultsSchema;
    for (const char* table : {kSuspiciousTable, kConfirmedTable}) {
        // Results of older engines have no rawpath and no rule.
        const std::string path = hasColumn(db, table, kRawPath) ? std::string("coalesce(nullif(") + kRawPath +
                                                                      ", ''), " + kFilePath + ")"
                                                                : std::string(kFilePath);
        const std::string rule = hasColumn(db, table, kRule) ? kRule : "''";
        const std::string sql = "SELECT " + rule + ", " + path + " FROM " + table;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            continue; // no such table
        const char mark = table == kConfirmedTable ? 'b' : 's';
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::fputc(mark, stdout);
            std::fputc('\0', stdout);
            for (int column = 0; column < 2; ++column) {
                std::fwrite(sqlite3_column_blob(st, column), 1, size_t(sqlite3_column_bytes(st, column)),
                            stdout);
                std::fputc('\0', stdout);
            }
        }
        sqlite3_finalize(st);
    }
    return 0;
}

int fill(sqlite3* db, int count, const std::string& type, const std::string& advice)
{
    using namespace ResultsSchema;
    exec(db, "BEGIN");
    for (const char* table : {kConfirmedTable, kSuspiciousTable})
        exec(db, createDetectionTable(table));
    exec(db, createInfoTable());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, insertDetection(kConfirmedTable).c_str(), -1, &st, nullptr) != SQLITE_OK)
        fail(db, "prepare");
    const std::string description = Description::write(true, type, advice);
    const std::string md5(32, '0');
    const std::string excerpt = "@eval($_POST['k']);";
    for (int i = 0; i < count; ++i) {
        const std::string path = "/srv/www/site" + std::to_string(i % 50) + "/wp-content/uploads/2024/" +
                                 std::to_string(i % 12) + "/shell_" + std::to_string(i) + ".php";
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, md5.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, "zv_php_eval_request", -1, SQLITE_STATIC);
        sqlite3_bind_blob(st, 5, path.data(), int(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, 1 + i % 300);
        sqlite3_bind_text(st, 7, excerpt.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, "", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(db, "insert");
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool isRows = argc == 3 && std::strcmp(argv[1], "rows") == 0;
    const bool isFill = argc == 6 && std::strcmp(argv[1], "fill") == 0;
    if (!isRows && !isFill) {
        std::fprintf(stderr, "usage: results_tool rows <data.db>\n"
                             "       results_tool fill <data.db> <rows> <type> <advice>\n");
        return 2;
    }
    sqlite3* db = nullptr;
    const int flags = isRows ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(argv[2], &db, flags, nullptr) != SQLITE_OK)
        fail(db, argv[2]);
    const int rc = isRows ? rows(db) : fill(db, std::atoi(argv[3]), argv[4], argv[5]);
    sqlite3_close(db);
    return rc;
}
