// Helpers the tests share: temporary folders, sample game folders, folder
// snapshots and capturing the run log.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/run_events.h"
#include "core/types.h"

namespace vt4::test {

using Bytes = std::vector<unsigned char>;

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder's absolute path, no trailing separator.
    const std::wstring& path() const { return path_; }
    // `path()` joined with a relative name ('/' separators).
    std::wstring operator/(const std::string& relative) const;

private:
    std::wstring path_;
};

// No optional component but the upscaled movies, switched as `on`.
Components WithMovies(bool on);

// The controls of a run that goes ahead without asking (as with --yes), its
// texture bundles looked for in `bundleDir` (empty: the folder of the test
// program).
RunControls Unasked(const std::wstring& bundleDir = std::wstring());

// Writes a fresh sample game folder of the supported release into `folder`.
void MakeSampleGame(const std::wstring& folder);

// Reads and writes whole files, creating folders on the way (test side, not
// through the code under test).
Bytes ReadBytes(const std::wstring& path);
std::string ReadText(const std::wstring& path);
void WriteBytes(const std::wstring& path, const Bytes& bytes);
void WriteText(const std::wstring& path, const std::string& text);
bool Exists(const std::wstring& path);
// Takes the write permission off a file (on Windows: sets its read-only
// attribute), or gives it back.
void MakeReadOnly(const std::wstring& path);
void MakeWritable(const std::wstring& path);

// Every file and folder below `folder`: relative path ('/' separators) to its
// size and SHA-256; folders map to "<dir>".
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::wstring& folder);
// A readable list of the differences, empty when equal.
std::string DiffSnapshots(const Snapshot& before, const Snapshot& after);

// Collects everything the run log prints while it lives: bound as the run
// events, each message whole and cut as a sink gets it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::wstring text() const;
    // Each sink call, in order.
    std::vector<std::wstring> messages() const;
    void Clear();

private:
    SinkEvents events_;
    RunEventsScope scope_;
};

// UTF-8 of a wide string, for readable assertions.
std::string Narrow(const std::wstring& text);

}  // namespace vt4::test
