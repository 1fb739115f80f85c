// Files another program holds for a moment: an antivirus scanner, a search
// indexer or a game launcher opens a file, and for that moment the system
// refuses to open, replace or delete it. The backend's operations retry such
// a refusal for about two seconds, then give up with a note that names the
// file and, where the Restart Manager can tell, the program holding it.
#pragma once

#include <windows.h>

#include <string>

namespace vt4::platform::win32 {

// Clears the calling thread's note: an operation that may leave one starts.
void ClearFailureNote();

// Leaves the thread's note for a failure with `error` on `path`: the program
// that holds the file when `held`, or that the path is too long when the
// system said so; nothing for any other failure.
void NoteFailure(const std::wstring& path, DWORD error, bool held);

// Whether `error` on `path` passes by itself: another program has the file
// open without sharing (ERROR_SHARING_VIOLATION), holds a range of it locked
// (ERROR_LOCK_VIOLATION), or deleted it and has not closed it yet (access
// denied, and the file refuses even to show its attributes).
bool IsMomentaryRefusal(const std::wstring& path, DWORD error);

// The pause in milliseconds before retry `n` (0 for the first); 0 once the
// retries are over. The pauses double from 25 ms and add up to about two
// seconds for one file.
DWORD RetryPause(int n);

// Runs `attempt`, a bool() that leaves its failure in GetLastError, until it
// succeeds, fails for a reason that does not pass by itself, or the retries
// are over. `held` is the file whose holder a note would name. The last
// error is the attempt's when it returns false.
template <typename Attempt>
bool RetryWhileHeld(const std::wstring& held, Attempt&& attempt) {
    ClearFailureNote();
    for (int n = 0;; ++n) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        const bool momentary = IsMomentaryRefusal(held, error);
        const DWORD pause = momentary ? RetryPause(n) : 0;
        if (pause == 0) {
            NoteFailure(held, error, momentary);
            SetLastError(error);
            return false;
        }
        Sleep(pause);
    }
}

// Which of the two files of a copy or a move another program holds, for the
// note when the retries are over: the source when it cannot be opened beside
// the holder, else the target.
const std::wstring& HeldOne(const std::wstring& from, const std::wstring& to);

// RetryWhileHeld for a copy or a move: retried while either file is held.
template <typename Attempt>
bool RetryEitherWhileHeld(const std::wstring& from, const std::wstring& to, Attempt&& attempt) {
    ClearFailureNote();
    for (int n = 0;; ++n) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        const bool momentary = IsMomentaryRefusal(to, error) || IsMomentaryRefusal(from, error);
        const DWORD pause = momentary ? RetryPause(n) : 0;
        if (pause == 0) {
            NoteFailure(momentary ? HeldOne(from, to) : to, error, momentary);
            SetLastError(error);
            return false;
        }
        Sleep(pause);
    }
}

}  // namespace vt4::platform::win32
