#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// What the walk hands to the scanner: one regular file, by the path the user
// knows (the target as given, joined with the names below it).
struct WalkEntry
{
    std::string path;
    bool viaLink = false; // its last component is a symbolic link the walk followed
};

struct WalkOptions
{
    bool allExtensions = false; // deepscan: every regular file
};

// Collects the files a scan will look at. The walk goes from folder to folder
// by descriptor (openat), so neither the depth of a tree nor the length of
// its paths limits it. Symbolic links are followed, but a folder is entered
// once only (by device and inode), so link loops end; a link into /proc, /sys
// or /dev is not followed, and no folder of a kernel pseudo file system is
// entered. FIFOs, sockets and devices are left out without being opened.
// Unreadable folders are named through the warning callback, skipped and
// counted. Each file is delivered once, also when it is given as a target
// and lies in a folder that is given too.
class Walker
{
public:
    using Warn = std::function<void(const std::string&)>;
    using Sink = std::function<void(WalkEntry&&)>;

    // Without a sink the files are collected in entries().
    Walker(WalkOptions options, Warn warn, Sink sink = Sink());

    // Adds the files under the targets (folders or single files, absolute). With checked, a
    // target that does not exist is left to the caller: checked gets which targets exist once
    // all are looked at, before any folder is walked.
    using Checked = std::function<void(const std::vector<bool>& found)>;
    void add(const std::vector<std::string>& targets, const Checked& checked = Checked());
    // The folder (found by device and inode, whatever path leads to it) is never entered. Call
    // before add; a folder that does not exist is ignored.
    void exclude(const std::string& folder);

    std::vector<WalkEntry>& entries() { return m_entries; }
    // Folders that could not be opened or read.
    size_t unreadableFolders() const { return m_unreadable; }

    // True when the name marks a web script that a normal scan looks at.
    static bool isScriptName(const std::string& name);

    // Opens a delivered file for reading, also when its path is longer than
    // the system takes in one call. The last component is not followed when
    // it was no link during the walk, so a file swapped for a link since
    // then is not read. Returns -1 with errno set on failure.
    static int openEntry(const WalkEntry& entry);

    // True when the open file lies on a kernel pseudo file system (/proc,
    // /sys and their kind), whose files are never read.
    static bool isSystemFile(int fd);

private:
    struct Frame;
    using EntryKey = std::tuple<std::uint64_t, std::uint64_t, std::string>;
    // What addFile needs of the folder of a file given by name.
    struct Folder
    {
        bool found = false; // stat() succeeded
        std::uint64_t dev = 0, ino = 0;
        bool pseudo = false;  // on a kernel pseudo file system
        std::string resolved; // the folder's path as the kernel resolves it, empty if unknown
    };

    // own: lstat() of the target, null when it failed.
    void addFile(const std::string& target, const struct stat* own);
    void walkTree(const std::string& root, int fd);
    void list(Frame& frame);
    bool followable(int dirFd, const char* name, struct stat& st);
    void deliver(WalkEntry&& entry);
    bool enterOnce(std::uint64_t dev, std::uint64_t ino);
    void unreadable(const std::string& path, int error);

    WalkOptions m_options;
    Warn m_warn;
    Sink m_sink;
    std::vector<WalkEntry> m_entries;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_visited;
    std::set<EntryKey> m_givenFiles; // files named as targets, by folder and name
    // Files given one by one mostly share their folders: each is looked up once.
    std::unordered_map<std::string, Folder> m_folders;
    std::string m_path; // the folder being walked
    size_t m_unreadable = 0;
};
