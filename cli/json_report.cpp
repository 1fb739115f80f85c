#include "cli/json_report.h"

#include <cstdio>

#include "core/install_record.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/text.h"
#include "platform/display_path.h"

namespace vt4::cli {
namespace {

std::wstring Narrow(const std::string& text) { return JsonString(Utf8ToWide(text)); }

std::wstring Field(const wchar_t* name, const std::wstring& json) { return JsonString(name) + L":" + json; }

std::wstring List(const std::vector<std::wstring>& items) {
    std::wstring out = L"[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? L"," : L"") + items[i];
    return out + L"]";
}

std::wstring Object(const std::vector<std::wstring>& fields) {
    std::wstring out = List(fields);
    out.front() = L'{';
    out.back() = L'}';
    return out;
}

}  // namespace

std::wstring JsonString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (const wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (static_cast<unsigned long>(c) < 0x20 || c == 0x7F) {
            wchar_t escape[8];
            std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

std::wstring StatusJson(const StatusReport& report) {
    const bool installed = std::wstring(report.patch) == L"installed";
    std::vector<std::wstring> components, files, overrides;
    for (const std::wstring& name : report.components) components.push_back(JsonString(name));
    for (const StatusReport::File& file : report.files)
        files.push_back(Object(
            {Field(L"name", JsonString(platform::DisplayPath(file.name))), Field(L"state", JsonString(file.state))}));
    for (const StatusReport::Override& value : report.overrides)
        overrides.push_back(Object({Field(L"dll", Narrow(value.dll)), Field(L"mode", Narrow(value.mode)),
                                    Field(L"state", JsonString(value.state))}));
    const std::wstring wine = report.overridesPlace.empty()
                                  ? L"null"
                                  : Object({Field(L"place", JsonString(platform::DisplayPath(report.overridesPlace))),
                                            Field(L"readable", report.overridesReadable ? L"true" : L"false"),
                                            Field(L"values", List(overrides))});
    return Object({Field(L"folder", JsonString(report.folder)),
                   Field(L"result", std::to_wstring(static_cast<int>(report.result))),
                   Field(L"release", JsonString(report.release)),
                   Field(L"exe_sha256", report.exeDigest.empty() ? L"null" : Narrow(report.exeDigest)),
                   Field(L"interrupted_run", JsonString(report.interruptedRun)),
                   Field(L"patch", JsonString(report.patch)),
                   Field(L"version", installed ? Narrow(report.version) : L"null"),
                   Field(L"installed_utc", installed ? Narrow(report.installedUtc) : L"null"),
                   Field(L"components", List(components)), Field(L"files", List(files)), Field(L"wine_overrides", wine),
                   Field(L"problems", std::to_wstring(report.problems))}) +
           L"\n";
}

PatchState ReadPatchState(const std::wstring& folder) {
    PatchState state;
    const std::wstring path = JoinPath(folder, InstallRecordName);
    InstallRecord record;
    if (!ReadInstallRecord(path, record)) {
        if (IsFile(path)) state.state = L"record unreadable";
        return state;
    }
    state.state = L"installed";
    const auto version = record.find(record_key::ToolVersion);
    state.version = version == record.end() || version->second.empty() ? "unknown" : version->second;
    return state;
}

std::wstring FindJson(const std::vector<FoundGame>& games, const std::vector<PatchState>& states) {
    std::vector<std::wstring> items;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const FoundGame& game = games[i];
        const PatchState& patch = states[i];
        const bool installed = std::wstring(patch.state) == L"installed";
        items.push_back(
            Object({Field(L"folder", JsonString(game.folder)), Field(L"found_in", JsonString(DescribePlace(game))),
                    Field(L"prefix", game.inCurrentDirectory ? L"null" : JsonString(game.prefix.path)),
                    Field(L"app_id", game.prefix.appId.empty() ? L"null" : JsonString(game.prefix.appId)),
                    Field(L"patch", JsonString(patch.state)),
                    Field(L"version", installed ? Narrow(patch.version) : L"null")}));
    }
    return Object({Field(L"games", List(items))}) + L"\n";
}

}  // namespace vt4::cli
