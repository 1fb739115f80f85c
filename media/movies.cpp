// Installing, keeping and removing the upscaled movies in "vt4patch-hd".
#include "media/movies.h"

#include <algorithm>
#include <set>

#include "core/digest.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/progress.h"
#include "core/replace_pipeline.h"
#include "core/runlog.h"
#include "core/text.h"
#include "platform/directories.h"
#include "platform/whole_files.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

// The movie's path inside the movie folder; false for a name that would lead
// out of it (names come from the movie list and from the editable record).
bool MoviePath(const std::wstring& folder, const std::string& fileName, std::wstring& path) {
    if (!IsPlainMovieName(fileName)) return false;
    const std::wstring name = Utf8ToWide(fileName);
    if (!IsPlainMovieName(name)) return false;
    path = JoinPath(folder, name);
    return true;
}

bool IsMovieKey(const std::string& key) {
    return key.size() > 5 && key.compare(0, sizeof record_key::MoviePrefix - 1, record_key::MoviePrefix) == 0;
}

bool FileHasDigest(const std::wstring& path, const std::string& expected) {
    std::string digest;
    return IsFile(path) && Sha256File(path, digest) && digest == expected;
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

bool InstallMovies(const std::wstring& gameDir, const std::vector<MovieEntry>& movies, const InstallRecord& previous,
                   ChangeLog& changes, InstallRecord& record) {
    // The folder is the game folder's own: a link there (a junction on
    // Windows) would have the movies written wherever it leads.
    std::wstring folder;
    bool folderExists = false;
    if (!ResolveDataPath(gameDir, MovieFolderName, platform::ContainedUse::Folder, folder, &folderExists)) {
        LogError(L"error: could not create %ls\n", MovieFolderName);
        return false;
    }
    bool dirCreated = false;
    if (auto it = previous.find(record_key::HdDirCreated); it != previous.end()) dirCreated = it->second == "1";
    if (!folderExists) {
        if (!changes.NewFolder(folder) || !platform::MakeDirectory(folder)) {
            LogError(L"error: could not create %ls\n", MovieFolderName);
            return false;
        }
        dirCreated = true;
    }

    InstallRecord movieKeys;
    int installed = 0, current = 0;
    // The movies are written ahead while the disk writes them back, and moved
    // onto their names at the end (see ReplacePipeline).
    ReplacePipeline writer;
    // `target` is a movie's path in the movie folder.
    const auto failed = [&](const std::wstring& target) {
        writer.Abandon();
        const std::wstring name = target.substr(std::min(target.size(), folder.size() + 1));
        LogError(L"error: could not install %ls\n", platform::DisplayPath(JoinPath(MovieFolderName, name)).c_str());
        return false;
    };
    // The names of the movies that are not there yet go into the journal
    // together, before any is written: a flush of the journal between two
    // movies would wait for the disk to write back the movie before.
    std::set<std::wstring> noted;
    for (const MovieEntry& movie : movies) {
        std::wstring target;
        if (!MoviePath(folder, movie.fileName, target) || IsFile(target) || noted.count(target)) continue;
        if (!changes.NewFile(target, movie.digest)) return failed(target);
        noted.insert(target);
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
            std::wstring target;
            if (!MoviePath(folder, movie.fileName, target)) continue;
            const std::string key = record_key::MoviePrefix + movie.fileName;
            if (IsFile(target)) {
                if (FileHasDigest(target, movie.digest)) {
                    movieKeys[key] = movie.digest;
                    ++current;
                    continue;
                }
                if (!previous.count(key)) {
                    LogPrint(L"Keeping your own %ls\n",
                             platform::DisplayPath(JoinPath(MovieFolderName, Utf8ToWide(movie.fileName))).c_str());
                    continue;
                }
            }
            // Written straight from the program's image, never copied in memory.
            const unsigned char* data = nullptr;
            std::size_t size = 0;
            if (!PayloadView(movie.resourceId, data, size) ||
                (!noted.count(target) && !changes.NewFile(target, movie.digest)))
                return failed(target);
            if (!writer.Add(target, data, size)) return failed(writer.Failed());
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
    RemoveRecordedMovies(gameDir, dropped, &changes, &movieKeys);

    LogPrint(L"Upscaled movies: %d installed, %d already up to date\n", installed, current);
    record.insert_or_assign(record_key::HdMovies, std::string("1"));
    if (dirCreated) record.insert_or_assign(record_key::HdDirCreated, std::string("1"));
    record.insert(movieKeys.begin(), movieKeys.end());
    return true;
}

void LeaveMoviesOff(const std::wstring& gameDir, const std::vector<MovieEntry>& movies, const InstallRecord& previous,
                    ChangeLog& changes, InstallRecord& record) {
    bool dirCreated = false;
    if (auto it = previous.find(record_key::HdDirCreated); it != previous.end()) dirCreated = it->second == "1";
    if (!previous.empty() && !movies.empty()) {
        // Set aside until the run has succeeded (then the folder goes too,
        // when the patch made it); a movie that cannot be stays recorded.
        InstallRecord stays;
        RemoveRecordedMovies(gameDir, previous, &changes, &stays);
        for (const auto& [key, value] : stays)
            if (IsMovieKey(key)) record.insert_or_assign(key, value);
        dirCreated = dirCreated && HoldsMoreThanSetAside(JoinPath(gameDir, MovieFolderName));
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

bool ApplyMovies(const std::wstring& gameDir, const std::vector<MovieEntry>& movies, bool moviesOn,
                 const InstallRecord& previous, ChangeLog& changes, InstallRecord& record) {
    if (moviesOn && !movies.empty()) return InstallMovies(gameDir, movies, previous, changes, record);
    LeaveMoviesOff(gameDir, movies, previous, changes, record);
    return true;
}

bool RemoveRecordedMovies(const std::wstring& gameDir, const InstallRecord& entries, ChangeLog* setAside,
                          InstallRecord* stays) {
    const std::wstring folder = JoinPath(gameDir, MovieFolderName);
    int removed = 0;
    bool allGone = true;
    for (const auto& [key, digest] : entries) {
        std::wstring path;
        if (!IsMovieKey(key) || !MoviePath(folder, key.substr(sizeof record_key::MoviePrefix - 1), path)) continue;
        // The record names the file: never reached through a link.
        bool exists = false;
        const std::wstring name = Utf8ToWide(key.substr(sizeof record_key::MoviePrefix - 1));
        if (!ResolveDataPath(gameDir, JoinPath(MovieFolderName, name), platform::ContainedUse::Change, path, &exists) ||
            !exists || !FileHasDigest(path, digest))
            continue;
        const std::wstring aside = path + TextureAsideSuffix;
        const bool gone = setAside ? setAside->SetAside(path, aside) && platform::MoveFileTo(path, aside, false)
                                   : platform::RemoveFile(path);
        if (gone) {
            ++removed;
            continue;
        }
        // Still the patch's movie: whatever removes the patch later must
        // still find it named.
        allGone = false;
        LogError(
            L"warning: could not remove %ls (it could not be deleted or moved; read-only, or held open by "
            L"another program); it stays in the install record\n",
            platform::DisplayPath(path).c_str());
        if (stays) stays->insert_or_assign(key, digest);
    }
    const auto created = entries.find(record_key::HdDirCreated);
    const bool dirCreated = created != entries.end() && created->second == "1";
    // A folder holding movies set aside goes once the run has deleted them.
    if (dirCreated && setAside) setAside->EmptiedFolder(folder);
    if (dirCreated && !setAside) platform::RemoveEmptyDirectory(folder);
    if (!allGone && dirCreated && stays) stays->insert_or_assign(record_key::HdDirCreated, std::string("1"));
    if (removed > 0) LogPrint(L"Removed %d upscaled movie(s)\n", removed);
    return allGone;
}

bool RemoveRecordedMovies(const GameFolder& folder, const InstallRecord& entries, InstallRecord* stays) {
    int removed = 0;
    bool allGone = true;
    for (const auto& [key, digest] : entries) {
        std::wstring relative;
        if (!IsMovieKey(key) || !MoviePath(MovieFolderName, key.substr(sizeof record_key::MoviePrefix - 1), relative))
            continue;
        // The record names the file: the held lookup alone says whether it
        // may be touched, and the digest whether it is still the patch's.
        platform::HeldName found;
        const platform::Containment why = folder.Look(relative, found);
        if (why != platform::Containment::Inside) {
            WarnLeftAlone(folder.FullPath(relative), why);
            continue;
        }
        if (found.kind == platform::HeldKind::Missing) continue;
        if (found.kind == platform::HeldKind::File && found.links == 1 &&
            !FileHasDigest(folder.FullPath(relative), digest))
            continue;
        const FolderChange gone = folder.Remove(relative);
        if (gone) {
            ++removed;
            continue;
        }
        if (gone.refusal == FolderChange::Refusal::Contained) {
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
    if (dirCreated) folder.RemoveEmptyFolder(MovieFolderName);
    if (!allGone && dirCreated && stays) stays->insert_or_assign(record_key::HdDirCreated, std::string("1"));
    if (removed > 0) LogPrint(L"Removed %d upscaled movie(s)\n", removed);
    return allGone;
}

}  // namespace vt4
