#pragma once

// The names of the files the front end and the engine share in the application directory.
namespace FileNames {

#ifdef _WIN32
inline constexpr char kProgram[] = "zv.exe";
#else
inline constexpr char kProgram[] = "zv";
#endif

// Results file written by the engine in its working directory.
inline constexpr char kDatabase[] = "data.db";

// The engine holds an exclusive lock (flock) on data.db plus this suffix for a whole scan; a
// second scan in the same directory fails at once instead of replacing the first one's results.
inline constexpr char kScanLockSuffix[] = ".lock";

// Files taken out of the web roots are kept in this folder beside data.db; the engine never
// scans it.
inline constexpr char kQuarantineFolder[] = "quarantine";

// The trust list the engine reads from its working directory unless told another (TrustList.h).
inline constexpr char kTrustList[] = "trust.list";

} // namespace FileNames
