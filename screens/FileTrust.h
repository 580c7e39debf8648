#pragma once

#include "TrustList.h"

#include <QByteArray>
#include <QString>

#include <string>

// Declaring a detected file the site's own code: its content's md5hash, the date and its path
// go into the trust list in the data folder, and the engine passes over that content from the
// next scan on. A changed file has another md5hash and is reported again.
namespace FileTrust {

// The engine hashes at most this much of a file (the head of a larger one, marked "+size").
inline constexpr qint64 kHashMaxSize = qint64(TrustList::kHashMaxSize);

enum Outcome
{
    Trusted,
    Gone,          // no file at the path any more
    Unreadable,    // the file could not be read
    ListNotWritten // the trust list could not be read or written; it is unchanged
};

// The trust list the engine reads: trust.list in the data folder.
QString listFile();

// The md5hash the engine gives the file's content (not followed if it is a link); false with
// errno set when it cannot be read.
bool contentHash(const QByteArray& path, std::string& md5);

// Adds the file (its exact name bytes) to the list as it is now. An entry for the same content
// and path is not written twice. On failure reason says why, in the system's words.
Outcome trust(const QByteArray& path, const QString& list, QString* reason = nullptr);

} // namespace FileTrust
