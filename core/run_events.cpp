/*
 * Routes a run's messages, questions and progress to the bound RunEvents, or to the standard
 * streams while none is bound. RunEventsScope swaps the shared pointer g_bound, and
 * CurrentRunEvents reads it afresh on each call. Both Ask methods print the prompt through their
 * own Line, then wait on standard input.
 */
#include "core/run_events.h"

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace vt4 {
namespace {

StreamEvents g_streams;
std::atomic<RunEvents*> g_bound{nullptr};

// Reads the answer to a question: one line of standard input, at most 31
// characters; yes when it starts with y or Y. No input is no.
bool ReadYes() {
    wchar_t answer[32] = {};
    if (!std::fgetws(answer, 32, stdin)) return false;
    return answer[0] == L'y' || answer[0] == L'Y';
}

std::wstring Prompt(const std::wstring& question) { return question + L" [y/N] "; }

}  // namespace

void RunEvents::Progress(const ProgressEvent&) {}

void StreamEvents::Line(const std::wstring& text) { platform::WriteStdout(text); }
void StreamEvents::Error(const std::wstring& text) { platform::WriteStderr(text); }
bool StreamEvents::Ask(const std::wstring& question) {
    Line(Prompt(question));
    return ReadYes();
}

void SinkEvents::Line(const std::wstring& text) {
    if (text.size() <= static_cast<std::size_t>(LogSinkMaxChars)) {
        sink_(text.c_str());
        return;
    }
    // A text of 2048 characters loses its last one; one of 2047 was already passed on above
    // without a copy.
    const std::wstring cut = text.substr(0, LogSinkMaxChars);
    sink_(cut.c_str());
}
void SinkEvents::Error(const std::wstring& text) { Line(text); }
bool SinkEvents::Ask(const std::wstring& question) {
    Line(Prompt(question));
    return ReadYes();
}

RunEvents& CurrentRunEvents() {
    RunEvents* bound = g_bound.load();
    return bound ? *bound : g_streams;
}

RunEventsScope::RunEventsScope(RunEvents* events) : previous_(g_bound.load()), bound_(events != nullptr) {
    if (bound_) g_bound.store(events);
}

RunEventsScope::~RunEventsScope() {
    // Nested scopes must end newest first, as each puts back the pointer it found; a null one
    // brings the standard streams back.
    if (bound_) g_bound.store(previous_);
}

void ReportProgress(const ProgressEvent& event) { CurrentRunEvents().Progress(event); }

}  // namespace vt4
