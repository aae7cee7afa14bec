// The port's own settings, beside the game's save files: how the window is shown and how the
// program behaves on the desktop. One small text file of "key = value" lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys.h"

namespace z8 {


struct PortSettings {
    bool fullscreen = false;
    uint32_t scale = 1;  // window size as a multiple of 640x480
    Scaling scaling = Scaling::sharp;
    bool pause_on_focus_loss = true;
    bool rumble = true;  // a game controller rumbles at knocks in the race
    // A file of SDL game-controller mappings read besides the one in the user data folder.
    std::string gamecontrollerdb;
    // Lines of keys this version does not know, kept as they were so that a newer version's
    // settings survive a save by an older one.
    std::vector<std::string> other_lines;

    bool operator==(const PortSettings&) const = default;
};

struct ParsedSettings {
    PortSettings settings;
    // One line for each line that was ignored: "line {n}: {why}".
    std::vector<std::string> complaints;
};

// Reads the text of a settings file; defaults for whatever is missing or damaged.
ParsedSettings parse_port_settings(std::string_view text);

// The text of a settings file, every known key written out.
std::string format_port_settings(const PortSettings& settings);

// $XDG_CONFIG_HOME/z8avire/z8avire.ini, with $HOME/.config when XDG_CONFIG_HOME is unset,
// empty or relative; nothing when neither gives an absolute folder.
std::optional<std::filesystem::path> port_settings_path(const char* xdg_config_home,
                                                        const char* home);

// Reads the file; a missing file gives the defaults silently, every ignored line is reported
// on stderr as "settings: {path}: line {n}: {why}".
PortSettings load_port_settings(const std::filesystem::path& path);

// Writes the file through a temporary beside it, creating the folder; the error text on
// failure.
std::optional<std::string> save_port_settings(const std::filesystem::path& path,
                                              const PortSettings& settings);

}  // namespace z8
