// The install run's side of the change log: each change a step reports goes
// into the run's journal on disk before it is made, and the journal's entries,
// read back from its file, are what the run undoes when a required step fails.
#pragma once

#include <string>
#include <vector>

#include "core/change_log.h"
#include "core/run_journal.h"

namespace vt4 {

class RunChanges : public ChangeLog {
public:
    // Creates the journal in the game folder; false, with the run's error
    // printed, when it cannot be created.
    bool Begin(const std::wstring& gameDir);

    bool NewFile(const std::wstring& path, const std::string& digest = std::string()) override;
    bool NewFiles(const std::vector<std::wstring>& paths) override;
    bool NewFolder(const std::wstring& path) override;
    bool Replaced(const std::wstring& path, const std::string& digest = std::string()) override;
    bool ReplacedWith(const std::wstring& path, const std::vector<unsigned char>* earlier,
                      const std::string& digest = std::string()) override;
    bool Moved(const std::wstring& from, const std::wstring& to) override;
    bool SetAside(const std::wstring& from, const std::wstring& to) override;
    bool SetAsideAll(const std::vector<std::pair<std::wstring, std::wstring>>& moves) override;
    bool EmptiedFolder(const std::wstring& path) override;
    bool RegistryEdit(const std::string& kind, const std::vector<std::string>& fields) override;
    bool KeepBytes(const std::vector<unsigned char>& earlier, std::string& copyName) override;
    bool Commit() override;

    // The changes reported so far, as the journal notes them (read back).
    std::vector<JournalEntry> Entries() { return journal_.Entries(); }

    // The run failed: prints "Rolling back...", undoes every change, prints
    // whether that was complete, and removes the journal (or, when something
    // could not be put back or the journal could not be read back, leaves it
    // for the next run). True when complete.
    bool RollBack();
    // The run succeeded: the files it set aside go, then the journal. Never
    // fails the run; a warning says what was left.
    void Finish();
    // The run failed before it changed anything but its backups, which stay.
    void Discard();

private:
    std::wstring gameDir_;
    RunJournal journal_;
};

}  // namespace vt4
