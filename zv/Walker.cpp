#include "Walker.h"

#include "PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// A walk deeper than this is almost certainly a loop we could not see.
constexpr int kMaxDepth = 256;

} // namespace

Walker::Walker(WalkOptions options, Warn warn, Sink sink)
    : m_options(options), m_warn(std::move(warn)), m_sink(std::move(sink))
{
}

void Walker::deliver(std::string&& path)
{
    if (m_sink)
        m_sink(std::move(path));
    else
        m_entries.push_back({std::move(path)});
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

bool Walker::enterOnce(std::uint64_t dev, std::uint64_t ino)
{
    return m_visited.insert(std::make_pair(dev, ino)).second;
}

void Walker::add(const std::string& target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        m_warn("cannot read " + target + ": " + std::strerror(errno));
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        if (enterOnce(st.st_dev, st.st_ino))
            walkDir(target, 0);
    } else if (S_ISREG(st.st_mode)) {
        // A file named on the command line is scanned whatever its name.
        if (m_options.maxSize == 0 || std::uint64_t(st.st_size) <= m_options.maxSize)
            deliver(std::string(target));
    }
}

void Walker::walkDir(const std::string& dir, int depth)
{
    if (depth > kMaxDepth) {
        m_warn("folder nesting too deep, skipped: " + dir);
        return;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) {
        m_warn("cannot read folder " + dir + ": " + std::strerror(errno));
        return;
    }
    std::vector<std::string> subdirs;
    while (dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        const unsigned char type = e->d_type;
        if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK)
            continue;
        std::string path = PathText::join(dir, name);
        if (type == DT_REG && !m_options.allExtensions && !isScriptName(name))
            continue;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            if (type == DT_LNK || errno == ENOENT)
                continue; // dangling link or vanished since readdir
            m_warn("cannot read " + path + ": " + std::strerror(errno));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (enterOnce(st.st_dev, st.st_ino))
                subdirs.push_back(std::move(path));
        } else if (S_ISREG(st.st_mode)) {
            if (!m_options.allExtensions && !isScriptName(name))
                continue;
            if (m_options.maxSize != 0 && std::uint64_t(st.st_size) > m_options.maxSize) {
                m_warn("larger than the size limit, skipped: " + path);
                continue;
            }
            deliver(std::move(path));
        }
    }
    closedir(d);
    std::sort(subdirs.begin(), subdirs.end());
    for (const std::string& sub : subdirs)
        walkDir(sub, depth + 1);
}
