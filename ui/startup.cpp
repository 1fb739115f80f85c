#include "ui/startup.h"

#include "core/install_record.h"
#include "core/record_keys.h"
#include "gamecfg/hook_config.h"
#include "ui/game_folder.h"

namespace vt4::ui {

StartupChoices ResolveStartupChoices(const CommandLineChoices& given, const TextureOffer& bundle) {
    StartupChoices choices;
    choices.folder = given.folder;
    choices.vt5Controls = given.vt5Controls;
    choices.fullCompany = given.fullCompany;
    if (choices.folder.empty()) {
        choices.folder = DiscoverGameFolder();
        if (!choices.folder.empty()) {
            choices.vt5Controls = ReadHookSetting(choices.folder, L"controls", L"vt5") == 1;
            choices.fullCompany = ReadHookSetting(choices.folder, L"campaign", L"full_company") == 1;
        }
    }
    const bool haveFolder = !choices.folder.empty();

    if (given.hdTextures != Choice::Unset) {
        choices.hdTextures = given.hdTextures == Choice::On;
    } else {
        const int recorded = haveFolder ? ReadRecordSwitch(choices.folder, record_key::HdTextures) : -1;
        choices.hdTextures = recorded == -1 ? bundle.Offered() : recorded == 1;
    }
    if (given.hdMovies != Choice::Unset) {
        choices.hdMovies = given.hdMovies == Choice::On;
    } else {
        choices.hdMovies = !haveFolder || ReadRecordSwitch(choices.folder, record_key::HdMovies) != 0;
    }
    return choices;
}

}  // namespace vt4::ui
