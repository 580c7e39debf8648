#include "MachineId.h"

#include "Md5.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string hardwareFallback()
{
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    std::string text = host;
    std::vector<std::string> addresses;
    if (DIR* d = opendir("/sys/class/net")) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "lo")
                continue;
            const std::string mac = firstLine("/sys/class/net/" + name + "/address");
            if (!mac.empty() && mac != "00:00:00:00:00:00")
                addresses.push_back(mac);
        }
        closedir(d);
    }
    std::sort(addresses.begin(), addresses.end());
    for (const std::string& mac : addresses)
        text += "|" + mac;
    return text;
}

} // namespace

std::string machineIdentifierFrom(const std::string& source)
{
    return Md5::hexOf("zv machine:" + source);
}

std::string machineIdentifier()
{
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const std::string id = firstLine(file);
        if (id.size() >= 16)
            return machineIdentifierFrom(id);
    }
    return machineIdentifierFrom(hardwareFallback());
}
