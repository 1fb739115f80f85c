// The table of operations, and the public functions and methods that enter it.
#include "platform/operations.h"

#include <atomic>
#include <utility>

#include "platform/common/backend.h"
#include "platform/append_only_file.h"
#include "platform/directories.h"
#include "platform/held_folder.h"
#include "platform/locations.h"
#include "platform/lzms.h"
#include "platform/new_files.h"
#include "platform/payload.h"
#include "platform/shortcuts.h"
#include "platform/streams.h"
#include "platform/threads.h"
#include "platform/whole_files.h"

namespace vt4::platform {
namespace {

// Filled by position, so the order here must be that of the members of Operations. Neighbours can
// share a signature: RemoveFile, MakeDirectory, RemoveEmptyDirectory and FlushFolder each take one
// path and return bool, so two of them swapped would still compile and run the wrong operation.
constexpr Operations kReal = {
    &Backend::WriteWholeFile,
    &Backend::CopyFileTo,
    &Backend::MoveFileTo,
    &Backend::RemoveFile,
    &Backend::MakeDirectory,
    &Backend::RemoveEmptyDirectory,
    &Backend::FlushFolder,
    &Backend::CreateNewFile,
    &Backend::WriteNewFile,
    &Backend::FlushNewFile,
    &Backend::CloseNewFile,
    &Backend::OpenInputFile,
    &Backend::CreateOutputFile,
    &Backend::WriteOutputFile,
    &Backend::FlushOutputFile,
    &Backend::CloseOutputFile,
    &Backend::CreateAppendOnlyFile,
    &Backend::ReopenAppendOnlyFile,
    &Backend::AppendToFile,
    &Backend::CloseAppendOnlyFile,
    &Backend::WriteShortcut,
    &Backend::FindPayload,
    &Backend::FreeBytesForUser,
    &Backend::StartThread,
    &Backend::CreateLzmsDecompressor,
    &Backend::CreateFileIn,
    &Backend::MakeDirectoryIn,
    &Backend::MoveIn,
    &Backend::RemoveFileIn,
    &Backend::RemoveEmptyDirectoryIn,
    &Backend::FlushHeldFolder,
    &Backend::RenameIn,
};

// Constant-initialised, so that it holds the real table before any code runs.
constinit std::atomic<const Operations*> gCurrent{&kReal};

// Each call loads the pointer anew, so a table installed between two calls on the same file serves
// the second. The acquire pairs with the exchange in InstallOperations: whoever sees the new
// pointer also sees the table's contents.
const Operations& Ops() { return *gCurrent.load(std::memory_order_acquire); }

}  // namespace

// The real table whichever one is installed, so a replacement can pass calls on to it.
const Operations& RealOperations() { return kReal; }

const Operations& CurrentOperations() { return Ops(); }

// Returns the table that was installed before, which the caller can install again to undo the
// change. Only the address is kept, so `table` must outlive its time as the current one, including
// calls already running through it.
const Operations& InstallOperations(const Operations& table) {
    return *gCurrent.exchange(&table, std::memory_order_acq_rel);
}

// ---- Whole files and paths ---------------------------------------------------------

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    return Ops().writeWholeFile(path, data, size);
}

bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    return Ops().copyFileTo(from, to, overwrite);
}

bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    return Ops().moveFileTo(from, to, replace);
}

bool RemoveFile(const std::wstring& path) { return Ops().removeFile(path); }

// ---- Folders -----------------------------------------------------------------------

bool MakeDirectory(const std::wstring& path) { return Ops().makeDirectory(path); }

bool RemoveEmptyDirectory(const std::wstring& path) { return Ops().removeEmptyDirectory(path); }

bool FlushFolder(const std::wstring& path) { return Ops().flushFolder(path); }

// ---- NewFile -----------------------------------------------------------------------

NewFile::~NewFile() { Close(); }

// Closes first, so one object can serve for several files in turn. The close entry is therefore
// also entered for a file that was never opened and has to accept that, as it must from the
// destructor after an explicit Close. The path is recorded before the attempt and stays set when
// creation fails.
bool NewFile::Create(const std::wstring& path) {
    Close();
    path_ = path;
    return Ops().createNewFile(*this, path);
}

bool NewFile::Write(const void* data, std::size_t size) { return Ops().writeNewFile(*this, data, size); }

bool NewFile::Flush() { return Ops().flushNewFile(*this); }

bool NewFile::Close() { return Ops().closeNewFile(*this); }

// ---- InputFile ---------------------------------------------------------------------

bool InputFile::Open(const std::wstring& path) {
    Close();
    return Ops().openInputFile(*this, path, false);
}

// Differs from Open only in the last argument, which lets others have the file open for writing.
bool InputFile::OpenWhileWritten(const std::wstring& path) {
    Close();
    return Ops().openInputFile(*this, path, true);
}

// ---- OutputFile --------------------------------------------------------------------

OutputFile::~OutputFile() { Close(); }

// Whatever was open is closed without a flush, and the close reports nothing; call Flush first
// where the data must be known to be on the disk.
bool OutputFile::Create(const std::wstring& path) {
    Close();
    return Ops().createOutputFile(*this, path);
}

bool OutputFile::Write(const void* data, std::size_t size) { return Ops().writeOutputFile(*this, data, size); }

bool OutputFile::Flush() { return Ops().flushOutputFile(*this); }

void OutputFile::Close() { Ops().closeOutputFile(*this); }

// ---- AppendOnlyFile ----------------------------------------------------------------

AppendOnlyFile::~AppendOnlyFile() { Close(); }

bool AppendOnlyFile::Create(const std::wstring& path) {
    Close();
    return Ops().createAppendOnlyFile(*this, path);
}

// The entry gets a closed object, as in Create, so a failed reopen does not leave the earlier file
// open for appending.
bool AppendOnlyFile::Reopen(const std::wstring& path, std::uint64_t keepBytes) {
    Close();
    return Ops().reopenAppendOnlyFile(*this, path, keepBytes);
}

bool AppendOnlyFile::Append(const void* data, std::size_t size) { return Ops().appendToFile(*this, data, size); }

void AppendOnlyFile::Close() { Ops().closeAppendOnlyFile(*this); }

// ---- Shortcuts, payload, free space, threads, LZMS ---------------------------------

ShortcutError WriteShortcut(const std::wstring& path, const ShortcutFields& fields) {
    return Ops().writeShortcut(path, fields);
}

bool FindPayload(int id, const unsigned char*& data, std::size_t& size) { return Ops().findPayload(id, data, size); }

bool FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes) { return Ops().freeBytesForUser(path, bytes); }

// As this is noexcept, an exception leaving the entry would end the program; failure has to come
// back as false. The body is moved on, so it is gone from here even when no thread starts.
bool StartThread(std::thread& thread, std::function<void()> body) noexcept {
    return Ops().startThread(thread, std::move(body));
}

LzmsDecompressor* CreateLzmsDecompressor() { return Ops().createLzmsDecompressor(); }

// ---- Held folders ------------------------------------------------------------------

HeldFolder::~HeldFolder() { Close(); }

// The source is left with kInvalid, so its destructor does not close the handle that now belongs
// here.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, kInvalid)), path_(std::move(other.path_)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    // Without this test a self-assignment would close the handle and then keep the closed one.
    if (this != &other) {
        // The folder held so far is released before its handle is overwritten, or that handle
        // would leak.
        Close();
        handle_ = std::exchange(other.handle_, kInvalid);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool CreateFileIn(NewFile& file, const HeldFolder& folder, const std::wstring& name) {
    file.Close();
    // Put together only as the file's record of its path; the entry works from the held folder and
    // the name. It is set even when the folder is closed and the call returns false.
    file.path_ = folder.Path() + L'\\' + name;
    return folder.IsOpen() && Ops().createFileIn(file, folder, name);
}

bool MakeDirectoryIn(const HeldFolder& folder, const std::wstring& name) {
    return folder.IsOpen() && Ops().makeDirectoryIn(folder, name);
}

// Both folders must be open. The tests come before the call, so a closed one gives false without
// entering the table; the other operations on held folders do the same.
bool MoveIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to, const std::wstring& toName,
            bool replace) {
    return from.IsOpen() && to.IsOpen() && Ops().moveIn(from, fromName, to, toName, replace);
}

bool RenameIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to, const std::wstring& toName) {
    return from.IsOpen() && to.IsOpen() && Ops().renameIn(from, fromName, to, toName);
}

bool RemoveFileIn(const HeldFolder& folder, const std::wstring& name) {
    return folder.IsOpen() && Ops().removeFileIn(folder, name);
}

bool RemoveEmptyDirectoryIn(const HeldFolder& folder, const std::wstring& name) {
    return folder.IsOpen() && Ops().removeEmptyDirectoryIn(folder, name);
}

// A closed folder counts as a failed flush, not as nothing to do, so a caller cannot take its
// names for durable.
bool FlushHeldFolder(const HeldFolder& folder) { return folder.IsOpen() && Ops().flushHeldFolder(folder); }

}  // namespace vt4::platform
