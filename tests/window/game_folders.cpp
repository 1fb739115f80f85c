#include "tests/window/game_folders.h"

#include <filesystem>

#include "core/install_record.h"
#include "tests/window/window_driver.h"

namespace fs = std::filesystem;

namespace vt4::window_test {

std::wstring FreshGame(const std::wstring& name) {
    const std::wstring folder = EmptyFolder(name);
    test::MakeSampleGame(folder);
    return folder;
}

std::wstring EmptyFolder(const std::wstring& name) {
    const std::wstring folder = Paths.work + L"\\" + name;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

void ChangeExe(const std::wstring& folder) {
    const std::wstring exe = folder + L"\\VT4Hire.exe";
    test::Bytes bytes = test::ReadBytes(exe);
    bytes.push_back(0);
    test::WriteBytes(exe, bytes);
}

std::string RunConsole(const std::wstring& arguments) { return RunProgram(Paths.console, arguments).text; }

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

test::Snapshot ComparableSnapshot(const std::wstring& folder) {
    test::Snapshot snapshot = test::TakeSnapshot(folder);
    for (auto& [path, content] : snapshot)
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".lnk") == 0) content = "<shortcut>";
    if (snapshot.erase("vt4patch-install.ini")) {
        InstallRecord record;
        ReadInstallRecord(folder + L"\\vt4patch-install.ini", record);
        record.erase("installed_utc");
        for (const auto& [key, value] : record) snapshot["vt4patch-install.ini:" + key] = value;
    }
    return snapshot;
}

}  // namespace vt4::window_test
