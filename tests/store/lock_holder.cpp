// Test helper standing in for the engine: a separate process that writes the results file inside an
// exclusive transaction and keeps it open for a while.
//   store_lock_holder <file> <hold milliseconds>
// Prints "locked" once the transaction holds its lock, and "committed" at the end.

#include "ResultsSchema.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <hold ms>\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    auto run = [&](const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
            std::exit(1);
        }
    };
    run("begin exclusive");
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, ResultsSchema::insertOlderDetection(ResultsSchema::kConfirmedTable).c_str(),
                           -1, &insert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_bind_int(insert, 1, 2);
    const char* const texts[] = {"h2", "/w/new.php", "JSPCmd-new"};
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(insert, i + 2, texts[i], -1, SQLITE_STATIC);
    const bool inserted = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    if (!inserted) {
        std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    run("commit");
    std::printf("committed\n");
    std::fflush(stdout);
    sqlite3_close(db);
    return 0;
}
