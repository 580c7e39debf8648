#pragma once

#include <QList>
#include <QString>

// The scan target dialog's remembered folders with their check marks, kept under "UI/Path" in
// qzv.conf as Base64 of the UTF-8 text "|path,flag|path,flag..." (flag "1" ticked, "0" not).
namespace PathList {

struct Entry
{
    QString path;
    bool checked = false;

    bool operator==(const Entry& other) const { return path == other.path && checked == other.checked; }
};

inline constexpr char kKey[] = "UI/Path";

// "|D:/www,1|E:/site,0"; entries with an empty path are left out. A folder whose name holds "|"
// cannot be written that way, so then the whole text is written escaped: "2" first (no older text
// begins with anything but "|"), then the same entries with "%" as "%25" and "|" as "%7C" in the
// paths. Every other list is written exactly as older versions wrote it.
QString toText(const QList<Entry>& entries);
// The reverse of toText. The flag is the text after the last comma, so a folder whose name holds
// a comma comes back whole; a part without a comma, or with an empty path, is skipped.
QList<Entry> fromText(const QString& text);

// Base64 of the UTF-8 text, as stored, and back. Text that is not Base64 reads as no entries.
QString encode(const QList<Entry>& entries);
QList<Entry> decode(const QString& stored);

// Reads or writes "UI/Path" in the given settings file (qzv.conf in the application directory by
// default). A missing file or key reads as an empty list; reading creates no file.
QList<Entry> load(const QString& settingsFile = QString());
void save(const QList<Entry>& entries, const QString& settingsFile = QString());

} // namespace PathList
