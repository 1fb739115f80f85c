// The start-up choices: the folder and the four optional components the
// window opens with.
#pragma once

#include <string>

#include "ui/command_line.h"
#include "ui/texture_offer.h"

namespace vt4::ui {

struct StartupChoices {
    std::wstring folder;
    bool vt5Controls = false;
    bool fullCompany = false;
    bool hdMovies = false;
    bool hdTextures = false;
};

// The command line's choices completed: a discovered folder when none was
// given (its vt4hook.ini then decides the two hook choices), and the movies
// and textures from the folder's install record or the defaults.
StartupChoices ResolveStartupChoices(const CommandLineChoices& given, const TextureOffer& bundle);

}  // namespace vt4::ui
