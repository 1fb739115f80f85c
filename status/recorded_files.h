// The files an install record vouches for, and how each is checked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/install_record.h"

namespace vt4 {

struct RecordedFile {
    std::wstring name;   // relative to the game folder, '\' between folders
    std::string digest;  // what it must hash to; empty: it only has to be there
};

// In this order: the three hook files, the shortcuts, the set-aside library,
// the backups, the movies, then the installed texture list with every texture
// file it names (read from the folder; a texture install without its list
// yields the list alone, so that it shows as missing). Names from the record
// or the list that would lead out of their folder are left out.
std::vector<RecordedFile> ListRecordedFiles(const std::wstring& gameDir, const InstallRecord& record);

// The same in two parts, for a check that takes the texture files one at a
// time as their list is read: the files the record names itself (the first
// ones above), then the list and its texture files, handed to `each`.
std::vector<RecordedFile> ListNamedFiles(const InstallRecord& record);
void ForEachRecordedTexture(const std::wstring& gameDir, const InstallRecord& record,
                            const std::function<void(RecordedFile&)>& each);

}  // namespace vt4
