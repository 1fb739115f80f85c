// How an install run undoes what its journal records. The run alone rolls
// back: its steps only report that they failed.
#pragma once

#include <string>

#include "core/journal.h"

namespace vt4 {

// Undoes what the journal records, printing its two lines. True when every
// file is back as the run found it.
bool RollBack(const std::wstring& gameDir, const ApplyJournal& journal);

}  // namespace vt4
