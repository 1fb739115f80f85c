// The texture step of an install run: the decision while planning, its status
// and plan lines, and the apply part.
#pragma once

#include <string>

#include "core/change_log.h"
#include "core/game_folder.h"
#include "media/texture_bundle.h"

namespace vt4 {

enum class TextureAction { None, AlreadyInstalled, InstallFromBundle, Remove };

struct TexturePlan {
    bool switchOn = false;
    TextureAction action = TextureAction::None;
    TextureBundle bundle;         // found next to the setup program when the run planned
    std::string installedId;      // of the textures an earlier run installed, or empty
    std::wstring searched;        // the folders searched, when the front end names them
    bool noDecompressor = false;  // a bundle to install, but the system cannot decode it

    // The textures count as on for the hook configuration and the record.
    bool On() const { return action == TextureAction::AlreadyInstalled || action == TextureAction::InstallFromBundle; }
    // The bundle id the record names while the textures are on.
    std::string RecordedId() const {
        return action == TextureAction::InstallFromBundle ? bundle.bundleId : installedId;
    }
};

// Searches `bundleDir` for a bundle and reads the installed bundle's id; an
// incomplete bundle never disturbs installed textures. A bundle that the
// system has no decompressor for is decided against here, before the run
// changes anything: nothing is installed, installed textures stay.
// `searched`, when not empty, names the folders searched in the status line
// that says no part file was found.
TexturePlan DecideTextures(bool switchOn, const std::wstring& bundleDir, const std::wstring& gameDir,
                           const std::wstring& searched = std::wstring());

void PrintTextureStatus(const TexturePlan& plan);
void PrintTexturePlan(const TexturePlan& plan);

// Installs, replaces or removes the textures in the run's game folder, each
// change noted in `changes` (the folder's change log) first: the files
// written, the folders made, the older bundle's files set aside and the list
// it replaced. On failure it has printed its error; the run rolls back what
// was reported.
bool ApplyTextures(const GameFolder& folder, const TexturePlan& plan, ChangeLog& changes);

}  // namespace vt4
