#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Detected files taken out of a web root instead of being deleted. Each file is moved into the
// quarantine folder, where only its owner (the user running qzv) could ever read it and even that
// user must first give the right back (mode 000), and a manifest beside it keeps what is needed
// to put it back exactly: the original path's bytes, owner, mode, times, size and MD5.
//
// Every step either completes or leaves the original where it was: a move across file systems
// copies, checks the copy's MD5 and only then removes the original.
class Quarantine
{
public:
    struct Entry
    {
        QString id;              // the name of the entry's files in the folder
        QByteArray originalPath; // exact bytes
        QString type;            // the detection's type name, for the list
        QDateTime quarantinedAt; // local time
        uint owner = 0, group = 0;
        uint mode = 0;                         // permission bits
        qint64 accessedNs = 0, modifiedNs = 0; // since the epoch
        qint64 size = 0;
        QByteArray md5; // lower-case hex

        // The path as text, for showing (bytes that are not UTF-8 as the file system decodes them).
        QString shownPath() const;
    };

    explicit Quarantine(const QString& folder);

    QString folder() const { return m_folder; }

    // Moves the file at path (not followed if it is a link) into quarantine. On failure false and
    // error says why; the file is then untouched at its place.
    bool add(const QByteArray& path, const QString& type, QString* error = nullptr);
    // Every entry, the newest first.
    QList<Entry> entries() const;
    // Puts the file back at its original path with its owner (where we may), mode and times.
    // Refuses when anything now stands at that path.
    bool restore(const QString& id, QString* error = nullptr);
    // Deletes the quarantined file and its manifest for good.
    bool remove(const QString& id, QString* error = nullptr);

private:
    QString dataPath(const QString& id) const;
    QString manifestPath(const QString& id) const;
    bool readEntry(const QString& id, Entry& entry) const;
    bool writeManifest(const Entry& entry, QString* error) const;

    QString m_folder;
};
