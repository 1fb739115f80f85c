#include "core/run_journal.h"

#include <algorithm>

#include "core/digest.h"
#include "core/file_names.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/directories.h"

namespace vt4 {
namespace {

constexpr char kHeader[] = "vt4patch journal 1\n";
constexpr std::size_t kCheckLength = 16;

std::string LineCheck(std::string_view body) {
    std::string digest;
    if (!Sha256Bytes(body.data(), body.size(), digest)) return std::string();
    return digest.substr(0, kCheckLength);
}

// Where a journal entry's path leads, by the rule for every path from a file:
// false (and a warning) when it would lead through a link, to a special file
// or, to be changed, to a file with a second name; the entry is then left.
bool EntryPath(const std::wstring& gameDir, const std::string& relative, platform::ContainedUse use,
               std::wstring& full) {
    return ResolveDataPath(gameDir, Utf8ToWide(relative), use, full);
}

bool IsCoreKind(const std::string& kind, std::size_t& fieldCount) {
    using namespace journal_kind;
    if (kind == New || kind == Folder) fieldCount = 1;
    else if (kind == Keep || kind == Move || kind == Aside) fieldCount = 2;
    else if (kind == Commit || kind == Undone) fieldCount = 0;
    else return false;
    return true;
}

std::vector<std::string> SplitAtTabs(std::string_view line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        parts.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return parts;
        start = tab + 1;
    }
}

// Undoing moves a file back only to a free name: both names taken means the
// move never happened and something else holds the name it would have taken.
bool UndoMove(const std::wstring& from, const std::wstring& to, bool& changed) {
    if (!IsFile(to) || platform::GetPathKind(from) != platform::PathKind::Missing) return true;
    if (!platform::MoveFileTo(to, from, false)) return false;
    changed = true;
    return true;
}

bool UndoKeep(const std::wstring& path, const std::wstring& source, bool& changed) {
    // A source that is gone was put back by an earlier, interrupted undo.
    if (!IsFile(source)) return true;
    platform::Bytes earlier, current;
    if (!platform::ReadWholeFile(source, earlier)) return false;
    if (IsFile(path) && platform::ReadWholeFile(path, current) && current == earlier) return true;
    if (!ReplaceFileContents(path, earlier.data(), earlier.size())) return false;
    changed = true;
    return true;
}

bool UndoEntry(const std::wstring& gameDir, const JournalEntry& entry, OtherUndo otherUndo, bool& changed) {
    using namespace journal_kind;
    std::size_t count = 0;
    if (!IsCoreKind(entry.kind, count)) return otherUndo && otherUndo(gameDir, entry, changed);
    if (entry.kind == Commit || entry.kind == Undone) return true;
    using platform::ContainedUse;
    const ContainedUse use = entry.kind == New || entry.kind == Keep ? ContainedUse::Change
                             : entry.kind == Folder                  ? ContainedUse::Folder
                                                                     : ContainedUse::Read;
    std::wstring path, other;
    if (!EntryPath(gameDir, entry.fields[0], use, path)) return true;
    if (entry.fields.size() > 1 && !EntryPath(gameDir, entry.fields[1], ContainedUse::Read, other)) return true;
    if (entry.kind == New) {
        if (!IsFile(path)) return true;
        if (!platform::RemoveFile(path)) return false;
        changed = true;
        return true;
    }
    if (entry.kind == Folder) {
        if (!IsDirectory(path)) return true;
        if (platform::RemoveEmptyDirectory(path)) {
            changed = true;
            return true;
        }
        // A folder that is not empty holds something the run did not write,
        // and stays, as in a rollback; an empty one must go.
        std::vector<platform::DirEntry> entries;
        return platform::ListDirectory(JoinPath(path, L"*"), entries) && !entries.empty();
    }
    if (entry.kind == Keep) return UndoKeep(path, other, changed);
    return UndoMove(path, other, changed);
}

// The folders between the game folder and `relative`'s file, deepest first,
// removed while they are empty.
void RemoveEmptyParents(const std::wstring& gameDir, std::string relative) {
    for (std::size_t cut = relative.find_last_of("\\/"); cut != std::string::npos && cut > 0;
         cut = relative.find_last_of("\\/")) {
        relative.resize(cut);
        std::wstring folder;
        if (!EntryPath(gameDir, relative, platform::ContainedUse::Folder, folder) ||
            !platform::RemoveEmptyDirectory(folder))
            return;
    }
}

bool RemoveUndoCopies(const std::wstring& gameDir) {
    std::vector<platform::DirEntry> copies;
    if (!platform::ListDirectory(JoinPath(gameDir, std::wstring(UndoCopyPrefix) + L"*"), copies)) return true;
    bool removed = true;
    for (const platform::DirEntry& copy : copies)
        if (!copy.isDirectory) removed = platform::RemoveFile(JoinPath(gameDir, copy.name)) && removed;
    return removed;
}

}  // namespace

// ---- Writing -------------------------------------------------------------------------

bool RunJournal::Begin(const std::wstring& gameDir) {
    gameDir_ = gameDir;
    const std::wstring path = JoinPath(gameDir, RunJournalName);
    if (!file_.Create(path)) return false;
    begun_ = true;
    if (file_.Append(kHeader, sizeof kHeader - 1)) return true;
    begun_ = false;
    file_.Close();
    platform::RemoveFile(path);
    return false;
}

bool RunJournal::Relative(const std::wstring& path, std::string& relative) const {
    std::size_t start = gameDir_.size();
    if (path.size() <= start || path.compare(0, start, gameDir_) != 0) return false;
    const bool separated = !gameDir_.empty() && (gameDir_.back() == L'\\' || gameDir_.back() == L'/');
    if (!separated && path[start] != L'\\' && path[start] != L'/') return false;
    if (!separated) ++start;
    relative = WideToUtf8(path.substr(start));
    return IsJournalPath(relative);
}

bool RunJournal::Append(const std::string& kind, const std::vector<std::string>& fields) {
    std::string line = kind;
    for (const std::string& field : fields) line += "\t" + field;
    const std::string check = LineCheck(line);
    if (check.empty()) return false;
    line += "\t" + check + "\n";
    return file_.Append(line.data(), line.size());
}

bool RunJournal::NoteNew(const std::wstring& path) {
    std::string relative;
    if (!Relative(path, relative)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!Append(journal_kind::New, {relative})) return false;
    created_.insert(relative);
    return true;
}

bool RunJournal::NoteFolder(const std::wstring& path) {
    std::string relative;
    if (!Relative(path, relative)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Folder, {relative});
}

bool RunJournal::NoteReplace(const std::wstring& path, const std::vector<unsigned char>& earlier) {
    std::string relative;
    if (!Relative(path, relative)) return false;
    std::string source;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (replaced_.count(relative) || created_.count(relative)) return true;
        // A backup this run made holds the same bytes: nothing else has
        // changed the file since.
        const std::string backup = relative + WideToUtf8(BackupSuffix);
        if (created_.count(backup)) source = backup;
    }
    if (source.empty() && !KeepUndoCopy(earlier, source)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!Append(journal_kind::Keep, {relative, source})) return false;
    replaced_.insert(relative);
    return true;
}

bool RunJournal::NoteChange(const std::wstring& path) {
    if (!IsFile(path)) return NoteNew(path);
    platform::Bytes earlier;
    return platform::ReadWholeFile(path, earlier) && NoteReplace(path, earlier);
}

bool RunJournal::NoteMove(const std::wstring& from, const std::wstring& to) {
    std::string a, b;
    if (!Relative(from, a) || !Relative(to, b)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Move, {a, b});
}

bool RunJournal::NoteAside(const std::wstring& from, const std::wstring& to) {
    std::string a, b;
    if (!Relative(from, a) || !Relative(to, b)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Aside, {a, b});
}

bool RunJournal::NoteOther(const std::string& kind, const std::vector<std::string>& fields) {
    for (const std::string& field : fields)
        if (field.find_first_of("\t\r\n") != std::string::npos) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(kind, fields);
}

bool RunJournal::KeepUndoCopy(const std::vector<unsigned char>& bytes, std::string& name) {
    std::wstring copy;
    {
        std::lock_guard<std::mutex> guard(lock_);
        copy = std::wstring(UndoCopyPrefix) + std::to_wstring(++undoCopies_);
    }
    if (!platform::WriteNewFile(JoinPath(gameDir_, copy), bytes.data(), bytes.size())) return false;
    name = WideToUtf8(copy);
    return true;
}

bool RunJournal::Commit() {
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Commit, {});
}

void RunJournal::Finish() {
    file_.Close();
    if (!begun_) return;
    // Without its undo copies gone the journal stays: the next run finishes
    // the clean-up.
    if (RemoveUndoCopies(gameDir_) && platform::RemoveFile(JoinPath(gameDir_, RunJournalName))) begun_ = false;
}

void RunJournal::Abandon() { file_.Close(); }

// ---- Reading ---------------------------------------------------------------------------

bool IsJournalPath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.front() == '/') return false;
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == 0x7F) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sep = path.find_first_of("\\/", start);
        const std::string_view part = path.substr(start, sep == std::string_view::npos ? sep : sep - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (sep == std::string_view::npos) return true;
        start = sep + 1;
    }
}

JournalRead ParseRunJournal(std::string_view text, const std::set<std::string>& otherKinds,
                            JournalContents& contents) {
    contents = JournalContents{};
    const std::string_view header(kHeader, sizeof kHeader - 1);
    // Cut off while its first line was written: nothing was noted, so
    // nothing was changed.
    if (text.size() < header.size() && header.substr(0, text.size()) == text) return JournalRead::Read;
    if (text.substr(0, header.size()) != header) return JournalRead::Damaged;
    std::size_t at = header.size();
    contents.validBytes = at;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A last line without its LF was being appended when the run
        // stopped; the change it notes had not begun.
        if (end == std::string_view::npos) break;
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t lastTab = line.rfind('\t');
        if (lastTab == std::string_view::npos || line.substr(lastTab + 1) != LineCheck(line.substr(0, lastTab)))
            return JournalRead::Damaged;
        std::vector<std::string> parts = SplitAtTabs(line.substr(0, lastTab));
        JournalEntry entry{parts.front(), std::vector<std::string>(parts.begin() + 1, parts.end())};
        std::size_t fieldCount = 0;
        if (contents.committed) return JournalRead::Damaged;
        if (IsCoreKind(entry.kind, fieldCount)) {
            if (entry.fields.size() != fieldCount) return JournalRead::Damaged;
            for (const std::string& path : entry.fields)
                if (!IsJournalPath(path)) return JournalRead::Damaged;
        } else if (!otherKinds.count(entry.kind)) {
            return JournalRead::Damaged;
        }
        if (entry.kind == journal_kind::Undone) {
            if (contents.pending.empty()) return JournalRead::Damaged;
            contents.pending.pop_back();
        } else if (entry.kind == journal_kind::Commit) {
            contents.committed = true;
        } else {
            contents.pending.push_back(std::move(entry));
        }
        contents.validBytes = at;
    }
    return JournalRead::Read;
}

JournalRead ReadRunJournal(const std::wstring& gameDir, const std::set<std::string>& otherKinds,
                           JournalContents& contents) {
    const std::wstring path = JoinPath(gameDir, RunJournalName);
    if (platform::GetPathKind(path) == platform::PathKind::Missing) return JournalRead::Missing;
    platform::Bytes bytes;
    if (!IsFile(path) || !platform::ReadWholeFile(path, bytes)) return JournalRead::Unreadable;
    return ParseRunJournal(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), otherKinds,
                           contents);
}

bool HasInterruptedRun(const std::wstring& gameDir) {
    return platform::GetPathKind(JoinPath(gameDir, RunJournalName)) != platform::PathKind::Missing;
}

// ---- Undoing ---------------------------------------------------------------------------

ReplayResult ReplayRunJournal(const std::wstring& gameDir, const JournalContents& contents, OtherUndo otherUndo,
                              int& reverted) {
    reverted = 0;
    const std::wstring path = JoinPath(gameDir, RunJournalName);
    if (contents.committed) {
        // The run had completed: only what it set aside is left to delete.
        for (const JournalEntry& entry : contents.pending) {
            if (entry.kind != journal_kind::Aside) continue;
            std::wstring aside;
            if (!EntryPath(gameDir, entry.fields[1], platform::ContainedUse::Change, aside)) continue;
            if (IsFile(aside) && !platform::RemoveFile(aside)) return ReplayResult::Failed;
            RemoveEmptyParents(gameDir, entry.fields[1]);
        }
    } else if (!contents.pending.empty()) {
        platform::AppendOnlyFile file;
        if (!file.Reopen(path, contents.validBytes)) return ReplayResult::Failed;
        std::string undone = std::string(journal_kind::Undone) + "\t" + LineCheck(journal_kind::Undone) + "\n";
        for (auto it = contents.pending.rbegin(); it != contents.pending.rend(); ++it) {
            bool changed = false;
            if (!UndoEntry(gameDir, *it, otherUndo, changed)) return ReplayResult::Failed;
            if (!file.Append(undone.data(), undone.size())) return ReplayResult::Failed;
            if (changed) ++reverted;
        }
    }
    if (!RemoveUndoCopies(gameDir) || !platform::RemoveFile(path)) return ReplayResult::Failed;
    return contents.committed ? ReplayResult::Finished : ReplayResult::Undone;
}

}  // namespace vt4
