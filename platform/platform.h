// The operating-system layer. Everything the engine needs from the system goes
// through these functions; two backends implement them: posix/ (Linux, for game
// folders inside Wine and Proton prefixes) and win32/ (the Windows product).
//
// Paths are std::wstring. On POSIX both '\' and '/' separate folders, and a path
// that does not exist as spelled is resolved component by component without
// regard to ASCII letter case, as Windows and Wine do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt4::platform {

using Bytes = std::vector<unsigned char>;

// ---- Attributes -------------------------------------------------------------

enum class PathKind { Missing, File, Directory };

// What the path's attributes say; Missing when they cannot be read.
PathKind GetPathKind(const std::wstring& path);

// ---- Whole-file I/O -----------------------------------------------------------

// Largest file the whole-file reader accepts.
inline constexpr std::uint64_t kMaxWholeFileBytes = 2147483647;

// Opens an existing file with read and write sharing and reads it whole in
// chunks of at most 1 MiB. Fails for files above kMaxWholeFileBytes, on a failed
// read and on a read of 0 bytes before the end. An empty file is an empty buffer.
// `out` is only replaced on success.
bool ReadWholeFile(const std::wstring& path, Bytes& out);

// Creates or truncates the file, writes it in chunks of at most 1 MiB and flushes
// it before closing. Fails when a write fails or writes 0 bytes; what was written
// up to then stays. A mutating operation.
bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size);

// A file opened for sequential reading with read sharing only (texture bundles).
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::wstring& path);
    // Reads exactly `size` bytes in chunks of at most 16 MiB. False on a failed
    // read or when the file ends first.
    bool ReadExact(void* data, std::size_t size);
    bool Size(std::uint64_t& size);
    void Close();
    bool IsOpen() const { return handle_ != kInvalid; }

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
};

// A file created for writing, no sharing, replacing an existing file
// (texture files). Opening it is a mutating operation.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Create(const std::wstring& path);
    // Writes everything in pieces of at most 16 MiB; false when a write fails
    // or writes 0 bytes.
    bool Write(const void* data, std::size_t size);
    bool Flush();
    void Close();

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
};

// ---- File-system changes (each a mutating operation) -------------------------

// CopyFileW: copies `from` onto `to`. With `overwrite` an existing target is
// replaced (POSIX: through a temporary name and a rename, never half-written).
bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite);

// MoveFileExW with MOVEFILE_WRITE_THROUGH, and MOVEFILE_REPLACE_EXISTING when
// `replace` is set. Without `replace` an existing target makes it fail.
bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace);

bool RemoveFile(const std::wstring& path);
bool MakeDirectory(const std::wstring& path);
// Removes an empty directory only.
bool RemoveEmptyDirectory(const std::wstring& path);

// ---- Listing and locations ------------------------------------------------------

struct DirEntry {
    std::wstring name;
    bool isDirectory = false;
};

// FindFirstFileW/FindNextFileW on `pattern` (a folder joined with a name pattern
// holding '*' and '?'). Matching ignores ASCII letter case. "." and ".." are
// never listed. False when the listing cannot start (no folder, no match).
bool ListDirectory(const std::wstring& pattern, std::vector<DirEntry>& entries);

// Bytes available to the calling user on the volume that holds `path`.
bool FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes);

// GetFullPathNameW: an absolute, normalised form of `path`.
bool FullPath(const std::wstring& path, std::wstring& full);

// The folder that holds the running program, without a trailing separator.
std::wstring ModuleDirectory();
std::wstring CurrentDirectory();
// False when the variable is not set.
bool GetEnvVar(const std::wstring& name, std::wstring& value);

// ---- Text --------------------------------------------------------------------------

// UTF-8 <-> wide with the system's conversion (code page UTF-8, no flags).
// An empty input gives an empty output; invalid input is converted as the
// system does (replacement characters).
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// Wide text to the system's ANSI code page (UTF-8 on POSIX), at most `maxBytes`.
std::string WideToAnsi(const std::wstring& text, std::size_t maxBytes);

// ---- Digests -------------------------------------------------------------------------

// SHA-256 of a file, streamed in 1 MiB reads; the file is opened with read and
// write sharing. False when the file cannot be opened or read.
bool Sha256FileRaw(const std::wstring& path, unsigned char out[32]);
// SHA-256 of a memory buffer in one call.
bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]);

// ---- Processes ---------------------------------------------------------------------

// True when a running process has the executable name `exeName` (ASCII letter
// case ignored), wherever its file lies.
bool IsProcessRunning(const std::wstring& exeName);

// ---- Embedded payload -------------------------------------------------------------

// The resource `id` of the program's own image: a read-only view that stays
// valid for the life of the process. False when it is missing; `size` may be 0.
bool FindPayload(int id, const unsigned char*& data, std::size_t& size);

// ---- Private-profile reads ----------------------------------------------------------

// GetPrivateProfileIntW.
int ReadProfileInt(const std::wstring& section, const std::wstring& key, int defaultValue,
                   const std::wstring& path);
// GetPrivateProfileStringW with a buffer of `bufferChars` wide characters.
std::wstring ReadProfileString(const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue, std::size_t bufferChars,
                                const std::wstring& path);

// ---- Shortcuts ---------------------------------------------------------------------------

struct ShortcutFields {
    std::wstring target;
    std::wstring arguments;
    std::wstring workingDirectory;
    std::wstring iconPath;
    int iconIndex = 0;
    std::wstring description;
};

enum class ShortcutError { None, CreateObject, Save };

// Writes a shell shortcut file (IShellLinkW + IPersistFile on Windows, the Shell
// Link binary format on POSIX). A mutating operation.
ShortcutError WriteShortcut(const std::wstring& path, const ShortcutFields& fields);

// ---- Time and threads ----------------------------------------------------------------

struct UtcTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
UtcTime UtcNow();
unsigned HardwareThreads();

// ---- Console -----------------------------------------------------------------------------

// Writes text to standard output or standard error and flushes it.
// Returns the flush's result (0 on success).
int WriteStdout(const std::wstring& text);
int WriteStderr(const std::wstring& text);
// Prepares the console for the text the program writes (no-op on POSIX).
void InitConsole();

// ---- COM ---------------------------------------------------------------------------------

// Initialises COM on the calling thread as a single-threaded apartment (no-op on
// POSIX). Balanced by ComUninitialize when it returned true.
bool ComInitialize();
void ComUninitialize();

}  // namespace vt4::platform
