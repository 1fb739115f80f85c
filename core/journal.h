// What an install run has changed so far: every step records its changes here,
// and the run undoes them from it when a required step fails.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vt4 {

// Paths of files a step wrote, in the order they were added. Several threads
// may add to one list at once (the texture decoders do); reads take a copy.
class JournalFiles {
public:
    JournalFiles() = default;
    JournalFiles(const JournalFiles& other) : files_(other.Files()) {}
    JournalFiles& operator=(const JournalFiles& other);

    void Add(std::wstring path);
    std::vector<std::wstring> Files() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::wstring operator[](std::size_t index) const;

private:
    mutable std::mutex lock_;
    std::vector<std::wstring> files_;
};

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
    JournalFiles movieFiles;
    bool movieFolderCreated = false;
    JournalFiles textureFiles;
    // The earlier bytes of each existing file that the run replaced (hook
    // files, options.ini, shortcuts, the install record), by name relative to
    // the game folder.
    // Backups cannot always serve: an update backs up no hook file of the patch,
    // and a backup from an earlier run holds older bytes than the run found.
    std::map<std::wstring, std::vector<unsigned char>> keptContent;
};

// Remembers the current bytes of `name` in the journal before the run
// replaces it. True when the file is missing (nothing to keep) or was read.
bool KeepContent(const std::wstring& gameDir, const std::wstring& name, ApplyJournal& journal);

}  // namespace vt4
