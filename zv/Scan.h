#pragma once

#include "TrustList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScanOptions
{
    bool deep = false;
    std::vector<std::string> targets; // as given on the command line
    std::string databasePath;         // data.db in the working directory
    unsigned threads = 0;             // 0: one per core
    // Files whose md5hash this list holds are not reported; a missing list trusts nothing.
    std::string trustFile;
    // Folders never entered, wherever the walk meets them (the quarantine).
    std::vector<std::string> excludedFolders;
};

// How much of a file each mode scans; a larger file is scanned up to this
// size, so padding cannot hide a shell.
constexpr std::uint64_t kScanMaxSize = 8ull * 1024 * 1024;
constexpr std::uint64_t kDeepScanMaxSize = 64ull * 1024 * 1024;
// How much of a detected file its MD5 covers (in both modes); the md5hash of
// a larger file is the MD5 of this head followed by "+<size in bytes>".
constexpr std::uint64_t kHashMaxSize = TrustList::kHashMaxSize;

// Runs one scan: checks the targets, walks them (counting the files) while it
// loads the rules, scans the walk's files on worker threads, creates data.db and
// commits detections at least every 200 ms. progress(n) is called from the calling
// thread with 0..99 each time the whole percentage grows, and with 100 once
// everything is written. Throws Failure on every failure.
void runScan(const ScanOptions& options, const std::function<void(int)>& progress);
