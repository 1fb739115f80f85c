// The run log: every run reports through these. Without a sink, normal output
// goes to standard output and error output to standard error, each flushed
// after every message; with a sink, every message goes to it whole.
#pragma once

#include <string>

namespace vt4 {

using LogSinkFn = int (*)(const wchar_t* text);

// The process-wide sink; null at start. Set once by the window's start-up.
extern LogSinkFn LogSink;

// When set, writes each message in place of the standard streams (never with
// a sink): `error` for the error output. A console front end uses it to keep
// what it draws on the terminal, such as a progress line, apart from the
// run's lines, even when the drawing comes from another thread. Returns what
// the stream write returns (0 on success). Null at start.
using LogStreamWriterFn = int (*)(bool error, const std::wstring& text);
extern LogStreamWriterFn LogStreamWriter;

// Wide printf-style formats: %ls a wide string, %hs a narrow one.
void LogPrint(const wchar_t* format, ...);
int LogError(const wchar_t* format, ...);
// Asks `question` followed by " [y/N] " and reads one line from standard input;
// true only when its first character is y or Y.
bool LogConfirm(const wchar_t* question);

// Inside a catch block: prints one error line for the exception being
// handled ("error: not enough memory\n" for an allocation failure). Never
// throws.
void LogUnexpectedFailure();

// Characters of one message that reach the sink at most.
inline constexpr int LogSinkMaxChars = 2047;

}  // namespace vt4
