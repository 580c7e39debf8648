#include "Walker.h"

#include "PathText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Folders of a deep walk that keep their descriptor open; a folder further up
// is opened again by its path when the walk comes back to it.
constexpr size_t kOpenFolders = 48;
// Longest piece of a path handed to one open call.
constexpr size_t kPathPiece = PATH_MAX / 2;

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Kernel file systems whose files are no files: reading them can block, never
// end, or (under /sys) touch hardware.
bool pseudoFileSystem(int fd)
{
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
        return true;
    default:
        return false;
    }
}

// True when the path lies in /proc, /sys or /dev.
bool systemPath(const std::string& path)
{
    for (const char* top : {"/proc", "/sys", "/dev"}) {
        const size_t n = std::strlen(top);
        if (path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/'))
            return true;
    }
    return false;
}

// Where an open descriptor leads, as the kernel resolved it.
std::string resolvedPath(int fd)
{
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target);
    return n > 0 && size_t(n) < sizeof target ? std::string(target, size_t(n)) : std::string();
}

// open() for paths of any length: a long path is opened piece by piece, each
// piece relative to the folder before it.
int openLong(const std::string& path, int flags)
{
    if (path.size() < PATH_MAX) {
        const int fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ENAMETOOLONG)
            return fd;
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || path.size() - slash - 1 > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int dir = AT_FDCWD;
    size_t pos = 0;
    while (pos < slash) {
        size_t end = slash;
        if (end - pos > kPathPiece) {
            end = path.rfind('/', pos + kPathPiece);
            if (end == std::string::npos || end <= pos) {
                if (dir != AT_FDCWD)
                    close(dir);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const std::string piece = path.substr(pos, end - pos);
        const int next = openat(dir, piece.empty() ? "/" : piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (dir != AT_FDCWD)
            close(dir);
        if (next < 0) {
            errno = error;
            return -1;
        }
        dir = next;
        pos = end + 1;
    }
    const int fd = openat(dir, path.c_str() + slash + 1, flags);
    const int error = errno;
    if (dir != AT_FDCWD)
        close(dir);
    errno = error;
    return fd;
}

} // namespace

struct Walker::Frame
{
    int fd = -1;
    std::uint64_t dev = 0, ino = 0;
    size_t pathLen = 0;               // m_path.size() while in this folder
    std::vector<std::string> subdirs; // names, in order
    size_t next = 0;
};

Walker::Walker(WalkOptions options, Warn warn, Sink sink)
    : m_options(options), m_warn(std::move(warn)), m_sink(std::move(sink))
{
}

void Walker::deliver(WalkEntry&& entry)
{
    if (m_sink)
        m_sink(std::move(entry));
    else
        m_entries.push_back(std::move(entry));
}

bool Walker::isScriptName(const std::string& name)
{
    static const char* const kExtensions[] = {// PHP and the names servers hand to it
                                              "php", "php2", "php3", "php4", "php5", "php6", "php7", "php8",
                                              "pht", "phtm", "phtml", "phps", "phar", "inc", "module",
                                              // Java server pages
                                              "jsp", "jspx", "jspf", "jsw", "jsv", "jhtml",
                                              // ASP and ASP.NET
                                              "asp", "aspx", "asa", "asax", "ascx", "ashx", "asmx", "axd",
                                              "cer", "cdx", "cshtml", "vbhtml", "soap",
                                              // ColdFusion, CGI and server-side includes
                                              "cfm", "cfml", "cfc", "cgi", "pl", "shtml", "stm"};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size())
        return false;
    std::string ext = name.substr(dot + 1);
    if (ext.size() > 6)
        return false;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : kExtensions)
        if (ext == known)
            return true;
    return false;
}

int Walker::openEntry(const WalkEntry& entry)
{
    // O_NONBLOCK: a file that became a FIFO since the walk must not block us.
    return openLong(entry.path,
                    O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (entry.viaLink ? 0 : O_NOFOLLOW));
}

bool Walker::isSystemFile(int fd)
{
    return pseudoFileSystem(fd);
}

void Walker::exclude(const std::string& folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        m_visited.insert(std::make_pair(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)));
}

bool Walker::enterOnce(std::uint64_t dev, std::uint64_t ino)
{
    return m_visited.insert(std::make_pair(dev, ino)).second;
}

void Walker::unreadable(const std::string& path, int error)
{
    ++m_unreadable;
    m_warn("cannot read folder " + path + ": " + std::strerror(error));
}

void Walker::add(const std::vector<std::string>& targets, const Checked& checked)
{
    // Single files first, so that a folder given too leaves them out.
    std::vector<std::string> folders;
    std::vector<bool> found(targets.size(), true);
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        // lstat() first: for all but a link it is the stat() too, one path lookup fewer.
        struct stat own, st;
        const bool seen = lstat(target.c_str(), &own) == 0;
        if (seen && !S_ISLNK(own.st_mode)) {
            st = own;
        } else if (stat(target.c_str(), &st) != 0) {
            found[i] = false;
            if (!checked)
                m_warn("cannot read " + target + ": " + std::strerror(errno));
            continue;
        }
        if (S_ISDIR(st.st_mode))
            folders.push_back(target);
        else if (S_ISREG(st.st_mode))
            addFile(target, seen ? &own : nullptr);
    }
    if (checked)
        checked(found);
    for (const std::string& target : folders) {
        const int fd = openLong(target, kDirFlags);
        if (fd < 0) {
            unreadable(target, errno);
            continue;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !enterOnce(st.st_dev, st.st_ino)) {
            close(fd);
            continue;
        }
        if (pseudoFileSystem(fd) || systemPath(resolvedPath(fd))) {
            m_warn("system folder, not scanned: " + target);
            close(fd);
            continue;
        }
        walkTree(target, fd);
    }
}

void Walker::addFile(const std::string& target, const struct stat* own)
{
    const size_t slash = target.rfind('/');
    const std::string dir = slash == 0 ? std::string("/") : target.substr(0, slash);
    const std::string name = target.substr(slash + 1);
    auto known = m_folders.find(dir);
    if (known == m_folders.end()) {
        Folder folder;
        struct stat dirSt;
        if (stat(dir.c_str(), &dirSt) == 0) {
            folder.found = true;
            folder.dev = dirSt.st_dev;
            folder.ino = dirSt.st_ino;
            const int dirFd = open(dir.c_str(), O_PATH | O_CLOEXEC);
            if (dirFd >= 0) {
                folder.pseudo = pseudoFileSystem(dirFd);
                folder.resolved = resolvedPath(dirFd);
                close(dirFd);
            }
        }
        known = m_folders.emplace(dir, std::move(folder)).first;
    }
    const Folder& folder = known->second;
    if (folder.found && !m_givenFiles.insert(EntryKey(folder.dev, folder.ino, name)).second)
        return; // given twice
    const bool link = own && S_ISLNK(own->st_mode);
    bool system;
    if (own && !link && folder.found && !folder.resolved.empty() &&
        std::uint64_t(own->st_dev) == folder.dev) {
        // A file that is no link and no mount point lies where its folder does.
        system = folder.pseudo || systemPath(folder.resolved + (folder.resolved == "/" ? "" : "/") + name);
    } else {
        const int fd = open(target.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return;
        system = pseudoFileSystem(fd) || systemPath(resolvedPath(fd));
        close(fd);
    }
    if (system) {
        m_warn("system file, not scanned: " + target);
        return;
    }
    // A file named on the command line is scanned whatever its name.
    deliver(WalkEntry{target, link});
}

// A symbolic link is followed unless it leads into a system folder; st gets
// what it leads to.
bool Walker::followable(int dirFd, const char* name, struct stat& st)
{
    const int fd = openat(dirFd, name, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false; // dangling, or a loop of links
    bool ok = fstat(fd, &st) == 0 && !pseudoFileSystem(fd) && !systemPath(resolvedPath(fd));
    close(fd);
    return ok;
}

void Walker::list(Frame& frame)
{
    const int copy = fcntl(frame.fd, F_DUPFD_CLOEXEC, 0);
    DIR* d = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!d) {
        const int error = errno;
        if (copy >= 0)
            close(copy);
        unreadable(m_path, error);
        return;
    }
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (!e) {
            if (errno != 0)
                unreadable(m_path, errno);
            break;
        }
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = e->d_type;
        bool link = false;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            if (fstatat(frame.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // vanished since readdir
            link = S_ISLNK(st.st_mode);
            if (link && !followable(frame.fd, name, st))
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            frame.subdirs.emplace_back(name);
        } else if (type == DT_REG) {
            if (!m_options.allExtensions && !isScriptName(name))
                continue;
            if (!m_givenFiles.empty() && m_givenFiles.count(EntryKey(frame.dev, frame.ino, name)))
                continue; // given as a target of its own and delivered then
            deliver(WalkEntry{PathText::join(m_path, name), link});
        }
        // FIFOs, sockets and devices are never opened.
    }
    closedir(d);
    std::sort(frame.subdirs.begin(), frame.subdirs.end());
}

void Walker::walkTree(const std::string& root, int fd)
{
    // Depth first, without recursion and with one path that grows and
    // shrinks, so that a tree thousands of folders deep costs little.
    m_path = root;
    std::vector<Frame> stack;
    auto enter = [&](int dirFd) {
        struct stat st;
        fstat(dirFd, &st);
        Frame frame;
        frame.fd = dirFd;
        frame.dev = st.st_dev;
        frame.ino = st.st_ino;
        frame.pathLen = m_path.size();
        stack.push_back(std::move(frame));
        list(stack.back());
        if (stack.size() > kOpenFolders) {
            Frame& old = stack[stack.size() - 1 - kOpenFolders];
            if (old.fd >= 0) {
                close(old.fd);
                old.fd = -1;
            }
        }
    };
    enter(fd);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        m_path.resize(frame.pathLen);
        if (frame.next == frame.subdirs.size()) {
            if (frame.fd >= 0)
                close(frame.fd);
            stack.pop_back();
            continue;
        }
        if (frame.fd < 0) {
            // Back in a folder whose descriptor was given up: open it again
            // and make sure it is still the same folder.
            frame.fd = openLong(m_path, kDirFlags);
            struct stat st;
            if (frame.fd >= 0 &&
                (fstat(frame.fd, &st) != 0 || st.st_dev != frame.dev || st.st_ino != frame.ino)) {
                close(frame.fd);
                frame.fd = -1;
                errno = ESTALE;
            }
            if (frame.fd < 0) {
                unreadable(m_path, errno);
                frame.next = frame.subdirs.size();
                continue;
            }
        }
        const std::string& name = frame.subdirs[frame.next++];
        const std::string path = PathText::join(m_path, name);
        const int child = openat(frame.fd, name.c_str(), kDirFlags);
        if (child < 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                unreadable(path, errno);
            continue;
        }
        struct stat st;
        if (fstat(child, &st) != 0 || !S_ISDIR(st.st_mode) || !enterOnce(st.st_dev, st.st_ino) ||
            pseudoFileSystem(child)) {
            close(child);
            continue;
        }
        m_path = path;
        enter(child);
    }
}
