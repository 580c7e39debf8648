/*
 * Builds SQL text from the shared schema names. Table and column names are spliced into the text
 * as given, and values are left as ? placeholders that the caller binds in the listed order.
 */
#include "ResultsSchema.h"

namespace ResultsSchema {

std::string createDetectionTable(const char* table)
{
    // Because id is INTEGER PRIMARY KEY, SQLite assigns it when insertDetection leaves it out.
    // Without IF NOT EXISTS, this statement fails on a file that already has the table.
    return std::string("CREATE TABLE ") + table + "(" + kId + " INTEGER PRIMARY KEY, " + kMd5 + " TEXT, " +
           kFilePath + " TEXT, " + kDescription + " TEXT, " + kRule + " TEXT, " + kRawPath + " BLOB, " +
           kLine + " INTEGER, " + kExcerpt + " TEXT, " + kChain + " TEXT)";
}

std::string createInfoTable()
{
    return std::string("CREATE TABLE IF NOT EXISTS ") + kInfoTable + "(" + kInfoKey + " TEXT PRIMARY KEY, " +
           kInfoValue + " TEXT)";
}

std::string createOlderDetectionTable(const char* table)
{
    // Here id is a plain INTEGER with no key, so insertOlderDetection binds it explicitly.
    return std::string("CREATE TABLE IF NOT EXISTS ") + table + "(" + kId + " INTEGER, " + kMd5 + " TEXT, " +
           kFilePath + " TEXT, " + kDescription + " TEXT)";
}

std::string insertDetection(const char* table)
{
    return std::string("INSERT INTO ") + table + "(" + kMd5 + ", " + kFilePath + ", " + kDescription + ", " +
           kRule + ", " + kRawPath + ", " + kLine + ", " + kExcerpt + ", " + kChain +
           ") VALUES(?,?,?,?,?,?,?,?)";
}

std::string insertOlderDetection(const char* table)
{
    return std::string("INSERT INTO ") + table + "(" + kId + ", " + kMd5 + ", " + kFilePath + ", " +
           kDescription + ") VALUES(?,?,?,?)";
}

std::string insertInfo()
{
    // Since key is the primary key of tbl_info, writing the same key again replaces its value
    // instead of adding a row.
    return std::string("INSERT OR REPLACE INTO ") + kInfoTable + "(" + kInfoKey + ", " + kInfoValue +
           ") VALUES(?,?)";
}

std::string selectInfo()
{
    return std::string("SELECT ") + kInfoValue + " FROM " + kInfoTable + " WHERE " + kInfoKey + " = ?";
}

std::string columnNames(const char* table)
{
    return std::string("SELECT name FROM pragma_table_info('") + table + "')";
}

std::string hasColumn(const char* table, const char* column)
{
    // The count is 0 or 1 because column names within one table are unique.
    return std::string("SELECT count(*) FROM pragma_table_info('") + table + "') WHERE name='" + column + "'";
}

} // namespace ResultsSchema
