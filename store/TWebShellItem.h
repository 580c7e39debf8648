#pragma once

#include <QMetaType>

#include <string>
#include <vector>

// One detection of the engine as read from data.db. filepath and description are the stored UTF-8 bytes.
struct TWebShellItem
{
    int id = 0;
    std::string filepath;
    std::string description;
    bool deletable = false; // confirmed rows may be deleted by the user, suspicious ones may not
    // The file name's exact bytes where they differ from filepath (empty otherwise). filepath spells a
    // name that is not valid UTF-8 with "\xNN" escapes, which may be the real name of another file:
    // opening or deleting goes by these bytes.
    std::string rawpath{}; // initialised, so a brace list may leave it out without a warning

    // The bytes that name the file on disk: rawpath, or filepath for results without it.
    const std::string& fileName() const { return rawpath.empty() ? filepath : rawpath; }
};

using TWebShellList = std::vector<TWebShellItem>;

// Why the engine reported a file (WebShellDatabase::evidence): the rule or analysis that decided,
// the line of the match (0: no place, or an older engine), a short excerpt of it and the decoding
// chain that revealed it.
struct TWebShellEvidence
{
    std::string rule;
    int line = 0;
    std::string excerpt;
    std::string chain;
};

Q_DECLARE_METATYPE(TWebShellList)
