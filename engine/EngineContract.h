#pragma once

// What the front end and the bundled engine zv agree on. Header-only, so that
// the engine can share it without linking any front-end code.
namespace EngineContract {

#ifdef _WIN32
inline constexpr char kProgram[] = "zv.exe";
#else
inline constexpr char kProgram[] = "zv";
#endif

// Results file written by the engine in its working directory.
inline constexpr char kDatabaseFile[] = "data.db";

// The engine holds an exclusive lock (flock) on data.db plus this suffix for a whole scan; a
// second scan in the same directory fails at once instead of replacing the first one's results.
inline constexpr char kScanLockSuffix[] = ".lock";

// Files taken out of the web roots are kept in this folder beside data.db; the engine never
// scans it.
inline constexpr char kQuarantineFolder[] = "quarantine";

// Advice texts may end with this address; the results table draws it as a link.
inline constexpr char kAdviceLink[] = "https://www.zorvel.example/advice";

} // namespace EngineContract
