#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The installer's window-less run: "qzv install", "qzv reinstall" or
// "qzv uninstall" tells our event service about the event, with the engine's
// version and the machine identifier, signed by a digest.
//
// Returns false at once, sending nothing, unless event is exactly one of the
// three words. Otherwise reports (at most kRequestTimeoutMs), stores the
// machine identifier after an install or reinstall, and returns true whatever
// the network or the store said.
bool reportInstallEvent(const QString& event);

namespace InstallEvent {

inline constexpr int kRequestTimeoutMs = 30000;
inline constexpr int kEngineTimeoutMs = 30000;
inline constexpr char kUid[] = "1000000";
inline constexpr char kSalt[] = "3B9D27C4-81E6-4F0A-9C52-D7E4A16B08F3";

// The pieces of one report, all as the bytes that are sent and hashed.
struct Report
{
    QByteArray version; // the version line with its line feed, or empty
    QByteArray mid;     // 32 characters a-z0-9, or empty
    QByteArray body;    // {"event", "version"} in jsoncpp's styled form
    QByteArray t;       // seconds since 1970 UTC, decimal
    QByteArray hash;    // md5(salt + mid + t + uid + body), lower-case hex
    QByteArray pathAndQuery;
};

// Builds the report for an event from the engine's version output at time t.
Report buildReport(const QString& event, const QByteArray& engineOutput, uint32_t t);

} // namespace InstallEvent
