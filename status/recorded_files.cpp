/*
 * Turns an install record into the files a check must look at, each with the digest it must have,
 * or an empty one when being there is enough. ListNamedFiles works from the record alone, while
 * ForEachRecordedTexture reads the texture list in the game folder and passes names on as they
 * come. ListRecordedFiles joins the two, named files first.
 */
#include "status/recorded_files.h"

#include <utility>

#include "core/paths.h"
#include "core/text.h"
#include "media/movies.h"
#include "media/texture_list.h"

namespace vt4 {
namespace {

bool Has(const InstallRecord& record, const char* key) { return record.count(key) > 0; }

std::string Value(const InstallRecord& record, const char* key) {
    const auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
}

}  // namespace

std::vector<RecordedFile> ListNamedFiles(const InstallRecord& record) {
    std::vector<RecordedFile> files;
    // A key that is present with an empty value still lists its file, which is then checked for
    // presence only.
    const std::pair<const char*, const wchar_t*> hookFiles[] = {{record_key::FileDinput, DinputName},
                                                                {record_key::FileDdraw, DdrawName},
                                                                {record_key::FileHookIni, HookIniName}};
    for (const auto& [key, name] : hookFiles)
        if (Has(record, key)) files.push_back({name, Value(record, key)});

    // Shortcuts, the set-aside library and the backups have no recorded
    // digest: the record names them by fixed names, which are used here, never
    // the record's text.
    if (Has(record, record_key::FileShortcut)) files.push_back({WindowedShortcutName, {}});
    if (Has(record, record_key::FileExistingShortcut)) files.push_back({ExistingShortcutName, {}});
    if (Has(record, record_key::AsideImagehlp)) files.push_back({ImagehlpAsidePath, {}});
    // The key is the prefix plus the original's name; the file listed is that name plus the
    // suffix.
    for (const wchar_t* name : {OptionsIniName, DinputName, DdrawName, HookIniName})
        if (Has(record, (record_key::BackupPrefix + WideToUtf8(name)).c_str()))
            files.push_back({std::wstring(name) + BackupSuffix, {}});
    if (Has(record, record_key::BackupExistingShortcut))
        files.push_back({std::wstring(ExistingShortcutName) + BackupSuffix, {}});

    const std::string moviePrefix = record_key::MoviePrefix;
    for (const auto& [key, digest] : record) {
        // A key that is just the prefix names no movie.
        if (key.size() <= moviePrefix.size() || !key.starts_with(moviePrefix)) continue;
        const std::string fileName = key.substr(moviePrefix.size());
        // Tested both as stored and as converted, because the wide form is the one that goes into
        // the path.
        if (!IsPlainMovieName(fileName) || !IsPlainMovieName(Utf8ToWide(fileName))) continue;
        files.push_back({JoinPath(MovieFolderName, Utf8ToWide(fileName)), digest});
    }

    return files;
}

// The texture files are the ones the installed list names, under the same
// path rule the texture step and uninstall apply to it.
void ForEachRecordedTexture(const std::wstring& gameDir, const InstallRecord& record,
                            const std::function<void(RecordedFile&)>& each) {
    // Set once the list itself has been handed over, so that it comes before the first texture and
    // is not given again at the end.
    bool listGiven = false;
    const auto giveList = [&] {
        RecordedFile list{TextureListName, {}};
        each(list);
        listGiven = true;
    };
    const bool read = ForEachListedTexture(gameDir, [&](const std::wstring& name) {
        if (!listGiven) giveList();
        RecordedFile file{name, {}};
        each(file);
    });
    // No texture name came. A list that was read but named nothing is still given, and so is one
    // that could not be read when the record holds "1"; otherwise nothing is.
    if (!listGiven && (read || Value(record, record_key::HdTextures) == "1")) giveList();
}

std::vector<RecordedFile> ListRecordedFiles(const std::wstring& gameDir, const InstallRecord& record) {
    std::vector<RecordedFile> files = ListNamedFiles(record);
    // The file is a temporary of the function above, which does not use it after this call, so it
    // can be moved from.
    ForEachRecordedTexture(gameDir, record, [&](RecordedFile& file) { files.push_back(std::move(file)); });
    return files;
}

}  // namespace vt4
