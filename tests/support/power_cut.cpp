/*
 * Models a folder tree in memory both as the run sees it and as it was last flushed, and works out
 * the trees a power cut could leave. Files and folders are nodes known by their index; a change to
 * a folder alters its current entries at once and joins its pending list, while a write alters a
 * file's current bytes and marks it dirty. Flushing copies the current side to the durable one.
 * Current and AfterCut both rebuild a tree through Collect, which replays the first pending
 * changes of each folder over its durable entries. ChooseStates draws candidate cuts and uses
 * AfterCut to drop those with equal results.
 */
#include "tests/support/power_cut.h"

#include <algorithm>
#include <random>
#include <set>

namespace vt4::test {
namespace {

// Empty parts are dropped, so "/a//b/" gives a and b, and "" gives no names, which Find takes as
// the top folder.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) names.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

const char* FateName(DataFate fate) {
    switch (fate) {
        case DataFate::Dropped: return "dropped";
        case DataFate::Kept: return "kept";
        case DataFate::TornZeros: return "torn to zeros";
        case DataFate::TornOld: return "torn to old bytes";
    }
    return "?";
}

}  // namespace

PowerCutLog::PowerCutLog(const DiskState& start) {
    // The top folder has to be made first: Find starts every walk at node 0.
    NewNode(true);
    // A map is in order, so every folder comes before what it holds.
    for (const auto& [path, node] : start) {
        std::size_t folder;
        std::string name;
        // An entry whose folder is not in `start` is left out, and with it whatever lies below it.
        if (!Parent(path, folder, name)) continue;
        const std::size_t id = NewNode(node.folder);
        // Both sides get the same bytes and entries and nothing is pending, so the log begins as
        // if all had just been flushed.
        nodes_[id].durable = nodes_[id].current = node.bytes;
        nodes_[folder].entries[name] = id;
        nodes_[folder].durableEntries[name] = id;
    }
}

// Nodes are never erased, so an index stays good for the life of the log, even after the file is
// removed. Adding one may move the others in memory, so a Node reference must not be held across
// this call.
std::size_t PowerCutLog::NewNode(bool folder) {
    nodes_.emplace_back();
    nodes_.back().folder = folder;
    return nodes_.size() - 1;
}

// Walks the current entries, not the durable ones, and matches names exactly. An empty path gives
// node 0.
std::optional<std::size_t> PowerCutLog::Find(const std::string& path) const {
    std::size_t at = 0;
    for (const std::string& name : SplitPath(path)) {
        // A path that goes on below a file leads nowhere.
        if (!nodes_[at].folder) return std::nullopt;
        const auto entry = nodes_[at].entries.find(name);
        if (entry == nodes_[at].entries.end()) return std::nullopt;
        at = entry->second;
    }
    return at;
}

// The last name need not exist, so the creating calls and Rename's target can use this too. For
// "a/b/c" it gives the node of a/b and the name "c"; it fails for the top folder itself and when
// a/b is missing or is a file.
bool PowerCutLog::Parent(const std::string& path, std::size_t& folder, std::string& name) const {
    std::vector<std::string> names = SplitPath(path);
    if (names.empty()) return false;
    name = names.back();
    names.pop_back();
    std::string parent;
    for (const std::string& n : names) parent = Join(parent, n);
    const std::optional<std::size_t> found = Find(parent);
    if (!found || !nodes_[*found].folder) return false;
    folder = *found;
    return true;
}

// The run's view changes here at once, while durableEntries stays as it is until FlushFolder. The
// pending entry is what lets Collect replay the change, so the two must be made together.
void PowerCutLog::Change(std::size_t folder, const std::string& name, std::optional<std::size_t> node, long link) {
    Node& f = nodes_[folder];
    if (node) f.entries[name] = *node;
    else f.entries.erase(name);
    f.pending.push_back({name, node, std::string(), link});
}

bool PowerCutLog::CreateFile(const std::string& path) {
    std::size_t folder;
    std::string name;
    if (!Parent(path, folder, name) || nodes_[folder].entries.count(name)) return false;
    // The new node is made before Change takes its reference into nodes_, which growing the vector
    // could otherwise leave dangling.
    Change(folder, name, NewNode(false));
    return true;
}

bool PowerCutLog::MakeFolder(const std::string& path) {
    std::size_t folder;
    std::string name;
    if (!Parent(path, folder, name) || nodes_[folder].entries.count(name)) return false;
    // The new folder has its own pending list, apart from its parent's. Flushing the new folder
    // alone does not put its name on the disk, and without that name Collect does not reach what
    // it holds.
    Change(folder, name, NewNode(true));
    return true;
}

std::optional<std::size_t> PowerCutLog::FileAt(const std::string& path) const {
    const std::optional<std::size_t> id = Find(path);
    if (!id || nodes_[*id].folder) return std::nullopt;
    return id;
}

bool PowerCutLog::Write(const std::string& path, std::uint64_t offset, const std::vector<unsigned char>& data) {
    const std::optional<std::size_t> id = FileAt(path);
    return id && Write(*id, offset, data);
}

// Works by index, so a file can still be written after it was renamed or removed. An unknown index
// or a folder is refused.
bool PowerCutLog::Write(std::size_t id, std::uint64_t offset, const std::vector<unsigned char>& data) {
    if (id >= nodes_.size() || nodes_[id].folder) return false;
    Node& file = nodes_[id];
    // A gap before `offset` is filled with zeros: 3 bytes at offset 10 of a 4-byte file give 13
    // bytes, with 4 to 9 zero.
    if (file.current.size() < offset + data.size()) file.current.resize(offset + data.size());
    std::copy(data.begin(), data.end(), file.current.begin() + static_cast<std::ptrdiff_t>(offset));
    file.dirty = true;
    return true;
}

bool PowerCutLog::Truncate(const std::string& path, std::uint64_t size) {
    const std::optional<std::size_t> id = FileAt(path);
    return id && Truncate(*id, size);
}

bool PowerCutLog::Truncate(std::size_t id, std::uint64_t size) {
    if (id >= nodes_.size() || nodes_[id].folder) return false;
    // Only the current bytes change length; the durable ones keep theirs for a cut that drops the
    // change.
    nodes_[id].current.resize(size);
    nodes_[id].dirty = true;
    return true;
}

bool PowerCutLog::FlushFile(const std::string& path) {
    const std::optional<std::size_t> id = FileAt(path);
    return id && FlushFile(*id);
}

bool PowerCutLog::FlushFile(std::size_t id) {
    if (id >= nodes_.size() || nodes_[id].folder) return false;
    nodes_[id].durable = nodes_[id].current;
    // With the mark gone, Collect shows the durable bytes whatever fate a state names for this
    // file.
    nodes_[id].dirty = false;
    return true;
}

bool PowerCutLog::Holds(std::size_t file, const std::vector<unsigned char>& bytes) const {
    return file < nodes_.size() && !nodes_[file].folder && nodes_[file].current == bytes;
}

std::uint64_t PowerCutLog::SizeOf(std::size_t id) const { return id < nodes_.size() ? nodes_[id].current.size() : 0; }

// Follows the tree as far as names match and keeps the rest as given: with a folder "Data",
// "data/New.bin" becomes "Data/New.bin" if no such file is there.
std::string PowerCutLog::Spelled(const std::string& path) const {
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    std::string out;
    std::optional<std::size_t> at = 0;
    for (const std::string& name : SplitPath(path)) {
        std::string spelled = name;
        if (at && nodes_[*at].folder) {
            const auto& entries = nodes_[*at].entries;
            auto entry = entries.find(name);
            // An exact match wins, so of "README" and "readme" side by side the one asked for is
            // found; otherwise the first match in map order is taken.
            if (entry == entries.end())
                entry = std::find_if(entries.begin(), entries.end(),
                                     [&](const auto& e) { return lower(e.first) == lower(name); });
            if (entry != entries.end()) {
                spelled = entry->first;
                at = entry->second;
            } else {
                at = std::nullopt;
            }
        } else {
            // Once the walk has left the known tree, no later name can be looked up.
            at = std::nullopt;
        }
        out = Join(out, spelled);
    }
    return out;
}

bool PowerCutLog::Rename(const std::string& from, const std::string& to) {
    std::size_t source, target;
    std::string fromName, toName;
    if (!Parent(from, source, fromName) || !Parent(to, target, toName)) return false;
    const auto entry = nodes_[source].entries.find(fromName);
    if (entry == nodes_[source].entries.end()) return false;
    // The index is copied because erasing the entry below makes the iterator invalid.
    const std::size_t id = entry->second;
    const auto replaced = nodes_[target].entries.find(toName);
    // Only a file may replace a file. The comparison of the nodes lets a folder renamed to its own
    // name pass, and the next check then reports success without recording anything.
    if (replaced != nodes_[target].entries.end() && replaced->second != id &&
        (nodes_[replaced->second].folder || nodes_[id].folder))
        return false;
    if (source == target && fromName == toName) return true;
    if (source == target) {
        // One change of one folder: both names change together.
        nodes_[source].entries.erase(fromName);
        nodes_[source].entries[toName] = id;
        nodes_[source].pending.push_back({toName, id, fromName});
        return true;
    }
    Change(source, fromName, std::nullopt, links_);
    // Both halves carry the same number, and the count moves on only after the second, so the
    // first such rename has link 0 and the next 1. AfterCut pairs the halves by it. A file
    // replaced at `to` keeps its node, as a cut may bring it back.
    Change(target, toName, id, links_++);
    return true;
}

bool PowerCutLog::Remove(const std::string& path) {
    std::size_t folder;
    std::string name;
    if (!Parent(path, folder, name)) return false;
    const auto entry = nodes_[folder].entries.find(name);
    if (entry == nodes_[folder].entries.end()) return false;
    // Emptiness is judged by the current entries, as the run sees them, even if deletes inside the
    // folder are not flushed.
    if (nodes_[entry->second].folder && !nodes_[entry->second].entries.empty()) return false;
    Change(folder, name, std::nullopt);
    return true;
}

bool PowerCutLog::FlushFolder(const std::string& path) {
    const std::optional<std::size_t> id = Find(path);
    if (!id || !nodes_[*id].folder) return false;
    Node& folder = nodes_[*id];
    // A rename between folders half flushed stays pending in the other one,
    // which keeps it or not with its own changes; this folder has it for good.
    folder.durableEntries = folder.entries;
    // A half dropped here leaves its partner alone under its link, and AfterCut no longer ties
    // that one to anything.
    folder.pending.clear();
    return true;
}

// Names come from the current entries, so a CutState refers to a file by its latest path even when
// the cut undoes the rename that gave it.
std::map<std::size_t, std::string> PowerCutLog::Paths() const {
    std::map<std::size_t, std::string> paths;
    paths[0] = "";
    std::vector<std::size_t> todo{0};
    while (!todo.empty()) {
        const std::size_t at = todo.back();
        todo.pop_back();
        for (const auto& [name, id] : nodes_[at].entries) {
            // A node already named is not visited again, so the walk ends even if folders lead
            // back to each other.
            if (paths.count(id)) continue;
            paths[id] = Join(paths[at], name);
            if (nodes_[id].folder) todo.push_back(id);
        }
    }
    // Deleted ones have no path left: a number stands for them.
    for (std::size_t id = 0; id < nodes_.size(); ++id)
        if (!paths.count(id)) paths[id] = "#" + std::to_string(id);
    return paths;
}

// Replays every pending change and keeps all written bytes. Files that are not dirty need no fate,
// since their durable and current bytes are equal.
DiskState PowerCutLog::Current() const {
    CutState all;
    const std::map<std::size_t, std::string> paths = Paths();
    std::map<std::size_t, std::size_t> kept;
    for (std::size_t id = 0; id < nodes_.size(); ++id) kept[id] = nodes_[id].pending.size();
    for (std::size_t id = 0; id < nodes_.size(); ++id)
        if (nodes_[id].dirty) all.data[paths.at(id)].fate = DataFate::Kept;
    DiskState out;
    Collect(0, "", kept, all, paths, out, 0);
    return out;
}

DiskState PowerCutLog::AfterCut(const CutState& state) const {
    const std::map<std::size_t, std::string> paths = Paths();
    std::map<std::size_t, std::size_t> kept;
    for (std::size_t id = 0; id < nodes_.size(); ++id) {
        const auto chosen = state.keptChanges.find(paths.at(id));
        // A folder not named keeps 0 changes, and a number above the pending ones is cut down to
        // them.
        kept[id] = std::min(chosen == state.keptChanges.end() ? 0 : chosen->second, nodes_[id].pending.size());
    }
    // A rename between folders is kept by both or by neither: a folder that
    // kept it while the other did not keeps only the changes before it.
    for (bool changed = true; changed;) {
        // Shortening one folder's list can drop its half of another rename whose partner is still
        // kept elsewhere, so the pass repeats until nothing changes. It ends because the counts
        // only go down.
        changed = false;
        std::map<long, std::vector<std::pair<std::size_t, std::size_t>>> halves;  // link -> (folder, index)
        for (std::size_t id = 0; id < nodes_.size(); ++id)
            for (std::size_t i = 0; i < nodes_[id].pending.size(); ++i)
                if (nodes_[id].pending[i].link >= 0) halves[nodes_[id].pending[i].link].push_back({id, i});
        for (const auto& [link, places] : halves) {
            // A link with one half left was flushed on the other side and puts no bound on this
            // one.
            if (places.size() != 2 || places[0].first == places[1].first) continue;
            const bool a = places[0].second < kept[places[0].first];
            const bool b = places[1].second < kept[places[1].first];
            if (a == b) continue;
            const auto& keeper = a ? places[0] : places[1];
            // The index serves as the new count: a half at index 1 leaves only change 0, even if 3
            // were kept before.
            kept[keeper.first] = keeper.second;
            changed = true;
        }
    }
    DiskState out;
    Collect(0, "", kept, state, paths, out, 0);
    return out;
}

void PowerCutLog::Collect(std::size_t folder, const std::string& prefix, const std::map<std::size_t, std::size_t>& kept,
                          const CutState& state, const std::map<std::size_t, std::string>& paths, DiskState& out,
                          int depth) const {
    // Folders nested deeper than this are shown without their contents, and the descent ends even
    // if the entries lead round in a circle.
    if (depth > 64) return;
    const Node& f = nodes_[folder];
    // Works on a copy, since the log itself must stay unchanged for the next state. Changes are
    // replayed in order, as a later one may undo or reuse a name of an earlier one.
    std::map<std::string, std::size_t> entries = f.durableEntries;
    for (std::size_t i = 0; i < kept.at(folder); ++i) {
        const auto& change = f.pending[i];
        if (!change.gone.empty()) entries.erase(change.gone);
        if (change.node) entries[change.name] = *change.node;
        else entries.erase(change.name);
    }
    for (const auto& [name, id] : entries) {
        const std::string path = Join(prefix, name);
        const Node& node = nodes_[id];
        DiskNode& shown = out[path];
        shown.folder = node.folder;
        if (node.folder) {
            Collect(id, path, kept, state, paths, out, depth + 1);
            continue;
        }
        // The fate is looked up under the file's latest path, not under `path`, which is where
        // this cut shows it. After an unkept rename from a to b the file appears as a, but its
        // choice is stored under b.
        const auto chosen = state.data.find(paths.at(id));
        const CutState::Data data = node.dirty && chosen != state.data.end() ? chosen->second : CutState::Data{};
        switch (data.fate) {
            case DataFate::Dropped: shown.bytes = node.durable; break;
            case DataFate::Kept: shown.bytes = node.current; break;
            case DataFate::TornZeros:
            case DataFate::TornOld: {
                // With "ABCDEF" written over a durable "wxyz" and a tear at 2, TornZeros gives
                // "AB" and four zeros, TornOld "AByz" and two zeros, as the earlier bytes end at
                // 4.
                shown.bytes.assign(node.current.size(), 0);
                const std::size_t tear = std::min(data.tear, node.current.size());
                std::copy(node.current.begin(), node.current.begin() + static_cast<std::ptrdiff_t>(tear),
                          shown.bytes.begin());
                if (data.fate == DataFate::TornOld)
                    for (std::size_t i = tear; i < shown.bytes.size() && i < node.durable.size(); ++i)
                        shown.bytes[i] = node.durable[i];
                break;
            }
        }
    }
}

std::map<std::string, std::size_t> PowerCutLog::UnflushedChanges() const {
    const std::map<std::size_t, std::string> paths = Paths();
    std::map<std::string, std::size_t> out;
    for (std::size_t id = 0; id < nodes_.size(); ++id)
        if (!nodes_[id].pending.empty()) out[paths.at(id)] = nodes_[id].pending.size();
    return out;
}

std::vector<std::string> PowerCutLog::UnflushedFiles() const {
    const std::map<std::size_t, std::string> paths = Paths();
    std::vector<std::string> out;
    // Files removed since their last write are listed too, under their "#" names, because a cut
    // that loses the delete can show them again.
    for (std::size_t id = 0; id < nodes_.size(); ++id)
        if (nodes_[id].dirty) out.push_back(paths.at(id));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<CutState> PowerCutLog::ChooseStates(unsigned seed, std::size_t count) const {
    const std::map<std::string, std::size_t> changes = UnflushedChanges();
    const std::vector<std::string> files = UnflushedFiles();
    const auto make = [&](bool keepChanges, bool keepData) {
        CutState state;
        for (const auto& [folder, n] : changes) state.keptChanges[folder] = keepChanges ? n : 0;
        for (const std::string& file : files) state.data[file].fate = keepData ? DataFate::Kept : DataFate::Dropped;
        return state;
    };
    // These come first so that a small `count` still gets the plain extremes before any random
    // mix.
    std::vector<CutState> candidates{make(false, false), make(true, true), make(true, false), make(false, true)};
    // One seed gives the same choices for the same log with one standard library; the
    // distributions may draw differently in another.
    std::mt19937 random(seed);
    const std::map<std::size_t, std::string> paths = Paths();
    // More are drawn than asked for, as equal results are dropped below: a count of 10 gives 48
    // random candidates besides the 4 fixed ones. The answer may still be shorter than `count`.
    for (std::size_t i = 0; i < count * 4 + 8; ++i) {
        CutState state;
        for (const auto& [folder, n] : changes)
            state.keptChanges[folder] = std::uniform_int_distribution<std::size_t>(0, n)(random);
        for (const std::string& file : files) {
            CutState::Data& data = state.data[file];
            // The range 0 to 3 must match the values of DataFate; a fate added there is not drawn
            // until the bound grows.
            data.fate = static_cast<DataFate>(std::uniform_int_distribution<int>(0, 3)(random));
            const std::optional<std::size_t> id = Find(file);
            // The tear may fall anywhere from 0 to the full length. A removed file's "#" name
            // leads to no path, so its length counts as 0.
            const std::size_t length = id ? nodes_[*id].current.size() : 0;
            data.tear = std::uniform_int_distribution<std::size_t>(0, length)(random);
        }
        candidates.push_back(std::move(state));
    }
    // Choices that come to the same folder count once.
    std::vector<CutState> chosen;
    std::vector<DiskState> seen;
    for (const CutState& state : candidates) {
        if (chosen.size() == count) break;
        DiskState after = AfterCut(state);
        // Trees are compared, not choices, so two states that differ only in a file the cut does
        // not show count as one.
        if (std::find(seen.begin(), seen.end(), after) != seen.end()) continue;
        seen.push_back(std::move(after));
        chosen.push_back(state);
    }
    return chosen;
}

// Goes by what the log has unflushed, so anything `state` leaves out is described by its default,
// and names it has beyond that are passed over. The counts are the ones asked for, before AfterCut
// limits them or brings the halves of a rename together.
std::string PowerCutLog::Describe(const CutState& state) const {
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    for (const auto& [folder, n] : UnflushedChanges()) {
        const auto kept = state.keptChanges.find(folder);
        add("folder '" + folder + "' keeps " + std::to_string(kept == state.keptChanges.end() ? 0 : kept->second) +
            " of " + std::to_string(n) + " changes");
    }
    for (const std::string& file : UnflushedFiles()) {
        const auto data = state.data.find(file);
        const CutState::Data d = data == state.data.end() ? CutState::Data{} : data->second;
        std::string part = "'" + file + "' " + FateName(d.fate);
        if (d.fate == DataFate::TornZeros || d.fate == DataFate::TornOld) part += " at " + std::to_string(d.tear);
        add(part);
    }
    return text.empty() ? "everything flushed" : text;
}

}  // namespace vt4::test
