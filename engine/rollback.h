// What an install run has changed, and how it is undone.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vt4 {

struct ApplyJournal {
    bool optionsChanged = false;
    bool dinputWritten = false;
    bool ddrawWritten = false;
    bool hookIniWritten = false;
    bool windowedShortcutCreated = false;
    bool existingShortcutRewritten = false;
    bool recordWritten = false;
    bool optionsBackedUp = false;
    bool dinputBackedUp = false;
    bool ddrawBackedUp = false;
    bool hookIniBackedUp = false;
    bool existingShortcutBackedUp = false;
    bool imagehlpSetAside = false;
    std::vector<std::wstring> movieFiles;
    bool movieFolderCreated = false;
    std::vector<std::wstring> textureFiles;
    // The earlier bytes of each existing file that the run replaced (hook
    // files, options.ini, shortcuts), by name relative to the game folder.
    // Backups cannot always serve: an update makes none of the hook files,
    // and a backup from an earlier run holds older bytes than the run found.
    std::map<std::wstring, std::vector<unsigned char>> keptContent;
};

// Remembers the current bytes of `name` in the journal before the run
// replaces it. True when the file is missing (nothing to keep) or was read.
bool KeepContent(const std::wstring& gameDir, const std::wstring& name, ApplyJournal& journal);

// Undoes what the journal records, printing its two lines.
void RollBack(const std::wstring& gameDir, const ApplyJournal& journal);

}  // namespace vt4
