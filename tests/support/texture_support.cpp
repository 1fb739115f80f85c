/*
 * Drives the extraction and the installed list's writer and reader from start to end, so a test
 * gets plain values to compare instead of callbacks. Each call that needs an open game folder for
 * extraction opens its own, while writing a list uses the caller's.
 */
#include "tests/support/texture_support.h"

#include "media/texture_extract.h"
#include "media/texture_list.h"
#include "tests/support/note_list.h"
#include "tests/support/test_support.h"

namespace vt4::test {

Extraction ExtractInto(const std::wstring& gameDir, const TextureBundle& bundle, ChangeLog* changes) {
    Extraction result;
    // Declared before the folder, which is given its address, so it is still there when the folder
    // goes. It stays empty when the caller passes a record.
    NoteList own;
    const LogCapture capture;
    GameFolder folder;
    if (folder.Open(gameDir, changes ? changes : &own)) {
        result.ok = ExtractTextureBundle(folder, bundle, [&result](const std::wstring& relative) {
            result.relativePaths.push_back(relative);
            return true;
        });
    }
    result.log = capture.text();
    result.notedFiles = own.newFiles;
    return result;
}

std::vector<std::string> TextureFilesIn(const std::wstring& gameDir) {
    std::vector<std::string> files;
    // The prefix takes in vt4patch-hd-textures and vt4patch-hd-normals but not the list,
    // vt4patch-textures.txt. The snapshot's map makes the result sorted.
    for (const auto& [path, what] : TakeSnapshot(gameDir))
        if (path.rfind("vt4patch-hd-", 0) == 0 && what != "<dir>") files.push_back(path);
    return files;
}

bool WriteListed(const GameFolder& folder, const TextureBundle& bundle,
                 const std::vector<std::wstring>& relativePaths) {
    TextureListWriter writer;
    // A failure returns before Commit, and the writer is given up uncommitted, which leaves an
    // earlier list in place.
    if (!writer.Begin(folder, bundle)) return false;
    for (const std::wstring& path : relativePaths)
        if (!writer.Add(path)) return false;
    return writer.Commit();
}

bool ReadListed(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths) {
    // Paths are appended, so the caller passes an empty vector to get this list alone.
    return ForEachListedTexture(gameDir, [&](const std::wstring& relative) { relativePaths.push_back(relative); });
}

}  // namespace vt4::test
