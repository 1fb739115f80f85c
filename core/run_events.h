// What a run tells the person who watches it: the lines it prints, its
// yes/no question, and the progress of its long steps (the movie copies, the
// digests of a status check, the texture extraction). A front end draws them
// its own way: it implements RunEvents and hands it to the run in its
// controls; the run reports through it from start to end.
#pragma once

#include <cstdint>
#include <string>

namespace vt4 {

enum class ProgressKind { Start, Advance, Finish };

// One report of a long step. A step counted in bytes alone has no files
// (fileCount 0); the texture extraction counts both.
struct ProgressEvent {
    ProgressKind kind = ProgressKind::Start;
    const wchar_t* step = L"";    // what is being done, a fixed text of the program
    std::uint32_t filesDone = 0;  // files handled so far
    std::uint32_t fileCount = 0;  // files the step handles in all; 0: counted in bytes only
    std::uint64_t done = 0;       // bytes handled so far
    std::uint64_t total = 0;      // bytes the step handles in all
};

class RunEvents {
public:
    virtual ~RunEvents() = default;
    // One message of the normal output: whole lines, each ending in "\n".
    virtual void Line(const std::wstring& text) = 0;
    // One message of the error output (lines starting "error: " or "warning: ").
    virtual void Error(const std::wstring& text) = 0;
    // The yes/no question of a run ("Apply the patch?"); true for yes.
    virtual bool Ask(const std::wstring& question) = 0;
    // A long step's progress, on the thread doing the work: Start, Advance
    // as it goes (from the texture decoders too, never two at once), Finish
    // when the step ends, also early. Lines may come between.
    virtual void Progress(const ProgressEvent& event);
};

// The standard streams: normal output to standard output, error output to
// standard error, each flushed after every message; the question is asked on
// standard output and answered by a line of standard input. No progress.
class StreamEvents : public RunEvents {
public:
    void Line(const std::wstring& text) override;
    void Error(const std::wstring& text) override;
    bool Ask(const std::wstring& question) override;
};

// Characters of one message that reach a sink at most.
inline constexpr int LogSinkMaxChars = 2047;

// A function that takes one message (NUL-terminated, valid only during the
// call), as the window's log pane does.
using LogSinkFn = int (*)(const wchar_t* text);

// Every message, cut to LogSinkMaxChars characters, goes whole in one call
// to a sink function; both outputs reach it alike. The question is printed
// through the sink and still answered on standard input (in a window there
// is none: the answer is no). No progress.
class SinkEvents : public RunEvents {
public:
    explicit SinkEvents(LogSinkFn sink) : sink_(sink) {}
    void Line(const std::wstring& text) override;
    void Error(const std::wstring& text) override;
    bool Ask(const std::wstring& question) override;

private:
    LogSinkFn sink_;
};

// The events of the run under way: the run log (core/runlog.h) and the
// progress of long steps report to them. While none is bound, the standard
// streams.
RunEvents& CurrentRunEvents();

// Binds `events` for as long as it lives, then the ones bound before again; a
// null `events` keeps the ones bound. The runs bind what their controls name;
// one run at a time in a process.
class RunEventsScope {
public:
    explicit RunEventsScope(RunEvents* events);
    ~RunEventsScope();
    RunEventsScope(const RunEventsScope&) = delete;
    RunEventsScope& operator=(const RunEventsScope&) = delete;

private:
    RunEvents* previous_;
    bool bound_;
};

// Reports one progress event to the bound events.
void ReportProgress(const ProgressEvent& event);

}  // namespace vt4
