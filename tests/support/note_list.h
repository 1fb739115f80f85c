// A change log for the tests of one step: it keeps each note as a line, or
// refuses them all. Several threads may note at once, as the texture
// decoders do.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/change_log.h"
#include "tests/support/test_support.h"

namespace vt4::test {

// Each note is kept as "<kind> <path> <digest>"; the full paths of the new
// files are kept as they were given, too.
class NoteList : public ChangeLog {
public:
    bool refuse = false;
    std::vector<std::string> notes;
    std::vector<std::wstring> newFiles;

    bool NewFile(const std::wstring& path, const std::string& digest) override {
        if (!Note("new", path, digest)) return false;
        const std::lock_guard<std::mutex> guard(lock_);
        newFiles.push_back(path);
        return true;
    }
    bool NewFolder(const std::wstring& path) override { return Note("folder", path, ""); }
    bool Replaced(const std::wstring& path, const std::string& digest) override {
        return Note("replaced", path, digest);
    }
    bool Moved(const std::wstring& from, const std::wstring&) override { return Note("moved", from, ""); }
    bool SetAside(const std::wstring& from, const std::wstring&) override { return Note("aside", from, ""); }
    bool EmptiedFolder(const std::wstring& path) override { return Note("emptied", path, ""); }
    bool RegistryEdit(const std::string&, const std::vector<std::string>&) override { return !refuse; }
    bool KeepBytes(const std::vector<unsigned char>&, std::string&) override { return !refuse; }
    bool Commit() override { return Note("commit", L"", ""); }

private:
    bool Note(const char* kind, const std::wstring& path, const std::string& digest) {
        if (refuse) return false;
        const std::lock_guard<std::mutex> guard(lock_);
        notes.push_back(std::string(kind) + " " + test::Narrow(path) + " " + digest);
        return true;
    }
    std::mutex lock_;
};

}  // namespace vt4::test
