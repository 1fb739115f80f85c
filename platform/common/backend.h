// The real backend's entries of the operations table (platform/operations.h):
// each backend defines them beside the rest of the concept they belong to, and
// operations.cpp puts them into the default table. The file classes name this
// struct a friend, so that its entries reach their handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/operations.h"

namespace vt4::platform {

// Holds no state: the entries are static, so their addresses fit the table as plain function
// pointers. The public functions in operations.cpp reach them through whichever table is
// installed, so a change of signature here has to be matched in the table and in the wrapper.
struct Backend {
    static bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size);
    static bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite);
    static bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace);
    static bool RemoveFile(const std::wstring& path);

    static bool MakeDirectory(const std::wstring& path);
    static bool RemoveEmptyDirectory(const std::wstring& path);
    static bool FlushFolder(const std::wstring& path);

    // Takes the file object, not a handle, so that the entry can store the handle it opens in it.
    static bool CreateNewFile(NewFile& file, const std::wstring& path);
    static bool WriteNewFile(NewFile& file, const void* data, std::size_t size);
    static bool FlushNewFile(NewFile& file);
    // Reports failure, unlike the other two closes: FlushAndClose succeeds only if the close does
    // too.
    static bool CloseNewFile(NewFile& file);

    // `othersWrite` is false from InputFile::Open and true from OpenWhileWritten.
    static bool OpenInputFile(InputFile& file, const std::wstring& path, bool othersWrite);

    static bool CreateOutputFile(OutputFile& file, const std::wstring& path);
    static bool WriteOutputFile(OutputFile& file, const void* data, std::size_t size);
    static bool FlushOutputFile(OutputFile& file);
    // Returns nothing, so a caller learns of a failed write from Write or Flush, before closing.
    static void CloseOutputFile(OutputFile& file);

    static bool CreateAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path);
    static bool ReopenAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path, std::uint64_t keepBytes);
    static bool AppendToFile(AppendOnlyFile& file, const void* data, std::size_t size);
    static void CloseAppendOnlyFile(AppendOnlyFile& file);

    static ShortcutError WriteShortcut(const std::wstring& path, const ShortcutFields& fields);
    static bool FindPayload(int id, const unsigned char*& data, std::size_t& size);
    static bool FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes);
    // Must not throw: a thread that cannot be had is reported as false, and FlushQueue then
    // flushes inline.
    static bool StartThread(std::thread& thread, std::function<void()> body) noexcept;
    static LzmsDecompressor* CreateLzmsDecompressor();

    // From here on a file or folder is named by a held folder and a name in it. The public
    // wrappers test that the folder is open before they enter these.
    static bool CreateFileIn(NewFile& file, const HeldFolder& folder, const std::wstring& name);
    static bool MakeDirectoryIn(const HeldFolder& folder, const std::wstring& name);
    static bool MoveIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                       const std::wstring& toName, bool replace);
    static bool RemoveFileIn(const HeldFolder& folder, const std::wstring& name);
    static bool RemoveEmptyDirectoryIn(const HeldFolder& folder, const std::wstring& name);
    static bool FlushHeldFolder(const HeldFolder& folder);
    // Has no `replace` choice, unlike MoveIn.
    static bool RenameIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                         const std::wstring& toName);
};

}  // namespace vt4::platform
