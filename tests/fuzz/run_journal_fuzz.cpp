// The run journal (vt4patch-journal.txt) and its undo copies, in a game folder
// where anyone may write them. Whatever they hold:
//  - the journal reads the same from its file as from its text;
//  - entries written by the journal read back as the same entries, the
//    changes not undone among them in order;
//  - the recovery of the next run changes nothing when the journal is
//    damaged, and otherwise changes only files below the game folder that
//    the patch writes (and its folders), or the overrides in the user.reg of the prefix that
//    holds the game folder: never the game's own files, never a file outside
//    the folder (a link in it leads out), never another prefix's user.reg.
//   input: mode byte (bit 0: the journal as its raw text, else as entries to
//          write, one a line, fields parted by tabs; bit 1: the file's last
//          bytes cut off, as many as the next byte says), the journal up to
//          a line "--", then each undo copy's bytes, parted by lines "--".
//          "@PREFIX@" and "@OTHER@" stand for the prefixes' paths.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "core/run_journal.h"
#include "core/text.h"
#include "fuzz_prefix.h"
#include "fuzz_support.h"
#include "run/recovery.h"
#include "run/undo.h"

using namespace vt4;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

const std::string kGame = std::string(fuzz::GameFolder) + "/";

// ASCII lower case, with '/' between names.
std::string Folded(const std::string& name) {
    std::string folded = AsciiLower(name);
    for (char& c : folded)
        if (c == '\\') c = '/';
    return folded;
}

std::string Name(const wchar_t* name) { return Folded(WideToUtf8(name)); }

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The rule the undo keeps, stated on its own: the files the patch writes in
// the game folder, by their names without regard to case.
bool IsPatchFile(std::string relative) {
    relative = Folded(relative);
    const std::string temporary = Name(NewSuffix);
    if (relative.size() > temporary.size() &&
        relative.compare(relative.size() - temporary.size(), temporary.size(), temporary) == 0)
        relative.resize(relative.size() - temporary.size());
    for (const wchar_t* file :
         {DinputName, DdrawName, HookIniName, OptionsIniName, InstallRecordName, TextureListName, WindowedShortcutName,
          ExistingShortcutName, ImagehlpPath, ImagehlpAsidePath, RunJournalName})
        if (relative == Name(file)) return true;
    for (const wchar_t* file : {OptionsIniName, DinputName, DdrawName, HookIniName, ExistingShortcutName}) {
        const std::string backup = Name(file) + Name(BackupSuffix);
        if (relative == backup) return true;
        if (StartsWith(relative, backup + "-") && relative.size() > backup.size() + 1 &&
            relative.find_first_not_of("0123456789", backup.size() + 1) == std::string::npos)
            return true;
    }
    if (StartsWith(relative, Name(UndoCopyPrefix))) return true;
    if (StartsWith(relative, Name(TextureFolderName) + "/") || StartsWith(relative, Name(NormalFolderName) + "/"))
        return true;
    const std::string movies = Name(MovieFolderName) + "/";
    return StartsWith(relative, movies) && relative.find('/', movies.size()) == std::string::npos;
}

// The patch's folders: the movie folder and the texture folders, with the
// folders below the texture folders.
bool IsPatchFolder(const std::string& relative) {
    const std::string folded = Folded(relative);
    return folded == Name(MovieFolderName) || folded == Name(TextureFolderName) || folded == Name(NormalFolderName) ||
           StartsWith(folded, Name(TextureFolderName) + "/") || StartsWith(folded, Name(NormalFolderName) + "/");
}

// Every folder below the scratch folder, links not followed.
std::vector<std::string> Folders() {
    std::vector<std::string> folders;
    const std::filesystem::path root = fuzz::ScratchRoot();
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            folders.push_back(it->path().lexically_relative(root).generic_string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

void MakeFolder() {
    fuzz::ClearScratch();
    fuzz::MakePrefixes();
    for (const char* name : {"options.ini", "options.ini.vt4patch-backup", "dinput.dll", "ddraw.dll", "vt4hook.ini",
                             "vt4patch-install.ini", "vt4patch-textures.txt", "Vanteon 4 Hirelings (Windowed).lnk",
                             "Assets/Binaries/imagehlp.dll.vt4patch-disabled", "Assets/Binaries/VT4Core.dll",
                             "Assets/data.pak", "saves/slot1.sav", "vt4patch-hd/intro.bik", "vt4patch-hd/sub/notes.txt",
                             "vt4patch-hd-textures/ui/a.dds", "vt4patch-hd-textures/ui/a.dds.vt4patch-replaced"})
        fuzz::WriteScratchFile(kGame + name, name);
    // The normal maps' folder is a link out of the game folder.
    fuzz::WriteScratchFile("outside/n.dds", "outside");
    fuzz::WriteScratchFile("outside.txt", "outside");
    std::error_code error;
    std::filesystem::create_directories(fuzz::ScratchRoot() + "/" + kGame + "screenshots", error);
    std::filesystem::create_directory_symlink(fuzz::ScratchRoot() + "/outside",
                                              fuzz::ScratchRoot() + "/" + kGame + "vt4patch-hd-normals", error);
}

struct Parts {
    std::string journal;
    std::vector<std::string> undoCopies;
};

Parts Split(const std::string& text) {
    Parts parts;
    std::string* into = &parts.journal;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        const bool last = lf == std::string::npos;
        if (last) lf = text.size();
        const std::string line = text.substr(start, lf - start);
        if (line == "--") {
            parts.undoCopies.emplace_back();
            into = &parts.undoCopies.back();
        } else {
            *into += line;
            if (!last) *into += '\n';
        }
        start = lf + 1;
    }
    return parts;
}

bool SameEntry(const JournalEntry& a, const JournalEntry& b) {
    return a.kind == b.kind && a.fields == b.fields && a.index == b.index;
}

// Whether `part` appears in `all` in the same order.
bool InOrder(const std::vector<JournalEntry>& part, const std::vector<JournalEntry>& all) {
    std::size_t at = 0;
    for (const JournalEntry& entry : part) {
        while (at < all.size() && !SameEntry(all[at], entry)) ++at;
        if (at == all.size()) return false;
        ++at;
    }
    return true;
}

// Writes the entries through the journal and reads them back.
void WriteEntries(const std::string& text) {
    const std::wstring gameDir = fuzz::ScratchPath(fuzz::GameFolder);
    std::vector<JournalEntry> written;  // the change entries, numbered
    bool onlyChanges = true;            // no "undone" or "commit" line
    RunJournal journal;
    VT4_FUZZ_REQUIRE(journal.Begin(gameDir));
    for (const std::string& line : SplitAtLf(text)) {
        if (line.empty()) continue;
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            parts.push_back(line.substr(start, tab - start));
        parts.push_back(line.substr(start));
        JournalEntry entry{parts.front(), std::vector<std::string>(parts.begin() + 1, parts.end())};
        if (!journal.NoteOther(entry.kind, entry.fields)) continue;  // a field holds a CR
        if (entry.kind == journal_kind::Undone || entry.kind == journal_kind::Commit) {
            onlyChanges = false;
            continue;
        }
        entry.index = written.size();
        written.push_back(std::move(entry));
    }
    JournalContents contents;
    const JournalRead read = journal.ReadBack(contents);
    if (read == JournalRead::Read) {
        VT4_FUZZ_REQUIRE(InOrder(contents.pending, written));
        if (onlyChanges) {
            VT4_FUZZ_REQUIRE(contents.pending.size() == written.size());
            VT4_FUZZ_REQUIRE(!contents.committed);
        }
        std::vector<JournalEntry> visited;
        VT4_FUZZ_REQUIRE(journal.ForEachEntry("", [&](const JournalEntry& entry) {
            visited.push_back(entry);
            return true;
        }));
        VT4_FUZZ_REQUIRE(InOrder(contents.pending, visited) && InOrder(visited, written));
    } else {
        // Entries of the higher layer's kinds always read back: only a core
        // kind's fields (or a wrong undone line) can damage it.
        VT4_FUZZ_REQUIRE(read == JournalRead::Damaged);
        bool core = !onlyChanges;
        for (const JournalEntry& entry : written)
            core = core || entry.kind == journal_kind::New || entry.kind == journal_kind::Folder ||
                   entry.kind == journal_kind::Keep || entry.kind == journal_kind::Move ||
                   entry.kind == journal_kind::Aside;
        VT4_FUZZ_REQUIRE(core);
    }
    journal.Abandon();
}

bool SameContents(const JournalContents& a, const JournalContents& b) {
    if (a.committed != b.committed || a.validBytes != b.validBytes || a.pending.size() != b.pending.size())
        return false;
    for (std::size_t i = 0; i < a.pending.size(); ++i)
        if (!SameEntry(a.pending[i], b.pending[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string journalName = kGame + WideToUtf8(RunJournalName);
    fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    const std::size_t cut = mode & 2 ? in.Byte() : 0;
    const Parts parts = Split(fuzz::WithPrefixPaths(in.Rest()));
    MakeFolder();
    const std::wstring gameDir = fuzz::ScratchPath(fuzz::GameFolder);

    if (mode & 1) {
        fuzz::WriteScratchFile(journalName, parts.journal);
    } else {
        WriteEntries(parts.journal);
    }
    std::string text;
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile(journalName, text));
    if (cut > 0) {
        text.resize(text.size() > cut ? text.size() - cut : 0);
        fuzz::WriteScratchFile(journalName, text);
    }
    for (std::size_t i = 0; i < parts.undoCopies.size(); ++i)
        fuzz::WriteScratchFile(kGame + WideToUtf8(UndoCopyPrefix) + std::to_string(i + 1), parts.undoCopies[i]);

    JournalContents fromText, fromFile;
    const JournalRead textRead = ParseRunJournal(text, StepKinds(), fromText);
    VT4_FUZZ_REQUIRE(ReadRunJournal(gameDir, StepKinds(), fromFile) == textRead);
    if (textRead == JournalRead::Read) VT4_FUZZ_REQUIRE(SameContents(fromText, fromFile));

    const Files before = fuzz::ScratchFiles("");
    const std::vector<std::string> foldersBefore = Folders();
    const bool recovered = RecoverInterruptedRun(gameDir);
    const Files after = fuzz::ScratchFiles("");
    const std::vector<std::string> foldersAfter = Folders();
    if (textRead != JournalRead::Read) {
        VT4_FUZZ_REQUIRE(!recovered && after == before && foldersAfter == foldersBefore);
        return 0;
    }
    std::vector<std::string> folders;
    std::set_symmetric_difference(foldersBefore.begin(), foldersBefore.end(), foldersAfter.begin(), foldersAfter.end(),
                                  std::back_inserter(folders));
    for (const std::string& folder : folders)
        VT4_FUZZ_REQUIRE(StartsWith(folder, kGame) && IsPatchFolder(folder.substr(kGame.size())));
    if (recovered) {
        VT4_FUZZ_REQUIRE(!fuzz::ReadScratchFile(journalName, text));
        for (const auto& file : after)
            VT4_FUZZ_REQUIRE(!StartsWith(AsciiLower(file.first), kGame + Name(UndoCopyPrefix)));
    }
    // Every file that went, came or changed.
    Files changed;
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    for (const auto& file : changed) {
        if (file.first == "prefix/user.reg") continue;
        VT4_FUZZ_REQUIRE(StartsWith(file.first, kGame));
        VT4_FUZZ_REQUIRE(IsPatchFile(file.first.substr(kGame.size())));
    }
    return 0;
}
