// Retries of files held for a moment, the Restart Manager's name of the
// program that holds one, and the note a failure leaves.
#include "platform/win32/held_files.h"

#include <restartmanager.h>

#include <string>
#include <vector>

#include "platform/failure_note.h"
#include "platform/win32/handle.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform::win32 {
namespace {

thread_local std::wstring tNote;

// The last name of a path, for the note.
std::wstring FileName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

using RmStartSessionFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using RmRegisterResourcesFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
using RmGetListFn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);
using RmEndSessionFn = DWORD(WINAPI*)(DWORD);

// The Restart Manager (Windows Vista and later), loaded once by its full path
// from the system folder, never linked: a system without it only loses the
// holder's name.
struct RestartManager {
    RmStartSessionFn start = nullptr;
    RmRegisterResourcesFn registerResources = nullptr;
    RmGetListFn getList = nullptr;
    RmEndSessionFn end = nullptr;
    bool available = false;
};

template <typename Fn>
Fn As(FARPROC proc) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

RestartManager LoadRestartManager() {
    RestartManager rm;
    const HMODULE library = LoadSystemLibrary(L"rstrtmgr.dll");
    if (!library) return rm;
    rm.start = As<RmStartSessionFn>(GetProcAddress(library, "RmStartSession"));
    rm.registerResources = As<RmRegisterResourcesFn>(GetProcAddress(library, "RmRegisterResources"));
    rm.getList = As<RmGetListFn>(GetProcAddress(library, "RmGetList"));
    rm.end = As<RmEndSessionFn>(GetProcAddress(library, "RmEndSession"));
    rm.available = rm.start && rm.registerResources && rm.getList && rm.end;
    return rm;
}

const RestartManager& Rm() {
    static const RestartManager rm = LoadRestartManager();  // once per process, thread-safe
    return rm;
}

// The program's file name, or the name the Restart Manager gives it.
std::wstring ProgramName(const RM_PROCESS_INFO& info) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, info.Process.dwProcessId);
    if (process) {
        wchar_t image[MAX_PATH];
        DWORD size = MAX_PATH;
        const bool named = QueryFullProcessImageNameW(process, 0, image, &size) != 0;
        CloseHandle(process);
        if (named && size > 0) return FileName(std::wstring(image, size));
    }
    return info.strAppName;
}

// "<program> (<pid>)" of the first program the Restart Manager finds holding
// `path`; empty when it cannot tell.
std::wstring Holder(const std::wstring& path) {
    const RestartManager& rm = Rm();
    if (!rm.available) return std::wstring();
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (rm.start(&session, 0, key) != ERROR_SUCCESS) return std::wstring();
    std::wstring holder;
    const std::wstring full = SystemPath(path);
    LPCWSTR files[] = {full.c_str()};
    if (rm.registerResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
        std::vector<RM_PROCESS_INFO> found(4);
        for (int tries = 0; tries < 3; ++tries) {
            UINT needed = 0;
            UINT count = static_cast<UINT>(found.size());
            DWORD reasons = 0;
            const DWORD result = rm.getList(session, &needed, &count, found.data(), &reasons);
            if (result == ERROR_MORE_DATA) {
                found.resize(needed + 1);
                continue;
            }
            if (result == ERROR_SUCCESS && count > 0) {
                const std::wstring name = ProgramName(found[0]);
                if (!name.empty()) holder = name + L" (" + std::to_wstring(found[0].Process.dwProcessId) + L")";
            }
            break;
        }
    }
    rm.end(session);
    return holder;
}

}  // namespace

void ClearFailureNote() { tNote.clear(); }

void NoteFailure(const std::wstring& path, DWORD error, bool held) {
    if (held) {
        const std::wstring holder = Holder(path);
        tNote = FileName(path) + L" is in use by " + (holder.empty() ? std::wstring(L"another program") : holder);
    } else if (IsPathTooLong(path, error)) {
        tNote = L"the path of " + FileName(path) + L" is too long (" + std::to_wstring(path.size()) +
                L" characters): " + path;
    }
}

bool IsMomentaryRefusal(const std::wstring& path, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    // A file whose deletion is pending refuses even to show its attributes.
    return GetFileAttributesW(SystemPath(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetLastError() == ERROR_ACCESS_DENIED;
}

const std::wstring& HeldOne(const std::wstring& from, const std::wstring& to) {
    const HANDLE probe =
        CreateFileW(SystemPath(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return to;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? from : to;
}

DWORD RetryPause(int n) {
    // 25, 50, 100, 200, 400, 400, 400, 400: 1,975 ms in all.
    constexpr int kRetries = 8;
    if (n < 0 || n >= kRetries) return 0;
    return n < 4 ? 25u << n : 400u;
}

}  // namespace vt4::platform::win32

namespace vt4::platform {

std::wstring TakeFailureNote() {
    std::wstring note;
    note.swap(win32::tNote);
    return note;
}

}  // namespace vt4::platform
