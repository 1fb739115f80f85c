#include "tests/window/window_driver.h"

#include <thread>

namespace vt4::window_test {

DriverPaths Paths;

namespace {

constexpr wchar_t kSetupClass[] = L"VT4ModernizationPatchSetup";
constexpr UINT kSendTimeoutMs = 15000;
// The message text of a message box.
constexpr int kMessageBoxTextId = 0xFFFF;

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

struct WindowSearch {
    std::function<bool(HWND)> wanted;
    HWND found = nullptr;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    if (!search->wanted(window)) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindTopLevel(const std::function<bool(HWND)>& wanted) {
    WindowSearch search{wanted};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsSetupWindow(HWND window) { return IsWindowVisible(window) && ClassOf(window) == kSetupClass; }

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

}  // namespace

std::wstring FromHostPath(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    if (wide.empty() || wide[0] != L'/') return wide;
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return L"Z:" + wide;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::wstring TextOf(HWND window) {
    const LRESULT length = Send(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

SetupWindow::~SetupWindow() {
    if (process_) CloseHandle(process_);
}

bool SetupWindow::Start(const std::wstring& arguments, const std::wstring& directory, const std::wstring& program) {
    const std::wstring setup = program.empty() ? Paths.setup : program;
    std::wstring commandLine = L"\"" + setup + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    const std::wstring folder = directory.empty() ? Paths.work : directory;
    if (!CreateProcessW(setup.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    WaitUntil(
        [&] {
            window_ = FindTopLevel([&](HWND w) { return IsSetupWindow(w) && ProcessOf(w) == processId_; });
            return window_ != nullptr;
        },
        std::chrono::seconds(60));
    // Let the window finish its start-up refresh and paint.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return window_ != nullptr;
}

bool SetupWindow::Adopt(HWND other) {
    if (process_) CloseHandle(process_);
    window_ = other;
    processId_ = ProcessOf(other);
    process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId_);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return process_ != nullptr;
}

HWND SetupWindow::Control(int id) const { return GetDlgItem(window_, id); }
std::wstring SetupWindow::Text(int id) const { return TextOf(Control(id)); }
bool SetupWindow::Ticked(int id) const { return Send(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool SetupWindow::Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
void SetupWindow::PostClick(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }
void SetupWindow::Click(int id) const { Send(Control(id), BM_CLICK, 0, 0); }

void SetupWindow::SetText(int id, const std::wstring& text) const {
    Send(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SetupWindow::Type(int id, const std::wstring& text, std::chrono::milliseconds between) const {
    HWND field = Control(id);
    const LRESULT length = Send(field, WM_GETTEXTLENGTH, 0, 0);
    Send(field, EM_SETSEL, length, length);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(between);
        Send(field, WM_CHAR, text[i], 1);
    }
}

bool SetupWindow::WaitForMessageBox(MessageBoxView& box, std::chrono::milliseconds timeout) const {
    HWND owner = window_;
    HWND found = nullptr;
    if (!WaitUntil(
            [&] {
                found = FindTopLevel([&](HWND w) {
                    return IsWindowVisible(w) && ClassOf(w) == L"#32770" && GetWindow(w, GW_OWNER) == owner;
                });
                return found != nullptr;
            },
            timeout))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let it paint
    box.window = found;
    box.caption = TextOf(found);
    HWND text = GetDlgItem(found, kMessageBoxTextId);
    box.text = text ? TextOf(text) : std::wstring();
    box.hasYesNo = GetDlgItem(found, IDYES) && GetDlgItem(found, IDNO);
    return true;
}

bool SetupWindow::Answer(const MessageBoxView& box, int buttonId) {
    HWND button = GetDlgItem(box.window, buttonId);
    if (!button) return false;
    PostMessageW(button, BM_CLICK, 0, 0);
    return WaitUntil([&] { return !IsWindow(box.window); });
}

bool SetupWindow::WaitForExit(DWORD& exitCode, std::chrono::milliseconds timeout) {
    if (!process_) return false;
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process_, &exitCode) != FALSE;
}

void SetupWindow::Kill() {
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 10000);
    }
}

HWND WaitForWindowTitled(const std::wstring& title, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindWindowW(nullptr, title.c_str());
            return found != nullptr && IsWindowVisible(found);
        },
        timeout);
    return found;
}

namespace {

BOOL CALLBACK KeepFirstVisibleEdit(HWND child, LPARAM parameter) {
    if (!IsWindowVisible(child) || lstrcmpiW(ClassOf(child).c_str(), L"Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(parameter) = child;
    return FALSE;
}

}  // namespace

bool ChooseInFolderPicker(const std::wstring& folder, const std::string& screenshot) {
    HWND picker = WaitForWindowTitled(L"Select the Vanteon 4: Hirelings folder (contains VT4Hire.exe)");
    if (!picker) return false;
    HWND name = nullptr;
    if (!WaitUntil([&] {
            EnumChildWindows(picker, KeepFirstVisibleEdit, reinterpret_cast<LPARAM>(&name));
            return name != nullptr;
        }))
        return false;
    if (!screenshot.empty()) Screenshot(screenshot, picker);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitUntil([&] { return !IsWindow(picker); }, std::chrono::seconds(30));
}

HWND WaitForSetupWindow(HWND except, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindTopLevel([&](HWND w) { return w != except && IsSetupWindow(w); });
            return found != nullptr;
        },
        timeout);
    return found;
}

void Screenshot(const std::string& name, HWND window) {
    if (Paths.shots.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let every window paint
    const std::wstring request = Paths.shots + L"\\" + std::wstring(name.begin(), name.end()) + L".want";
    // The request holds the window's place on the screen, for the crop.
    RECT box = {};
    std::string geometry;
    if (window && GetWindowRect(window, &box))
        geometry = std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top) + "+" +
                   std::to_string(box.left) + "+" + std::to_string(box.top) + "\n";
    HANDLE file = CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, geometry.data(), static_cast<DWORD>(geometry.size()), &written, nullptr);
    CloseHandle(file);
    // The wrapper takes the picture, then removes the request.
    WaitUntil([&] { return GetFileAttributesW(request.c_str()) == INVALID_FILE_ATTRIBUTES; }, std::chrono::seconds(30));
}

ProgramOutput RunProgram(const std::wstring& program, const std::wstring& arguments) {
    ProgramOutput output;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return output;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;  // one pipe keeps the two streams in order
    PROCESS_INFORMATION info = {};
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &info);
    CloseHandle(writeEnd);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        CloseHandle(readEnd);
        return output;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.text.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    output.exitCode = static_cast<int>(code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return output;
}

bool SetLogPixels(DWORD dpi) {
    bool ok = true;
    const struct {
        HKEY root;
        const wchar_t* key;
    } places[] = {{HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
                  {HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"}};
    for (const auto& place : places) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(place.root, place.key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
            ok = false;
            continue;
        }
        ok = RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
                 ERROR_SUCCESS &&
             ok;
        RegCloseKey(key);
    }
    return ok;
}

bool LinkFallbackFont() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    static const wchar_t kFallback[] = L"DejaVuSans.ttf,DejaVu Sans\0";
    const BOOL ok = RegSetValueExW(key, L"Tahoma", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kFallback),
                                   sizeof kFallback) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

}  // namespace vt4::window_test
