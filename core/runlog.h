// The run log: every run reports through these. Each message goes whole to
// the events of the run under way (core/run_events.h): by default normal
// output to standard output and error output to standard error, each flushed
// after every message.
#pragma once

#include "core/run_events.h"

namespace vt4 {

// Wide printf-style formats: %ls a wide string, %hs a narrow one.
void LogPrint(const wchar_t* format, ...);
// Returns 0; no caller uses it.
int LogError(const wchar_t* format, ...);
// Asks `question`; true only for yes. On the standard streams: the question
// followed by " [y/N] ", answered by a line of standard input whose first
// character is y or Y.
bool LogConfirm(const wchar_t* question);

// Inside a catch block: prints one error line for the exception being
// handled ("error: not enough memory\n" for an allocation failure). Never
// throws.
void LogUnexpectedFailure();

}  // namespace vt4
