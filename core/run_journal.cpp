#include "core/run_journal.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

#include "core/digest.h"
#include "core/file_lines.h"
#include "core/file_names.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/directories.h"
#include "platform/new_files.h"
#include "platform/streams.h"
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
    return kind == New || kind == Folder || kind == Keep || kind == Move || kind == Aside || kind == Emptied ||
           kind == Commit || kind == Undone;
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
    return field.size() == 64 && field.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Whether an entry of a core kind has its fields: the paths, then a digest
// where one may follow.
bool HasFields(const JournalEntry& entry) {
    using namespace journal_kind;
    const std::vector<std::string>& f = entry.fields;
    std::size_t paths = 0;
    bool digest = false;
    if (entry.kind == New) paths = 1, digest = true;
    else if (entry.kind == Folder || entry.kind == Emptied) paths = 1;
    else if (entry.kind == Keep) paths = 2, digest = true;
    else if (entry.kind == Move || entry.kind == Aside) paths = 2;
    if (f.size() < paths || f.size() > paths + (digest ? 1 : 0)) return false;
    for (std::size_t i = 0; i < paths; ++i)
        if (!IsJournalPath(f[i])) return false;
    return f.size() == paths || IsDigestField(f.back());
}

// One whole entry line, without its LF, taken apart and checked: false when
// it fails its check, or when a change entry is of an unknown kind or lacks
// its fields. The fields of "undone" and "commit" are the caller's to check.
bool ParseLine(std::string_view line, const std::set<std::string>& otherKinds, JournalEntry& entry) {
    const std::size_t lastTab = line.rfind('\t');
    if (lastTab == std::string_view::npos || line.substr(lastTab + 1) != LineCheck(line.substr(0, lastTab)))
        return false;
    std::vector<std::string> parts = SplitAtTabs(line.substr(0, lastTab));
    entry = JournalEntry{std::move(parts.front()), {}};
    entry.fields.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    if (entry.kind == journal_kind::Undone || entry.kind == journal_kind::Commit) return true;
    return IsCoreKind(entry.kind) ? HasFields(entry) : otherKinds.count(entry.kind) > 0;
}

bool IsChange(const JournalEntry& entry) {
    return entry.kind != journal_kind::Undone && entry.kind != journal_kind::Commit;
}

// Reads the first `size` bytes of `input` line by line (ForEachLineOf):
// damaged when `line` returned false.
JournalRead ReadJournalLines(platform::InputFile& input, std::uint64_t size,
                             const std::function<bool(std::string_view line)>& line) {
    switch (ForEachLineOf(input, size, line)) {
        case LinesRead::Read: return JournalRead::Read;
        case LinesRead::Unreadable: return JournalRead::Unreadable;
        case LinesRead::Stopped: break;
    }
    return JournalRead::Damaged;
}

// Follows a journal's lines in order with every check of ParseRunJournal.
// Without a visitor, the changes not undone are gathered in `contents`, or
// only laid out in `layout` when given; with one, each change entry goes to
// it as it comes, and "undone" lines are only checked.
class JournalParser {
public:
    JournalParser(const std::set<std::string>& otherKinds, JournalContents& contents, const JournalVisitor* each)
        : otherKinds_(otherKinds), contents_(contents), each_(each) {
        contents_ = JournalContents{};
    }
    JournalParser(const std::set<std::string>& otherKinds, JournalContents& contents, std::size_t groups,
                  const JournalGrouping& group, JournalLayout& layout)
        : JournalParser(otherKinds, contents, nullptr) {
        layout = JournalLayout{};
        layout.groups.resize(groups);
        layout_ = &layout;
        group_ = &group;
    }

    // One line with its LF, or the last one without; false when it makes the
    // journal damaged (or the visitor stopped).
    bool Line(std::string_view line) {
        const std::string_view header(kHeader, sizeof kHeader - 1);
        const bool whole = line.back() == '\n';
        if (!header_) {
            // Cut off while its first line was written: nothing was noted,
            // so nothing was changed.
            if (!whole) return header.substr(0, line.size()) == line;
            if (line != header) return false;
            header_ = true;
            at_ = contents_.validBytes = header.size();
            return true;
        }
        const std::uint64_t start = at_;
        at_ += line.size();
        // A last line without its LF was being appended when the run
        // stopped; the change it notes had not begun.
        if (!whole) return true;
        line.remove_suffix(1);
        JournalEntry entry;
        if (!ParseLine(line, otherKinds_, entry) || contents_.committed) return false;
        if (entry.kind == journal_kind::Undone) {
            if (!Undone(entry)) return false;
        } else if (entry.kind == journal_kind::Commit) {
            if (!entry.fields.empty()) return false;
            contents_.committed = true;
        } else {
            entry.index = changes_++;
            if (each_) {
                if (!(*each_)(entry)) return false;
            } else {
                if (layout_ && !Place(entry, start)) return false;
                if (!layout_) contents_.pending.push_back(std::move(entry));
                undone_.push_back(false);
                live_ = undone_.size();
            }
        }
        contents_.validBytes = at_;
        return true;
    }

private:
    // Widens the span of the entry's group to its line, which starts at
    // `start`.
    bool Place(const JournalEntry& entry, std::uint64_t start) {
        const std::size_t group = (*group_)(entry);
        if (group >= layout_->groups.size()) return false;
        JournalLayout::Group& span = layout_->groups[group];
        if (span.entries++ == 0) span.begin = start;
        span.end = at_;
        span.newest = entry.index;
        return true;
    }

    bool Undone(const JournalEntry& entry) {
        if (entry.fields.size() > 1) return false;
        std::size_t index = changes_;
        if (!entry.fields.empty()) {
            const std::string& n = entry.fields[0];
            if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) return false;
            index = std::stoul(n);
        }
        if (each_) return entry.fields.empty() ? changes_ > 0 : index < changes_;
        // Every change is kept, so change n is the nth kept. Without a
        // number: the last change not yet undone, as undoing went newest
        // first.
        if (entry.fields.empty()) {
            while (live_ > 0 && undone_[live_ - 1]) --live_;
            if (live_ == 0) return false;
            index = live_ - 1;
        }
        if (index >= undone_.size() || undone_[index]) return false;
        undone_[index] = true;
        return true;
    }

public:
    // Leaves in `contents` only the changes not undone, in order. Marked as
    // the lines come and dropped once here, so that a journal of many changes
    // undone reads in time linear in its lines.
    void Finish() {
        if (layout_) {
            layout_->committed = contents_.committed;
            layout_->validBytes = contents_.validBytes;
            layout_->pending = static_cast<std::size_t>(std::count(undone_.begin(), undone_.end(), false));
            layout_->undone = std::move(undone_);
            undone_.clear();
            live_ = 0;
            return;
        }
        std::vector<JournalEntry>& pending = contents_.pending;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (undone_[i]) continue;
            if (kept != i) pending[kept] = std::move(pending[i]);
            ++kept;
        }
        pending.resize(kept);
        undone_.clear();
        live_ = 0;
    }

private:
    const std::set<std::string>& otherKinds_;
    JournalContents& contents_;
    const JournalVisitor* each_;
    JournalLayout* layout_ = nullptr;
    const JournalGrouping* group_ = nullptr;
    bool header_ = false;
    std::size_t changes_ = 0;
    std::vector<bool> undone_;  // beside each kept change
    std::size_t live_ = 0;      // no change from here on is left to undo without a number
    std::uint64_t at_ = 0;
};

}  // namespace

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
    if (file_.Append(kHeader, sizeof kHeader - 1)) {
        length_ = sizeof kHeader - 1;
        return true;
    }
    begun_ = false;
    file_.Close();
    platform::RemoveFile(path);
    return false;
}

bool RunJournal::Resume(const std::wstring& gameDir, std::uint64_t validBytes,
                        const std::set<std::string>& otherKinds) {
    gameDir_ = gameDir;
    otherKinds_ = otherKinds;
    if (!file_.Reopen(JoinPath(gameDir, RunJournalName), validBytes)) return false;
    begun_ = true;
    length_ = validBytes;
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

std::string RunJournal::Line(const std::string& kind, const std::vector<std::string>& fields) {
    std::string line = kind;
    for (const std::string& field : fields) line += "\t" + field;
    const std::string check = LineCheck(line);
    if (check.empty()) return std::string();
    return line + "\t" + check + "\n";
}

bool RunJournal::Append(const std::string& kind, const std::vector<std::string>& fields) {
    const std::string line = Line(kind, fields);
    return !line.empty() && AppendLines(line);
}

bool RunJournal::AppendLines(const std::string& lines) {
    if (broken_) return false;
    if (file_.Append(lines.data(), lines.size())) {
        length_ += lines.size();
        return true;
    }
    // Part of the line may be in the file: it goes, or no line may follow it.
    if (!file_.IsOpen() || !file_.Reopen(JoinPath(gameDir_, RunJournalName), length_)) broken_ = true;
    return false;
}

JournalRead RunJournal::ReadLines(const std::function<bool(std::string_view line)>& line) {
    // Never created: nothing was noted.
    if (!begun_) return JournalRead::Read;
    try {
        platform::InputFile input;
        if (!input.OpenWhileWritten(JoinPath(gameDir_, RunJournalName))) return JournalRead::Unreadable;
        std::uint64_t size = 0;
        if (!input.Size(size) || size < length_) return JournalRead::Unreadable;
        return ReadJournalLines(input, size, line);
    } catch (...) {
        // An allocation failure: the file stays as it is, only unread.
        return JournalRead::Unreadable;
    }
}

JournalRead RunJournal::Read(const JournalVisitor* each, JournalContents& contents) {
    JournalParser parser(otherKinds_, contents, each);
    const JournalRead read = ReadLines([&parser](std::string_view line) { return parser.Line(line); });
    parser.Finish();
    return read;
}

bool RunJournal::ForEachEntry(const std::string& kind, const JournalVisitor& each) {
    std::lock_guard<std::mutex> guard(lock_);
    const JournalVisitor ofKind = [&](const JournalEntry& entry) { return entry.kind != kind || each(entry); };
    JournalContents contents;
    return Read(kind.empty() ? &each : &ofKind, contents) == JournalRead::Read;
}

JournalRead RunJournal::ReadBack(JournalContents& contents) {
    std::lock_guard<std::mutex> guard(lock_);
    return Read(nullptr, contents);
}

JournalRead RunJournal::LayOut(std::size_t groups, const JournalGrouping& group, JournalLayout& layout) {
    std::lock_guard<std::mutex> guard(lock_);
    JournalContents contents;
    JournalParser parser(otherKinds_, contents, groups, group, layout);
    const JournalRead read = ReadLines([&parser](std::string_view line) { return parser.Line(line); });
    parser.Finish();
    return read;
}

// Not under the lock: `each` notes what it undid in this journal meanwhile,
// and nothing else writes to it while it is undone (the run's threads have
// ended by then). The lines it appends lie beyond the layout's end.
JournalRead RunJournal::ForEachNewestFirst(const JournalLayout& layout, std::size_t group,
                                           const JournalGrouping& grouping, const JournalVisitor& each) {
    if (group >= layout.groups.size()) return JournalRead::Damaged;
    const JournalLayout::Group& span = layout.groups[group];
    if (span.entries == 0) return JournalRead::Read;
    if (!begun_) return JournalRead::Unreadable;
    platform::InputFile input;
    std::uint64_t size = 0;
    if (!input.OpenWhileWritten(JoinPath(gameDir_, RunJournalName)) || !input.Size(size) || size < span.end)
        return JournalRead::Unreadable;
    // The index of each change counts down from the group's newest; what
    // does not add up (a line changed since the layout was read) is damage.
    std::size_t next = span.newest + 1;
    bool damaged = false;
    const LinesRead read = ForEachLineBackwardOf(input, span.begin, span.end, [&](std::string_view line) {
        JournalEntry entry;
        damaged =
            line.empty() || line.back() != '\n' || !ParseLine(line.substr(0, line.size() - 1), otherKinds_, entry);
        if (damaged) return false;
        if (!IsChange(entry)) return true;
        damaged = next == 0 || next > layout.undone.size();
        if (damaged) return false;
        entry.index = --next;
        if (layout.undone[entry.index] || grouping(entry) != group) return true;
        return each(entry);
    });
    if (damaged) return JournalRead::Damaged;
    return read == LinesRead::Unreadable ? JournalRead::Unreadable : JournalRead::Read;
}

std::vector<JournalEntry> RunJournal::Entries() { return Entries(std::string()); }

std::vector<JournalEntry> RunJournal::Entries(const std::string& kind) {
    std::vector<JournalEntry> entries;
    if (!ForEachEntry(kind, [&entries](const JournalEntry& entry) {
            entries.push_back(entry);
            return true;
        }))
        entries.clear();
    return entries;
}

// A file is rarely replaced: reading the file back serves, where a set of
// every new file's name would cost memory on each of many texture files.
bool RunJournal::NotedNew(const std::string& a, const std::string& b, bool& newA, bool& newB) {
    newA = newB = false;
    const std::string headA = std::string(journal_kind::New) + "\t" + a + "\t";
    const std::string headB = std::string(journal_kind::New) + "\t" + b + "\t";
    // Each whole line ends with a tab, its check and LF: a tab follows the
    // path of a new file.
    return ReadLines([&](std::string_view line) {
               if (line.back() != '\n') return true;
               newA = newA || line.substr(0, headA.size()) == headA;
               newB = newB || line.substr(0, headB.size()) == headB;
               return true;
           }) == JournalRead::Read;
}

bool RunJournal::NoteUndone(const std::vector<std::size_t>& indices) {
    std::string lines;
    for (const std::size_t index : indices) {
        const std::string line = Line(journal_kind::Undone, {std::to_string(index)});
        if (line.empty()) return false;
        lines += line;
    }
    if (lines.empty()) return true;
    std::lock_guard<std::mutex> guard(lock_);
    return AppendLines(lines);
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

bool RunJournal::NoteNewFiles(const std::vector<std::wstring>& paths) {
    std::string lines;
    for (const std::wstring& path : paths) {
        std::string relative;
        if (!Relative(path, relative)) return false;
        const std::string line = Line(journal_kind::New, {relative});
        if (line.empty()) return false;
        lines += line;
    }
    if (lines.empty()) return true;
    std::lock_guard<std::mutex> guard(lock_);
    return AppendLines(lines);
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
        if (broken_) return false;
        if (replaced_.count(relative)) return true;
        // A backup this run made holds the same bytes: nothing else has
        // changed the file since. Unless the entries can be read, neither
        // is known, and the change must not be made.
        const std::string backup = relative + WideToUtf8(BackupSuffix);
        bool made = false, backedUp = false;
        if (!NotedNew(relative, backup, made, backedUp)) return false;
        if (made) return true;
        if (backedUp) source = backup;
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

bool RunJournal::NoteAsides(const std::vector<std::pair<std::wstring, std::wstring>>& moves) {
    std::string lines;
    for (const auto& [from, to] : moves) {
        std::string a, b;
        if (!Relative(from, a) || !Relative(to, b)) return false;
        const std::string line = Line(journal_kind::Aside, {a, b});
        if (line.empty()) return false;
        lines += line;
    }
    if (lines.empty()) return true;
    std::lock_guard<std::mutex> guard(lock_);
    return AppendLines(lines);
}

bool RunJournal::NoteEmptied(const std::wstring& folder) {
    std::string relative;
    if (!Relative(folder, relative)) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return Append(journal_kind::Emptied, {relative});
}

bool RunJournal::NoteOther(const std::string& kind, const std::vector<std::string>& fields) {
    for (const std::string& field : fields)
        if (field.find_first_of("\t\r\n") != std::string::npos) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!IsCoreKind(kind)) otherKinds_.insert(kind);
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

void RunJournal::Discard() {
    file_.Close();
    if (!begun_) return;
    // Without its undo copies gone the journal stays: the next run finishes
    // the clean-up.
    GameFolder folder;
    if (folder.Open(gameDir_, nullptr) && RemoveRunJournal(folder)) begun_ = false;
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

JournalRead ParseRunJournal(std::string_view text, const std::set<std::string>& otherKinds, JournalContents& contents) {
    JournalParser parser(otherKinds, contents, nullptr);
    const bool read = ForEachLineOf(text, [&parser](std::string_view line) { return parser.Line(line); });
    parser.Finish();
    return read ? JournalRead::Read : JournalRead::Damaged;
}

namespace {
// The journal in the game folder through `parser`.
JournalRead ReadInFolder(const std::wstring& gameDir, JournalParser& parser) {
    const std::wstring path = JoinPath(gameDir, RunJournalName);
    if (platform::GetPathKind(path) == platform::PathKind::Missing) return JournalRead::Missing;
    // A running install may be appending to it meanwhile.
    platform::InputFile input;
    std::uint64_t size = 0;
    if (!IsFile(path) || !input.OpenWhileWritten(path) || !input.Size(size)) return JournalRead::Unreadable;
    const JournalRead read =
        ReadJournalLines(input, size, [&parser](std::string_view line) { return parser.Line(line); });
    parser.Finish();
    return read;
}
}  // namespace

JournalRead ReadRunJournal(const std::wstring& gameDir, const std::set<std::string>& otherKinds,
                           JournalContents& contents) {
    JournalParser parser(otherKinds, contents, nullptr);
    return ReadInFolder(gameDir, parser);
}

JournalRead LayOutRunJournal(const std::wstring& gameDir, const std::set<std::string>& otherKinds, std::size_t groups,
                             const JournalGrouping& group, JournalLayout& layout) {
    JournalContents contents;
    JournalParser parser(otherKinds, contents, groups, group, layout);
    return ReadInFolder(gameDir, parser);
}

bool RemoveRunJournal(const GameFolder& folder) {
    if (!folder.IsOpen()) return false;
    bool removed = true;
    std::vector<platform::DirEntry> copies;
    if (platform::ListDirectory(JoinPath(folder.Path(), std::wstring(UndoCopyPrefix) + L"*"), copies))
        for (const platform::DirEntry& copy : copies)
            if (!copy.isDirectory) removed = static_cast<bool>(folder.RemoveOwn(copy.name)) && removed;
    // While an undo copy is left the journal names it: it stays for the next
    // run to finish the clean-up.
    return removed && folder.RemoveOwn(RunJournalName);
}

}  // namespace vt4
