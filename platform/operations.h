// The table of the platform operations that change the disk, and of the few
// others whose refusal a run must survive. Every public function and method
// below reaches its backend only through the table in use, which is the real
// backend's unless a test put a table of its own in front of it (one that
// fails a chosen call, counts the calls or records what was flushed). The
// program itself never installs one.
//
// Through the table go:
// - whole files and paths (whole_files.h): WriteWholeFile, CopyFileTo,
//   MoveFileTo, RemoveFile;
// - folders (directories.h): MakeDirectory, RemoveEmptyDirectory, FlushFolder;
// - new files (new_files.h): NewFile's Create, Write, Flush and Close, on
//   whatever thread calls them (the FlushQueue's too), and through NewFile
//   WriteNewFile;
// - read streams (streams.h): InputFile's Open and OpenWhileWritten;
// - written streams (streams.h): OutputFile's Create, Write, Flush and Close;
// - append-only files (append_only_file.h): AppendOnlyFile's Create, Reopen,
//   Append and Close;
// - shortcuts (shortcuts.h): WriteShortcut;
// - the embedded payload (payload.h): FindPayload;
// - free space (locations.h): FreeBytesForUser;
// - threads (threads.h): StartThread;
// - LZMS (lzms.h): CreateLzmsDecompressor;
// - changes relative to a held folder (held_folder.h): CreateFileIn,
//   MakeDirectoryIn, MoveIn, RenameIn, RemoveFileIn, RemoveEmptyDirectoryIn
//   and FlushHeldFolder.
// Reads, listings and the rest call their backend directly.
//
// The mutating operations among them are the steps that each change one name
// or one file as a whole: WriteWholeFile, WriteNewFile (as NewFile's Create),
// CopyFileTo, MoveFileTo, RemoveFile, MakeDirectory, RemoveEmptyDirectory,
// WriteShortcut, OutputFile's Create, AppendOnlyFile's Create, Reopen and
// Append, and the changes relative to a held folder (all but its flush). A run is a sequence of them; the writes,
// flushes and closes of an open file belong to the step that created it.
//
// Each entry takes the arguments of the public function it serves; a class's
// entries take the object first. An entry may be called on any thread, at the
// same time as others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace vt4::platform {

class NewFile;
class HeldFolder;
class InputFile;
class OutputFile;
class AppendOnlyFile;
struct ShortcutFields;
enum class ShortcutError;
struct LzmsDecompressor;

struct Operations {
    // Whole files and paths.
    bool (*writeWholeFile)(const std::wstring& path, const void* data, std::size_t size);
    bool (*copyFileTo)(const std::wstring& from, const std::wstring& to, bool overwrite);
    bool (*moveFileTo)(const std::wstring& from, const std::wstring& to, bool replace);
    bool (*removeFile)(const std::wstring& path);

    // Folders.
    bool (*makeDirectory)(const std::wstring& path);
    bool (*removeEmptyDirectory)(const std::wstring& path);
    bool (*flushFolder)(const std::wstring& path);

    // New files. The public Create has closed the file and set its path
    // before the entry is called.
    bool (*createNewFile)(NewFile& file, const std::wstring& path);
    bool (*writeNewFile)(NewFile& file, const void* data, std::size_t size);
    bool (*flushNewFile)(NewFile& file);
    bool (*closeNewFile)(NewFile& file);

    // Read streams. The public Open has closed the file first; `othersWrite`
    // for OpenWhileWritten.
    bool (*openInputFile)(InputFile& file, const std::wstring& path, bool othersWrite);

    // Written streams. The public Create has closed the file first.
    bool (*createOutputFile)(OutputFile& file, const std::wstring& path);
    bool (*writeOutputFile)(OutputFile& file, const void* data, std::size_t size);
    bool (*flushOutputFile)(OutputFile& file);
    void (*closeOutputFile)(OutputFile& file);

    // Append-only files. The public Create and Reopen have closed the file
    // first.
    bool (*createAppendOnlyFile)(AppendOnlyFile& file, const std::wstring& path);
    bool (*reopenAppendOnlyFile)(AppendOnlyFile& file, const std::wstring& path, std::uint64_t keepBytes);
    bool (*appendToFile)(AppendOnlyFile& file, const void* data, std::size_t size);
    void (*closeAppendOnlyFile)(AppendOnlyFile& file);

    // Shortcuts, the payload, free space, threads and LZMS.
    ShortcutError (*writeShortcut)(const std::wstring& path, const ShortcutFields& fields);
    bool (*findPayload)(int id, const unsigned char*& data, std::size_t& size);
    bool (*freeBytesForUser)(const std::wstring& path, std::uint64_t& bytes);
    bool (*startThread)(std::thread& thread, std::function<void()> body) noexcept;
    LzmsDecompressor* (*createLzmsDecompressor)();

    // Changes relative to a held folder; a table that needs the path of the
    // name joins the folder's Path() with it.
    bool (*createFileIn)(NewFile& file, const HeldFolder& folder, const std::wstring& name);
    bool (*makeDirectoryIn)(const HeldFolder& folder, const std::wstring& name);
    bool (*moveIn)(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                   const std::wstring& toName, bool replace);
    bool (*removeFileIn)(const HeldFolder& folder, const std::wstring& name);
    bool (*removeEmptyDirectoryIn)(const HeldFolder& folder, const std::wstring& name);
    bool (*flushHeldFolder)(const HeldFolder& folder);
    bool (*renameIn)(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                     const std::wstring& toName);
};

// The real backend's table.
const Operations& RealOperations();

// The table in use.
const Operations& CurrentOperations();

// Puts `table` in use and returns the table it replaces, which a wrapping
// table calls through to. `table` must stay valid while it is in use; it is
// put in use at once for every thread, so install it before the operations
// it is to see start.
const Operations& InstallOperations(const Operations& table);

}  // namespace vt4::platform
