// Processes for the crash tests: a setup run started in a process of its own
// that can die half-way, and the way it dies.
#pragma once

#include <string>
#include <vector>

namespace vt4::test {

// Runs `program` with `arguments`, its output thrown away, and waits for it.
// False when it could not be started; otherwise `exitCode` is its exit
// status (-1 when a signal ended it).
bool RunChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments, int& exitCode);

// Ends the process at once with `code`, as a kill would: no stream is
// flushed, no destructor runs, nothing waits. It notes the ending first
// (NoteEnding).
[[noreturn]] void EndProcessNow(int code);

// Tells the parent that started this process with RunChildProcess that the
// process is ending with `code`. On Windows the parent then ends it with that
// status if it has not ended a few seconds later: under Wine a process that
// ends itself while other threads of its own run can stop half way and never
// end. Nothing elsewhere.
void NoteEnding(int code);

}  // namespace vt4::test
