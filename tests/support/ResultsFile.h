#pragma once

// Test fixture: builds a real results file with the engine's two tables through the SQLite API.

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

    explicit ResultsFile(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
    }
    ~ResultsFile() { sqlite3_close(m_db); }
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
    }

    // The engine's layout of tbl_b and tbl_s.
    void createTable(const char* table)
    {
        exec(QByteArray("create table ")
                 .append(table)
                 .append("(id integer, md5hash text, filepath text, "
                         "description text)")
                 .constData());
    }

    void insert(const char* table, std::optional<int> id, const Text& md5, const Text& path,
                const Text& description)
    {
        const QByteArray sql = QByteArray("insert into ")
                                   .append(table)
                                   .append("(id,md5hash,filepath,description) values(?,?,?,?)");
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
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
