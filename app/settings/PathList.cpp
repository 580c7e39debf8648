#include "PathList.h"

#include "SSettings.h"

#include <QByteArray>

namespace PathList {

QString toText(const QList<Entry>& entries)
{
    QString text;
    for (const Entry& entry : entries) {
        if (entry.path.isEmpty())
            continue;
        text += "|" + entry.path + "," + (entry.checked ? "1" : "0");
    }
    return text;
}

QList<Entry> fromText(const QString& text)
{
    QList<Entry> entries;
    const QStringList parts = text.split('|', Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        // Older versions cut at the first comma, which broke folders named with one; the flag is
        // always the last field we write, so reading it from the last comma keeps those folders
        // whole and reads every other entry exactly as before.
        const int comma = part.lastIndexOf(',');
        if (comma < 0)
            continue;
        Entry entry;
        entry.path = part.left(comma);
        entry.checked = part.mid(comma + 1) == "1";
        if (entry.path.isEmpty())
            continue;
        entries.append(entry);
    }
    return entries;
}

QString encode(const QList<Entry>& entries)
{
    return QString::fromLatin1(toText(entries).toUtf8().toBase64());
}

QList<Entry> decode(const QString& stored)
{
    const auto result =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return {};
    return fromText(QString::fromUtf8(*result));
}

QList<Entry> load(const QString& settingsFile)
{
    const SSettings settings(settingsFile.isEmpty() ? SSettings::defaultFileName() : settingsFile);
    return decode(settings.getValue(kKey));
}

void save(const QList<Entry>& entries, const QString& settingsFile)
{
    SSettings settings(settingsFile.isEmpty() ? SSettings::defaultFileName() : settingsFile);
    settings.setValue(kKey, encode(entries));
}

} // namespace PathList
