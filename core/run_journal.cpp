#include "core/run_journal.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/digest.h"
#include "core/file_names.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/directories.h"
#include "platform/new_files.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

constexpr char kHeader[] = "vt4patch journal 1\n";
constexpr std::size_t kCheckLength = 16;

std::string LineCheck(std::string_view body) {
    std::string digest;
    if (!Sha256Bytes(body.data(), body.size(), digest)) return std::string();
    return digest.substr(0, kCheckLength);
}

bool IsCoreKind(const std::string& kind) {
    using namespace journal_kind;
    return kind == New || kind == Folder || kind == Keep || kind == Move || kind == Aside || kind == Commit ||
           kind == Undone;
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

bool IsDigestField(const std::string& field) {
    return field.size() == 64 &&
           field.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Whether an entry of a core kind has its fields: the paths, then a digest
// where one may follow.
bool HasFields(const JournalEntry& entry) {
    using namespace journal_kind;
    const std::vector<std::string>& f = entry.fields;
    std::size_t paths = 0;
    bool digest = false;
    if (entry.kind == New) paths = 1, digest = true;
    else if (entry.kind == Folder) paths = 1;
    else if (entry.kind == Keep) paths = 2, digest = true;
    else if (entry.kind == Move || entry.kind == Aside) paths = 2;
    if (f.size() < paths || f.size() > paths + (digest ? 1 : 0)) return false;
    for (std::size_t i = 0; i < paths; ++i)
        if (!IsJournalPath(f[i])) return false;
    return f.size() == paths || IsDigestField(f.back());
}

}  // namespace

bool RemoveUndoCopies(const std::wstring& gameDir) {
    std::vector<platform::DirEntry> copies;
    if (!platform::ListDirectory(JoinPath(gameDir, std::wstring(UndoCopyPrefix) + L"*"), copies)) return true;
    bool removed = true;
    for (const platform::DirEntry& copy : copies)
        if (!copy.isDirectory) removed = platform::RemoveFile(JoinPath(gameDir, copy.name)) && removed;
    return removed;
}

std::string EntryDigest(const JournalEntry& entry) {
    const std::size_t paths = entry.kind == journal_kind::New ? 1 : entry.kind == journal_kind::Keep ? 2 : 0;
    if (paths == 0 || entry.fields.size() != paths + 1) return std::string();
    return entry.fields.back();
}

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

bool RunJournal::Resume(const std::wstring& gameDir, std::uint64_t validBytes) {
    gameDir_ = gameDir;
    if (!file_.Reopen(JoinPath(gameDir, RunJournalName), validBytes)) return false;
    begun_ = true;
    return true;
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

bool RunJournal::Append(const std::string& kind, const std::vector<std::string>& fields, bool change) {
    std::string line = kind;
    for (const std::string& field : fields) line += "\t" + field;
    const std::string check = LineCheck(line);
    if (check.empty()) return false;
    line += "\t" + check + "\n";
    if (!file_.Append(line.data(), line.size())) return false;
    if (change) {
        const std::size_t body = line.size() - check.size() - 2;
        if (changes_.empty() || changes_.back().size() + body + 1 > changes_.back().capacity()) {
            changes_.emplace_back();
            changes_.back().reserve(std::max(kChangeBlock, body + 1));
        }
        changes_.back().append(line, 0, body).push_back('\n');
    }
    return true;
}

namespace {
// The change entries of `blocks` (RunJournal::changes_), those of `kind`
// only unless it is empty, each with its index among all.
std::vector<JournalEntry> ParseChanges(const std::vector<std::string>& blocks, std::string_view kind) {
    std::vector<JournalEntry> entries;
    std::size_t index = 0;
    for (const std::string_view changes : blocks) {
        for (std::size_t start = 0; start < changes.size(); ++index) {
            const std::size_t end = changes.find('\n', start);
            const std::string_view line = changes.substr(start, end - start);
            start = end + 1;
            const std::string_view lineKind = line.substr(0, line.find('\t'));
            if (!kind.empty() && lineKind != kind) continue;
            std::vector<std::string> parts = SplitAtTabs(line);
            JournalEntry entry{std::move(parts.front()), {}, index};
            entry.fields.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}
}  // namespace

// A file is rarely replaced: a search of the entries serves, where a set of
// every new file's name would cost memory on each of many texture files.
bool RunJournal::NotedNew(const std::string& relative) const {
    const std::string head = std::string(journal_kind::New) + "\t" + relative;
    for (const std::string& block : changes_) {
        for (std::size_t at = block.find(head); at != std::string::npos; at = block.find(head, at + 1)) {
            // Each line ends with LF: the character after the path is there.
            const char next = block[at + head.size()];
            if ((at == 0 || block[at - 1] == '\n') && (next == '\n' || next == '\t')) return true;
        }
    }
    return false;
}

std::vector<JournalEntry> RunJournal::Entries() {
    std::lock_guard<std::mutex> guard(lock_);
    return ParseChanges(changes_, {});
}

std::vector<JournalEntry> RunJournal::Entries(const std::string& kind) {
    std::lock_guard<std::mutex> guard(lock_);
    return ParseChanges(changes_, kind);
}

bool RunJournal::NoteUndone(std::size_t index) {
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Undone, {std::to_string(index)}, false);
}

namespace {
// A digest that is not one (an edited movie list's) is left out: the entry
// then undoes by the file's name alone.
std::vector<std::string> WithDigest(std::vector<std::string> fields, const std::string& digest) {
    if (IsDigestField(digest)) fields.push_back(digest);
    return fields;
}
}  // namespace

bool RunJournal::NoteNew(const std::wstring& path, const std::string& digest) {
    std::string relative;
    if (!Relative(path, relative)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::New, WithDigest({relative}, digest));
}

bool RunJournal::NoteFolder(const std::wstring& path) {
    std::string relative;
    if (!Relative(path, relative)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Folder, {relative});
}

bool RunJournal::NoteReplace(const std::wstring& path, const std::vector<unsigned char>& earlier,
                             const std::string& digest) {
    std::string relative;
    if (!Relative(path, relative)) return false;
    std::string source;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (replaced_.count(relative) || NotedNew(relative)) return true;
        // A backup this run made holds the same bytes: nothing else has
        // changed the file since.
        const std::string backup = relative + WideToUtf8(BackupSuffix);
        if (NotedNew(backup)) source = backup;
    }
    if (source.empty() && !KeepUndoCopy(earlier, source)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!Append(journal_kind::Keep, WithDigest({relative, source}, digest))) return false;
    replaced_.insert(relative);
    return true;
}

bool RunJournal::NoteChange(const std::wstring& path, const std::string& digest) {
    if (!IsFile(path)) return NoteNew(path, digest);
    platform::Bytes earlier;
    return platform::ReadWholeFile(path, earlier) && NoteReplace(path, earlier, digest);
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
    return Append(journal_kind::Commit, {}, false);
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
    std::size_t changes = 0;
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
        if (contents.committed) return JournalRead::Damaged;
        if (entry.kind == journal_kind::Undone) {
            if (entry.fields.size() > 1) return JournalRead::Damaged;
            // Without a number: the last change not yet undone, as undoing
            // went newest first.
            auto undone = contents.pending.end();
            if (entry.fields.empty()) {
                if (!contents.pending.empty()) --undone;
            } else {
                const std::string& n = entry.fields[0];
                if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
                    return JournalRead::Damaged;
                const std::size_t index = std::stoul(n);
                undone = std::find_if(contents.pending.begin(), contents.pending.end(),
                                      [index](const JournalEntry& e) { return e.index == index; });
            }
            if (undone == contents.pending.end()) return JournalRead::Damaged;
            contents.pending.erase(undone);
        } else if (entry.kind == journal_kind::Commit) {
            if (!entry.fields.empty()) return JournalRead::Damaged;
            contents.committed = true;
        } else {
            if (IsCoreKind(entry.kind) ? !HasFields(entry) : !otherKinds.count(entry.kind))
                return JournalRead::Damaged;
            entry.index = changes++;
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

}  // namespace vt4
