// What an install run has changed so far: every step records its changes here,
// and the run undoes them from it when a required step fails.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/run_journal.h"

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

// What a texture installation changed besides the files it wrote: the folders
// it made, and the existing files it moved to their name with
// TextureAsideSuffix (an older bundle's) or BackupSuffix (the user's own)
// instead of overwriting or deleting them. A failed run puts those back; a run that
// succeeded deletes them.
struct TextureChanges {
    JournalFiles createdFolders;  // full paths, in the order made
    JournalFiles setAside;        // full paths of the files as they were named
    // The user's own files (not the older bundle's) under an entry's name,
    // moved to their name with BackupSuffix: they stay as backups that the
    // uninstall puts back. Full paths of the files as they were named.
    JournalFiles keptAsBackup;
    RunJournal* disk = nullptr;   // the run's journal on disk, if any
};

struct ApplyJournal {
    // The run's journal on disk, which notes each change before it is made so
    // that the next run can undo this one if it is cut short; null in tests
    // of a single step.
    RunJournal* disk = nullptr;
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
    TextureChanges textureChanges;
    // The installed texture list as the run found it (or that there was
    // none), set when the run is about to replace it.
    bool textureListKept = false;
    bool textureListExisted = false;
    std::vector<unsigned char> textureList;
    // The earlier bytes of each existing file that the run replaced (hook
    // files, options.ini, shortcuts, the install record), by name relative to
    // the game folder.
    // Backups cannot always serve: an update backs up no hook file of the patch,
    // and a backup from an earlier run holds older bytes than the run found.
    std::map<std::wstring, std::vector<unsigned char>> keptContent;
    // The Wine DLL overrides this run set: in the prefix's user.reg (its full
    // path) or, with no path, in the registry, with what was there before:
    // the key the run created and the earlier entry of each value. Undoing
    // takes the run's values out of the file as it is then.
    bool wineOverridesSet = false;
    std::wstring wineUserReg;
    std::string wineCreatedKey;
    std::map<std::string, std::string> winePreviousEntries;
};

// Remembers the current bytes of `name` in the journal before the run
// replaces it, and notes the change in the journal on disk. True when the file
// is missing (nothing to keep) or was read, and the note was made.
bool KeepContent(const std::wstring& gameDir, const std::wstring& name, ApplyJournal& journal);

}  // namespace vt4
