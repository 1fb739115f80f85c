// The texture step of an install run: the decision while planning, its status
// and plan lines, and the apply part.
#pragma once

#include <string>

#include "core/journal.h"
#include "media/texture_bundle.h"

namespace vt4 {

enum class TextureAction { None, AlreadyInstalled, InstallFromBundle, Remove };

struct TexturePlan {
    bool switchOn = false;
    TextureAction action = TextureAction::None;
    TextureBundle bundle;     // found next to the setup program when the run planned
    std::string installedId;  // of the textures an earlier run installed, or empty
    std::wstring searched;    // the folders searched, when the front end names them

    // The textures count as on for the hook configuration and the record.
    bool On() const { return action == TextureAction::AlreadyInstalled || action == TextureAction::InstallFromBundle; }
    // The bundle id the record names while the textures are on.
    std::string RecordedId() const {
        return action == TextureAction::InstallFromBundle ? bundle.bundleId : installedId;
    }
};

// Searches `bundleDir` for a bundle and reads the installed bundle's id; an
// incomplete bundle never disturbs installed textures.
// `searched`, when not empty, names the folders searched in the status line
// that says no part file was found.
TexturePlan DecideTextures(bool switchOn, const std::wstring& bundleDir, const std::wstring& gameDir,
                           const std::wstring& searched = std::wstring());

void PrintTextureStatus(const TexturePlan& plan);
void PrintTexturePlan(const TexturePlan& plan);

// Installs, replaces or removes the textures. On failure it has printed its
// error; what it changed is in the journal, for the run to roll back: the
// files written, the folders made, the older bundle's files set aside and
// the list it replaced. Once the run has succeeded, FinishTextures drops what
// was set aside.
bool ApplyTextures(const std::wstring& gameDir, const TexturePlan& plan, ApplyJournal& journal);
void FinishTextures(const std::wstring& gameDir, const ApplyJournal& journal);
// The rollback's part: after the files the run wrote are deleted, puts back
// what was set aside and the list as it was, and removes the folders made.
void UndoTextures(const std::wstring& gameDir, const ApplyJournal& journal);

}  // namespace vt4
