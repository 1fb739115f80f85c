// The tests' fault table: a table of platform operations (see
// platform/operations.h) that stands in front of the one in use when the
// tests start and makes chosen calls fail, so that every failure path of a
// run can be reached. It is put in use as soon as a program that links it
// starts, and does nothing but count until a test asks for a failure.
// Mutating operations, the ones it counts and can fail: WriteWholeFile,
// WriteNewFile (as creating a NewFile), CopyFileTo, MoveFileTo, RemoveFile,
// MakeDirectory, RemoveEmptyDirectory, WriteShortcut, creating a NewFile or
// an OutputFile, and creating, reopening and appending to an AppendOnlyFile.
// Besides them it can refuse thread starts, hide payloads, fail the LZMS
// decompressor, fail the flush of a new file or of a move, refuse to open a
// file for reading, and fake the free space of the volumes.
//
// A mutating operation made to fail on a whole file or a new file fails as a
// write that breaks off half way: the file is created and half of the bytes
// stay in it. An append made to fail leaves half of its bytes at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vt4::test::fault {

// Stops failing, forgets the named paths, hidden payloads and the counts.
void Reset();
// Makes the nth mutating operation from now fail (1 = the next one). The
// count runs over every thread, so it picks the same operation again only
// when one thread performs them.
void FailNth(long n);
// Makes the nth mutating operation on `path` from now fail. Each path is
// counted on its own (a copy or move counts for both its paths), so the
// choice holds whatever order several threads perform their operations in,
// as long as one thread works on any one path.
void FailNthOn(const std::wstring& path, long n);
// Makes the nth mutating operation from now throw std::bad_alloc before it
// changes anything, as an allocation failure inside it would.
void ThrowNth(long n);
// Ends the process with `exitCode` at the nth mutating operation from now,
// before it changes anything, as a kill or a power cut there would: no
// stream is flushed and no destructor runs.
void EndProcessAtNth(long n, int exitCode);
// Makes every mutating operation whose path (either path of a copy or move)
// ends with `suffix`, compared without regard to ASCII case and with '/' and
// '\' alike, fail.
void FailPath(const std::wstring& suffix);
// Mutating operations seen since the last Reset.
long Count();
// Each path that mutating operations touched since the last Reset, with how
// many touched it, in sorted order: the points a sweep with FailNthOn visits.
std::vector<std::pair<std::wstring, long>> Operations();
// Each folder flushed since the last Reset (as the caller spelled it), with
// how many times.
std::map<std::wstring, long> FlushedFolders();
// Makes the nth move from now take place and then report failure, as when
// the flush after the rename fails (1 = the next one).
void FailFlushAfterMove(long n);
// Makes the next flush of a new file (see NewFile) whose path ends with
// `suffix`, compared as FailPath compares, fail. A flush is not a mutating
// operation: the counts stay as they are.
void FailFlushOf(const std::wstring& suffix);
// Makes every opening of a file for reading in sequence (InputFile) whose
// path ends with `suffix`, compared as FailPath compares, fail until the next
// Reset. An opening is not a mutating operation: the counts stay as they are.
void FailOpenOf(const std::wstring& suffix);
// Moves that took place since the last Reset.
long Moves();
// Makes FindPayload report `id` as missing.
void HidePayload(int id);
// Makes creating an LZMS decompressor fail until the next Reset.
void FailLzmsDecompressor();
// Makes the nth thread start from now (1 = the next one) and every later one
// fail, as when the system runs out of threads; the count runs over every
// thread that starts threads.
void FailThreadStartsFrom(long n);
// Thread starts asked for since the last Reset, refused ones included.
long ThreadStarts();
// Makes every volume report `bytes` free to the user until the next Reset.
void SetFreeBytes(std::uint64_t bytes);

}  // namespace vt4::test::fault
