/*
 * Turns the remembered folder list into stored settings text and back. toText joins the entries,
 * encode wraps that UTF-8 in Base64, and save writes it through a short-lived SSettings. load,
 * decode and fromText undo each step, dropping malformed input instead of failing.
 */
#include "PathList.h"

#include "SSettings.h"

#include <QByteArray>

#include <algorithm>

namespace PathList {

namespace {

// Marks the escaped form; texts of older versions always begin with "|".
constexpr QChar kEscapedForm = u'2';

QString escaped(QString path)
{
    // "%" is replaced before "|", so the "%25" made for a literal percent is not escaped again:
    // "a|b%" becomes "a%7Cb%25".
    return path.replace(u'%', QLatin1String("%25")).replace(u'|', QLatin1String("%7C"));
}

QString unescaped(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        // "%7C" matches in either case, "%25" only as written; any other "%" sequence is kept as
        // literal text.
        if (path[i] == u'%' && path.mid(i, 3).compare(QLatin1String("%7C"), Qt::CaseInsensitive) == 0) {
            out += u'|';
            i += 2;
        } else if (path[i] == u'%' && path.mid(i, 3) == QLatin1String("%25")) {
            out += u'%';
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

} // namespace

QString toText(const QList<Entry>& entries)
{
    const bool escape = std::any_of(entries.begin(), entries.end(),
                                    [](const Entry& entry) { return entry.path.contains(u'|'); });
    QString text = escape ? QString(kEscapedForm) : QString();
    for (const Entry& entry : entries) {
        if (entry.path.isEmpty())
            continue;
        text += "|" + (escape ? escaped(entry.path) : entry.path) + "," + (entry.checked ? "1" : "0");
    }
    return text;
}

QList<Entry> fromText(const QString& text)
{
    QList<Entry> entries;
    // Only the first character is tested, and it is dropped before splitting so the marker never
    // joins the first entry's path.
    const bool escapedForm = text.startsWith(kEscapedForm);
    const QStringList parts =
        (escapedForm ? text.mid(1) : text).split('|', Qt::KeepEmptyParts, Qt::CaseSensitive);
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
        entry.path = escapedForm ? unescaped(part.left(comma)) : part.left(comma);
        // Any flag other than exactly "1" reads as unchecked, so "1 " or "true" gives false.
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
    // AbortOnBase64DecodingErrors makes one invalid character fail the whole decode instead of
    // being skipped, which yields the empty list.
    const auto result =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return {};
    return fromText(QString::fromUtf8(*result));
}

QList<Entry> load(const QString& settingsFile)
{
    // An empty file name picks qzv.conf beside the program; the settings object is released on
    // return.
    const SSettings settings(settingsFile.isEmpty() ? SSettings::defaultFileName() : settingsFile);
    return decode(settings.getValue(kKey));
}

void save(const QList<Entry>& entries, const QString& settingsFile)
{
    SSettings settings(settingsFile.isEmpty() ? SSettings::defaultFileName() : settingsFile);
    // The value reaches the file when settings goes out of scope at the end of this function.
    settings.setValue(kKey, encode(entries));
}

} // namespace PathList
