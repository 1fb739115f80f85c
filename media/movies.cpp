// Installing, keeping and removing the upscaled movies in "vt4patch-hd".
#include "media/movies.h"

#include <algorithm>
#include <map>

#include "core/digest.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/progress.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/replace_pipeline.h"
#include "platform/directories.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

using platform::Containment;
using platform::HeldKind;

// The movie's name relative to the game folder; false for a name that would
// lead out of the movie folder (names come from the movie list and from the
// editable record).
bool MovieName(const std::string& fileName, std::wstring& relative) {
    if (!IsPlainMovieName(fileName)) return false;
    const std::wstring name = Utf8ToWide(fileName);
    if (!IsPlainMovieName(name)) return false;
    relative = JoinPath(MovieFolderName, name);
    return true;
}

bool IsMovieKey(const std::string& key) { return key.size() > 5 && key.starts_with(record_key::MoviePrefix); }

bool FileHasDigest(const GameFolder& folder, const std::wstring& relative, const std::string& expected) {
    std::string digest;
    return folder.IsFile(relative) && Sha256File(folder.FullPath(relative), digest) && digest == expected;
}

// Nothing is under the name: no file, no link, no folder.
bool IsFree(const GameFolder& folder, const std::wstring& relative) {
    platform::HeldName found;
    return folder.Look(relative, found) == Containment::Inside && found.kind == HeldKind::Missing;
}

// The folder will still be there once the run has deleted the files it set
// aside.
bool HoldsMoreThanSetAside(const std::wstring& folder) {
    if (!IsDirectory(folder)) return false;
    std::vector<platform::DirEntry> entries;
    // An empty folder lists nothing.
    if (!platform::ListDirectory(JoinPath(folder, L"*"), entries)) return false;
    const std::wstring suffix = TextureAsideSuffix;
    for (const platform::DirEntry& entry : entries)
        if (entry.isDirectory || entry.name.size() <= suffix.size() ||
            entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return true;
    return false;
}

bool InstallMovies(const GameFolder& folder, const std::vector<MovieEntry>& movies, const InstallRecord& previous,
                   InstallRecord& record) {
    // The folder is the game folder's own: a link there (a junction on
    // Windows) would have the movies written wherever it leads.
    platform::HeldName found;
    Containment why = folder.Look(MovieFolderName, found);
    if (why == Containment::Inside && found.kind == HeldKind::Link) why = Containment::LinkedFolder;
    if (why == Containment::Inside && (found.kind == HeldKind::File || found.kind == HeldKind::Other))
        why = Containment::NotAFolder;
    if (why != Containment::Inside) {
        WarnLeftAlone(folder.FullPath(MovieFolderName), why);
        LogError(L"error: could not create %ls\n", MovieFolderName);
        return false;
    }
    bool dirCreated = false;
    if (auto it = previous.find(record_key::HdDirCreated); it != previous.end()) dirCreated = it->second == "1";
    if (found.kind == HeldKind::Missing) {
        // The folders of a name in it: the movie folder itself.
        if (!folder.MakeFoldersOf(JoinPath(MovieFolderName, L""))) {
            LogError(L"error: could not create %ls\n", MovieFolderName);
            return false;
        }
        dirCreated = true;
    }

    InstallRecord movieKeys;
    int installed = 0, current = 0;
    // The movies are written ahead while the disk writes them back, and moved
    // onto their names at the end (see ReplacePipeline).
    ReplacePipeline writer(folder);
    const auto failed = [&](const std::wstring& relative) {
        writer.Abandon();
        LogError(L"error: could not install %ls\n", platform::DisplayPath(relative).c_str());
        return false;
    };
    // The names of the movies that are not there yet go into the journal
    // together, before any is written: a flush of the journal between two
    // movies would wait for the disk to write back the movie before.
    std::map<std::wstring, NotedFile> noted;
    for (const MovieEntry& movie : movies) {
        std::wstring relative;
        if (!MovieName(movie.fileName, relative) || !IsFree(folder, relative) || noted.count(relative)) continue;
        if (!folder.NoteNewFile(relative, movie.digest, noted[relative])) return failed(relative);
    }
    {
        // Each movie is read or written once, whole: its size is its share.
        // The step ends before the line that sums it up.
        ProgressStep progress(L"Upscaled movies", MovieSizeBytes(movies));
        for (const MovieEntry& movie : movies) {
            struct Done {
                ProgressStep& progress;
                std::uint64_t size;
                ~Done() { progress.Advance(size); }
            } done{progress, PayloadSize(movie.resourceId)};
            std::wstring relative;
            if (!MovieName(movie.fileName, relative)) continue;
            const std::string key = record_key::MoviePrefix + movie.fileName;
            auto note = noted.find(relative);
            if (note == noted.end()) {
                platform::HeldName there;
                if (folder.Look(relative, there) != Containment::Inside) return failed(relative);
                const bool file = there.kind == HeldKind::File;
                if (file && FileHasDigest(folder, relative, movie.digest)) {
                    movieKeys[key] = movie.digest;
                    ++current;
                    continue;
                }
                if (there.kind != HeldKind::Missing && (!file || !previous.count(key))) {
                    LogPrint(L"Keeping your own %ls\n", platform::DisplayPath(relative).c_str());
                    continue;
                }
                // The patch's own movie, changed since, is set aside, so that
                // a run failing later puts it back, and written anew.
                if (file && !folder.Move(relative, relative + TextureAsideSuffix, true)) return failed(relative);
                if (!folder.NoteNewFile(relative, movie.digest, noted[relative])) return failed(relative);
                note = noted.find(relative);
            }
            // Written straight from the program's image, never copied in memory.
            const unsigned char* data = nullptr;
            std::size_t size = 0;
            if (!PayloadView(movie.resourceId, data, size)) return failed(relative);
            if (!writer.Add(note->second, data, size)) return failed(writer.Failed());
            movieKeys[key] = movie.digest;
            ++installed;
        }
        if (!writer.Finish()) return failed(writer.Failed());
    }

    // Movies an earlier run installed that this list no longer has.
    // They are set aside, and go once the run has succeeded; one that cannot
    // be stays recorded.
    InstallRecord dropped;
    for (const auto& [key, value] : previous)
        if (IsMovieKey(key) && !movieKeys.count(key)) dropped.emplace(key, value);
    RemoveRecordedMovies(folder, dropped, &movieKeys);

    LogPrint(L"Upscaled movies: %d installed, %d already up to date\n", installed, current);
    record.insert_or_assign(record_key::HdMovies, std::string("1"));
    if (dirCreated) record.insert_or_assign(record_key::HdDirCreated, std::string("1"));
    record.insert(movieKeys.begin(), movieKeys.end());
    return true;
}

void LeaveMoviesOff(const GameFolder& folder, const std::vector<MovieEntry>& movies, const InstallRecord& previous,
                    InstallRecord& record) {
    bool dirCreated = false;
    if (auto it = previous.find(record_key::HdDirCreated); it != previous.end()) dirCreated = it->second == "1";
    if (!previous.empty() && !movies.empty()) {
        // Set aside until the run has succeeded (then the folder goes too,
        // when the patch made it); a movie that cannot be stays recorded.
        InstallRecord stays;
        RemoveRecordedMovies(folder, previous, &stays);
        for (const auto& [key, value] : stays)
            if (IsMovieKey(key)) record.insert_or_assign(key, value);
        dirCreated = dirCreated && HoldsMoreThanSetAside(folder.FullPath(MovieFolderName));
        record.insert_or_assign(record_key::HdMovies, std::string("0"));
    } else if (!previous.empty()) {
        // A build without movies leaves what an earlier one installed alone.
        for (const auto& [key, value] : previous)
            if (IsMovieKey(key) || key == record_key::HdMovies) record.insert_or_assign(key, value);
    } else if (!movies.empty()) {
        record.insert_or_assign(record_key::HdMovies, std::string("0"));
    }
    if (dirCreated) record.insert_or_assign(record_key::HdDirCreated, std::string("1"));
}

}  // namespace

bool ApplyMovies(const GameFolder& folder, const std::vector<MovieEntry>& movies, bool moviesOn,
                 const InstallRecord& previous, InstallRecord& record) {
    if (moviesOn && !movies.empty()) return InstallMovies(folder, movies, previous, record);
    LeaveMoviesOff(folder, movies, previous, record);
    return true;
}

bool RemoveRecordedMovies(const GameFolder& folder, const InstallRecord& entries, InstallRecord* stays) {
    ChangeLog* const setAside = folder.Changes();
    int removed = 0;
    bool allGone = true;
    for (const auto& [key, digest] : entries) {
        std::wstring relative;
        if (!IsMovieKey(key) || !MovieName(key.substr(sizeof record_key::MoviePrefix - 1), relative)) continue;
        // The record names the file: never reached through a link, never a
        // second name of a file elsewhere.
        platform::HeldName found;
        Containment why = folder.Look(relative, found);
        if (why == Containment::Inside && found.kind != HeldKind::Missing && found.kind != HeldKind::File)
            why = Containment::NotAFile;
        if (why == Containment::Inside && found.kind == HeldKind::File && found.links > 1)
            why = Containment::HardLinked;
        if (why != Containment::Inside) {
            WarnLeftAlone(folder.FullPath(relative), why);
            continue;
        }
        if (found.kind == HeldKind::Missing || !FileHasDigest(folder, relative, digest)) continue;
        const FolderChange gone =
            setAside ? folder.Move(relative, relative + TextureAsideSuffix, true) : folder.Remove(relative);
        if (gone) {
            ++removed;
            continue;
        }
        if (gone.refusal == FolderChange::Refusal::Contained) {
            // Swapped for a link since the look: not the patch's file now.
            WarnLeftAlone(folder.FullPath(relative), gone.where);
            continue;
        }
        // Still the patch's movie: whatever removes the patch later must
        // still find it named.
        allGone = false;
        LogError(
            L"warning: could not remove %ls (it could not be deleted or moved; read-only, or held open by "
            L"another program); it stays in the install record\n",
            platform::DisplayPath(folder.FullPath(relative)).c_str());
        if (stays) stays->insert_or_assign(key, digest);
    }
    const auto created = entries.find(record_key::HdDirCreated);
    const bool dirCreated = created != entries.end() && created->second == "1";
    // A folder holding movies set aside goes once the run has deleted them.
    if (dirCreated && setAside) setAside->EmptiedFolder(folder.FullPath(MovieFolderName));
    if (dirCreated && !setAside) folder.RemoveEmptyFolder(MovieFolderName);
    if (!allGone && dirCreated && stays) stays->insert_or_assign(record_key::HdDirCreated, std::string("1"));
    if (removed > 0) LogPrint(L"Removed %d upscaled movie(s)\n", removed);
    return allGone;
}

bool RemoveRecordedMovies(const std::wstring& gameDir, const InstallRecord& entries, ChangeLog* setAside,
                          InstallRecord* stays) {
    GameFolder folder;
    if (!folder.Open(gameDir, setAside)) return false;
    return RemoveRecordedMovies(folder, entries, stays);
}

}  // namespace vt4
