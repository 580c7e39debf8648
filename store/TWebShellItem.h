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
    bool deletable = false; // rows of tbl_b may be deleted by the user, rows of tbl_s may not
};

using TWebShellList = std::vector<TWebShellItem>;

Q_DECLARE_METATYPE(TWebShellList)
