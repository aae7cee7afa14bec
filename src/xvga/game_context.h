// What menus and race share: the data folder, the two menu archives and the hand-off record.
#pragma once

#include <filesystem>
#include <memory>

#include "res/archive.h"
#include "xvga/race_info.h"

namespace z8 {

struct GameContext {
    std::filesystem::path data_dir;
    std::shared_ptr<const RcsArchive> menu_archive;      // J8MRCS
    std::shared_ptr<const SpriteArchive> menu_sprites;   // J8MRC, also the screen's sprite set
    RaceInfo race_info{};                                // INFIO.INI, all zero at start
};

}  // namespace z8
