// Drives the setup program from outside, as a person does: starts it, finds
// its window, reads and clicks its controls and answers its message boxes.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vt4::window_test {

// Where the programs and folders of a test run are (set by main).
struct DriverPaths {
    std::wstring setup;    // the setup program
    std::wstring console;  // the console front end of the same build
    std::wstring standIn;  // the stand-in game program
    std::wstring planted;  // the library planted under system libraries' names
    std::wstring probe;    // the program that loads such names, with or without the protection
    std::wstring work;     // a folder of the run's own
    std::wstring shots;    // screenshot requests go here; empty: none taken
    std::wstring cabinet;  // the cabinet.dll with the Compression API put into the prefix; empty: Wine's own
};
extern DriverPaths Paths;

// A Unix path as Wine's Z: drive shows it; other paths unchanged.
std::wstring FromHostPath(const std::string& path);

// Polls `condition` until it holds or `timeout` has passed.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Text of any window, through WM_GETTEXT.
std::wstring TextOf(HWND window);
std::string Utf8(const std::wstring& text);

struct MessageBoxView {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    bool hasYesNo = false;  // Yes and No buttons, else OK only
};

// One running setup program and its main window.
class SetupWindow {
public:
    SetupWindow() = default;
    ~SetupWindow();
    SetupWindow(const SetupWindow&) = delete;
    SetupWindow& operator=(const SetupWindow&) = delete;

    // Starts the setup program (`program`, empty: the build's) with
    // `arguments` in `directory` (empty: the work folder) and waits for its
    // window.
    bool Start(const std::wstring& arguments, const std::wstring& directory = std::wstring(),
               const std::wstring& program = std::wstring());
    // Takes over a setup window that another process started (the relaunch).
    bool Adopt(HWND other);

    HWND window() const { return window_; }
    HWND Control(int id) const;
    std::wstring Text(int id) const;
    bool Ticked(int id) const;
    bool Enabled(int id) const;
    // Posts a click, for buttons that open a message box.
    void PostClick(int id) const;
    // Clicks and waits until the window has handled the click.
    void Click(int id) const;
    // Puts text into an edit control at once, as a paste does.
    void SetText(int id, const std::wstring& text) const;
    // Types `text` at the end of the folder field, one key at a time.
    void Type(int id, const std::wstring& text, std::chrono::milliseconds between) const;

    // The message box this window owns, once one is shown.
    bool WaitForMessageBox(MessageBoxView& box, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // Clicks the box's button `buttonId` (IDOK, IDYES, IDNO) and waits for it to go.
    static bool Answer(const MessageBoxView& box, int buttonId);

    bool Exists() const { return IsWindow(window_) != FALSE; }
    // Waits for the program to end; its exit code.
    bool WaitForExit(DWORD& exitCode, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Ends the program (test cleanup only).
    void Kill();
    DWORD processId() const { return processId_; }

private:
    HWND window_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// The top-level window titled `title`, once it is shown.
HWND WaitForWindowTitled(const std::wstring& title, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Chooses `folder` in the folder picker that Browse opened: types it into the
// picker's name field and presses OK. False when no picker showed or it stayed.
bool ChooseInFolderPicker(const std::wstring& folder, const std::string& screenshot = std::string());

// A setup window other than `except`, once one is shown.
HWND WaitForSetupWindow(HWND except, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A screenshot of the whole screen, kept as <shots>/<name>.png by the
// test's wrapper, and of `window` alone as <name>-window.png. Does nothing
// without a shots folder.
void Screenshot(const std::string& name, HWND window);

// Runs a program to its end and returns what it wrote to standard output and
// standard error, in order; -1 as the exit code when it could not start.
struct ProgramOutput {
    int exitCode = -1;
    std::string text;
};
ProgramOutput RunProgram(const std::wstring& program, const std::wstring& arguments);

// Sets the screen's dots per inch for programs started from now on.
bool SetLogPixels(DWORD dpi);

// Lets the user interface font fall back to DejaVu Sans for the characters it
// lacks (the status line's check mark), for programs started from now on.
bool LinkFallbackFont();

}  // namespace vt4::window_test
