/*
 * Wraps one SQLite connection for tests and fills detection tables in the older layout or in the
 * engine's own, using the statements from ResultsSchema. Every failure throws std::runtime_error
 * carrying SQLite's message. The connection is closed on destruction, and copying is disabled so
 * only one object closes a given handle.
 */
#pragma once

// Test fixture: builds a real results file with the engine's two tables through the SQLite API.

#include "ResultsSchema.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

class ResultsFile
{
public:
    using Text = std::optional<std::string>; // nullopt is stored as NULL

    // Opens the file, creating it if needed; a failure throws with SQLite's message.
    explicit ResultsFile(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
    }
    ~ResultsFile() { sqlite3_close(m_db); }
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Runs one or more SQL statements. SQLite's error text is copied before sqlite3_free releases
    // it and is then thrown; if SQLite gave no text, the message is ?.
    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
    }

    // The layout of a detection table as older engines wrote it, the columns every reader needs.
    void createTable(const char* table) { exec(ResultsSchema::createOlderDetectionTable(table).c_str()); }

    // The layout this engine writes, with rawpath and the evidence.
    void createEngineTable(const char* table) { exec(ResultsSchema::createDetectionTable(table).c_str()); }

    struct Evidence
    {
        std::string rule;
        std::optional<int> line; // nullopt is stored as NULL
        std::string excerpt;
        std::string chain;
    };

    // A row of a table made by createEngineTable, in the engine's order of columns.
    void insertEngineRow(const char* table, const std::string& md5, const std::string& path,
                         const std::string& description, const Evidence& evidence)
    {
        // Parameters follow the engine's column order: md5, path, description, rule, path again,
        // line, excerpt and chain. A nullopt line leaves parameter 6 unbound, which SQLite stores
        // as NULL. The statement is finalized before rc is checked, so it is released on failure
        // too.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, ResultsSchema::insertDetection(table).c_str(), -1, &stmt, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        const std::string* texts[] = {&md5, &path, &description, &evidence.rule, &path};
        for (int i = 0; i < 5; ++i) {
            sqlite3_bind_text(stmt, i + 1, texts[i]->data(), int(texts[i]->size()), SQLITE_TRANSIENT);
        }
        if (evidence.line) {
            sqlite3_bind_int(stmt, 6, *evidence.line);
        }
        sqlite3_bind_text(stmt, 7, evidence.excerpt.data(), int(evidence.excerpt.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 8, evidence.chain.data(), int(evidence.chain.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
    }

    // id goes to parameter 1 and the three texts to parameters 2 to 4; any nullopt is left
    // unbound, so the row gets NULL there.
    void insert(const char* table, std::optional<int> id, const Text& md5, const Text& path,
                const Text& description)
    {
        const std::string sql = ResultsSchema::insertOlderDetection(table);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        if (id) {
            sqlite3_bind_int(stmt, 1, *id);
        }
        const Text* texts[] = {&md5, &path, &description};
        for (int i = 0; i < 3; ++i) {
            if (*texts[i]) {
                sqlite3_bind_text(stmt, i + 2, (*texts[i])->data(), int((*texts[i])->size()),
                                  SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
    }

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
