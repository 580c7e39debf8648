#pragma once

#include "CppSQLite3DB.h"
#include "TWebShellItem.h"

#include <QMap>
#include <QString>

#include <string>

// Reader of the engine's results file data.db (ResultsSchema.h). A store lives for one task:
// make it on the stack, call one operation (or removeFile then readAll) and drop it. Every operation
// opens the file and closes it again; failures come back as false with the output filled as far as
// it got.
class WebShellDatabase
{
public:
    // data.db in the application directory.
    WebShellDatabase();
    // data.db in the given directory.
    explicit WebShellDatabase(const QString& appDir);
    ~WebShellDatabase();

    WebShellDatabase(const WebShellDatabase&) = delete;
    WebShellDatabase& operator=(const WebShellDatabase&) = delete;

    // Replaces the list with every detection: all confirmed ones (deletable), then all suspicious ones.
    bool readAll(TWebShellList& list);
    // Replaces the map with the number of detections per type name, counting each distinct
    // (md5hash, description) pair of both tables once.
    bool countByType(QMap<QString, int>& counts);
    // Deletes the rows of one file from both tables: the given bytes are the file's exact name
    // (TWebShellItem::fileName), matched against rawpath where the engine stored it and against
    // filepath otherwise. True when at least one of the tables exists, whether or not a row matched.
    bool removeFile(const std::string& filepath);

    // Why the engine reported the item's file (its row found by table, id and filepath); false when
    // the row is gone or the file cannot be read. Results of older engines give an empty evidence.
    bool evidence(const TWebShellItem& item, TWebShellEvidence& evidence);

    // The number of folders the engine's walk could not open (ResultsSchema::kUnreadable); 0 when the
    // results file does not say.
    int unreadableFolders();

    QString dbPath() const;

    // The type name of one description as the engine writes it (Description.h): "疑似" removed, then
    // the text before the first dash, or the whole text when there is none.
    static QString typeName(const QString& description);

private:
    CppSQLite3DB m_db;
    QString m_dbPath;
    std::string m_pathBytes; // UTF-8 form of m_dbPath, the whole of it
};
