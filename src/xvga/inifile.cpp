// INI files of integer settings; RaceInfo's keys in the order the file has them.
#include "xvga/inifile.h"

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/fatal.h"
#include "platform/log.h"
#include "xvga/fileio.h"
#include "xvga/ini_text.h"

namespace z8 {
namespace {

const std::filesystem::path& require_ini_path(const std::filesystem::path& path,
                                              const char* operation) {
    if (path.empty()) fatal(std::string(operation) + ": no INI file set");
    return path;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The file's text: empty when it does not exist, nothing when it exists but cannot be read
// (writing then would throw its contents away).
std::optional<std::string> text_for_update(const std::filesystem::path& path) {
    if (!path_exists(path)) return std::string();
    auto bytes = read_whole_file_at(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string read_text(const std::filesystem::path& path) {
    auto bytes = read_whole_file_at(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool write_text(const std::filesystem::path& path, const std::string& text) {
    return write_file_at(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void report(const char* operation, const char* what, const std::filesystem::path& path,
            SourceLocation where = SourceLocation::current()) {
    log_line(std::string(operation) + ": " + what + " " + path.string(), where);
}

// Every key of RaceInfo in the order that loading reads them: the driver keys pairwise.
template <typename R, typename F>
void visit_load_order(R& r, F&& f) {
    f("GAME", "RACE_KLAAR", r.race_done);
    f("GAME", "TIJD", r.time);
    f("GAME", "ACTIVE_SLOT", r.active_slot);
    f("GAME", "GELD", r.money);
    f("GAME", "ETAPPE", r.stage);
    f("GAME", "EINDE_DOOR", r.ended_by);
    f("GAME", "POSITIE", r.position);
    for (int n = 0; n < kRacerCount; ++n) {
        f("GAME", "RACER_" + std::to_string(n + 1), r.racer_position[n]);
        f("GAME", "TIJD_" + std::to_string(n + 1), r.racer_time[n]);
    }
    f("GAME", "FINALE", r.final);
}

// Saving writes all positions before all driver times, which fixes the order of new lines.
template <typename R, typename F>
void visit_save_order(R& r, F&& f) {
    f("GAME", "RACE_KLAAR", r.race_done);
    f("GAME", "TIJD", r.time);
    f("GAME", "ACTIVE_SLOT", r.active_slot);
    f("GAME", "GELD", r.money);
    f("GAME", "ETAPPE", r.stage);
    f("GAME", "EINDE_DOOR", r.ended_by);
    f("GAME", "POSITIE", r.position);
    for (int n = 0; n < kRacerCount; ++n)
        f("GAME", "RACER_" + std::to_string(n + 1), r.racer_position[n]);
    for (int n = 0; n < kRacerCount; ++n)
        f("GAME", "TIJD_" + std::to_string(n + 1), r.racer_time[n]);
    f("GAME", "FINALE", r.final);
}

template <typename R, typename F>
void visit_control_and_option(R& r, F&& f) {
    f("CONTROL", "BEDIENING", r.control_device);
    f("CONTROL", "KEY_LINKS", r.key_left);
    f("CONTROL", "KEY_RECHTS", r.key_right);
    f("CONTROL", "KEY_GAS", r.key_gas);
    f("CONTROL", "KEY_REM", r.key_brake);
    f("CONTROL", "KEY_ACTIE1", r.key_action1);
    f("CONTROL", "KEY_ACTIE2", r.key_action2);
    f("OPTION", "GELUID", r.sound);
    f("OPTION", "RESOLUTIE", r.resolution);
    f("OPTION", "VIEW", r.view);
    f("OPTION", "DISPLAY_MODE", r.display_mode);
    f("OPTION", "HORIZON", r.horizon);
    f("OPTION", "DASHBORD", r.dashboard);
    f("OPTION", "DETAIL", r.detail);
    f("OPTION", "CAMERA", r.camera);
    f("OPTION", "VMUZIEK", r.music_volume);
    f("OPTION", "VEFFECT", r.effects_volume);
}

}  // namespace

std::filesystem::path save_ini_path(std::string_view name) {
    if (name.size() > kMaxIniNameBytes) {
        fatal("save_ini_path: " + std::string(name) + ": file name too long");
    }
    return save_path(name);
}

int64_t read_ini_setting(const std::filesystem::path& file, std::string_view section,
                         std::string_view key) {
    const auto& path = require_ini_path(file, "read_ini_string_setting");
    return ini_read_value(read_text(path), section, key);
}

void write_ini_setting(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, int32_t value) {
    const auto& path = require_ini_path(file, "write_ini_string_setting");
    auto text = text_for_update(path);
    if (!text) {
        report("write_ini_setting", "cannot read", path);
        return;
    }
    if (!write_text(path, ini_set_value(*text, section, key, value))) {
        report("write_ini_setting", "cannot write", path);
    }
}

void load_race_info(RaceInfo& info) {
    const std::filesystem::path path = save_ini_path(kRaceInfoFile);
    if (!path_exists(path)) {
        info = race_info_defaults();
        save_race_info(info);
        return;
    }
    // One read of the file serves every key; a missing key reads as 0.
    const std::string text = read_text(path);
    auto read = [&](std::string_view section, std::string_view key, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        field = static_cast<Field>(ini_read_value(text, section, key));
    };
    visit_load_order(info, read);
    visit_control_and_option(info, read);
}

bool save_race_info(const RaceInfo& info) {
    const std::filesystem::path path = save_ini_path(kRaceInfoFile);
    auto text = text_for_update(path);
    if (!text) {
        report("save_race_info", "cannot read", path);
        return false;
    }
    // All keys are set in the text first and the file is replaced once: the same result as
    // writing them one by one, with one flush instead of thirty-odd.
    auto set = [&](std::string_view section, std::string_view key, const auto& field) {
        *text = ini_set_value(*text, section, key, static_cast<int32_t>(field));
    };
    visit_save_order(info, set);
    visit_control_and_option(info, set);
    if (write_text(path, *text)) return true;
    report("save_race_info", "cannot write", path);
    return false;
}

}  // namespace z8
