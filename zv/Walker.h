#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// What the walk hands to the scanner: one regular file, by the path the user
// knows (the target as given, joined with the names below it).
struct WalkEntry
{
    std::string path;
};

struct WalkOptions
{
    bool allExtensions = false; // deepscan: every regular file
    std::uint64_t maxSize = 0;  // files larger than this are left out
};

// Collects the files a scan will look at, before it starts, so that the
// percentage is honest. Symbolic links are followed, but a folder is entered
// once only (by device and inode), so link loops end. FIFOs, sockets and
// devices are left out without being opened. Unreadable folders are named
// through the warning callback and skipped.
class Walker
{
public:
    using Warn = std::function<void(const std::string&)>;
    using Sink = std::function<void(std::string&&)>;

    // Without a sink the files are collected in entries().
    Walker(WalkOptions options, Warn warn, Sink sink = Sink());

    // Adds the files under one target (a folder or a single file).
    void add(const std::string& target);

    std::vector<WalkEntry>& entries() { return m_entries; }

    // True when the name marks a web script that a normal scan looks at.
    static bool isScriptName(const std::string& name);

private:
    void walkDir(const std::string& dir, int depth);
    void deliver(std::string&& path);
    bool enterOnce(std::uint64_t dev, std::uint64_t ino);

    WalkOptions m_options;
    Warn m_warn;
    Sink m_sink;
    std::vector<WalkEntry> m_entries;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_visited;
};
