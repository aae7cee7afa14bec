// Creation of the menu state, the frame every screen shares (backgrounds, sounds, waits,
// fades, the stage music) and the load/save steps around each pass through the menus.
#include "menu/mod.h"

#include <cstdio>

#include "gfx/screen.h"
#include "gfx/wipes.h"
#include "menu/menu_util.h"
#include "menu/score.h"
#include "menu/slot.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "res/archive.h"
#include "res/pcx.h"
#include "xvga/inifile.h"

namespace z8 {

// Builds the state the menus work on and supplies the steps their screens have in common. The
// control tables are copied into each Menu, and the accessors check an id before handing out an
// entry. Pictures go from the archive into a page, and sounds are started with the current options
// and followed by a channel number, where -1 means none. reset_game_state loads everything at the
// start of a pass through the menus; save_game_state writes it back at the end.
MenuData MenuData::build() {
    MenuData d;
    for (int s = 0; s < kButtonSetCount; ++s) {
        auto t = button_table(static_cast<ButtonSet>(s));
        d.buttons[static_cast<size_t>(s)].assign(t.begin(), t.end());
    }
    for (int s = 0; s < kAreaButtonSetCount; ++s) {
        auto t = area_button_table(static_cast<AreaButtonSet>(s));
        d.areas[static_cast<size_t>(s)].assign(t.begin(), t.end());
    }
    for (int s = 0; s < kEditBoxSetCount; ++s) {
        auto t = edit_box_table(static_cast<EditBoxSet>(s));
        d.edit_boxes[static_cast<size_t>(s)].assign(t.begin(), t.end());
    }
    d.anims = kAnims;
    d.frame_lists = kFrameLists;
    for (int k = 0; k < kSlotCount; ++k) {
        // These are the origin and step draw_player_row uses, so both must change together: row 3
        // lies at 141 + 72 = 213.
        d.start_rows[static_cast<size_t>(k)] = {66, 141 + 24 * k};
        d.player_rows[static_cast<size_t>(k)] = {66, 141 + 24 * k};
    }
    return d;
}

namespace {
// Relies on fatal not returning, since the index is used right after the check.
template <typename Def>
Def& def_at(std::vector<Def>& set, ControlId id) {
    if (id.index < 0 || static_cast<size_t>(id.index) >= set.size())
        fatal("no such control: " + control_id_name(id));
    return set[static_cast<size_t>(id.index)];
}
}  // namespace

ButtonDef& MenuData::button(ControlId id) {
    // The kind is checked along with the set because set numbers start from 0 for each kind and
    // mean nothing without it.
    if (id.kind != ControlId::Kind::Button || id.set >= kButtonSetCount)
        fatal("not a button: " + control_id_name(id));
    return def_at(buttons[id.set], id);
}
const ButtonDef& MenuData::button(ControlId id) const {
    // The cast only shares the lookup; the mutable overload changes nothing itself.
    return const_cast<MenuData*>(this)->button(id);
}
AreaButtonDef& MenuData::area(ControlId id) {
    if (id.kind != ControlId::Kind::AreaButton || id.set >= kAreaButtonSetCount)
        fatal("not an area button: " + control_id_name(id));
    return def_at(areas[id.set], id);
}
const AreaButtonDef& MenuData::area(ControlId id) const {
    return const_cast<MenuData*>(this)->area(id);
}
const EditBoxDef& MenuData::edit_box(ControlId id) const {
    if (id.kind != ControlId::Kind::EditBox || id.set >= kEditBoxSetCount)
        fatal("not an edit box: " + control_id_name(id));
    return def_at(const_cast<MenuData*>(this)->edit_boxes[id.set], id);
}

// The new menu has default scores and no saved data yet; that is loaded by reset_game_state.
std::unique_ptr<Menu> Menu::create() {
    auto menu = std::make_unique<Menu>();
    menu->data = MenuData::build();
    menu->scores = default_score_tables();
    return menu;
}

// A missing archive, a missing entry and a failed decode all end the same way: one log line and
// kLoadFailed, with page and palette left as they were.
int load_pcx_file(Menu& menu, int page, std::string_view name, int flags) {
    std::optional<PcxImage> image;
    if (menu.archive)
        if (auto bytes = menu.archive->get(name)) image = decode_pcx(*bytes);
    if (!image) {
        log_line("load_pcx_file: cannot load " + std::string(name));
        return kLoadFailed;
    }
    // The view is built on the image's own data, so `image` has to live until show_picture is
    // done.
    PictureView view{image->pixels, static_cast<int>(image->width), static_cast<int>(image->height),
                     image->palette};
    auto s = screen().lock();
    show_picture(screen_page(*s, page), s->palette, flags, view, 0, 0);
    return kLoadOk;
}

MenuSoundOptions sound_view(const Menu& menu) {
    return {menu.no_sound_device, menu.options.sound, menu.options.music_volume,
            menu.options.effects_volume};
}

void play_click(const Menu& menu, int& channel, std::string_view name) {
    play_speech(sound_view(menu), channel, name);
}

bool poll(Menu& menu) {
    return menu_poll(menu.input);
}

void wait_sound(Menu& menu, int& channel) {
    // In sound mode 2 nothing is waited for or stopped, but the channel is still forgotten. A quit
    // request ends the wait early and cuts the sound off.
    if (channel >= 0 && menu.options.sound != 2) {
        while (is_sound_playing(channel) && !poll(menu)) wait_step();
        stop_sound(channel);
    }
    channel = -1;
}

// One step of a fade, to be called until it returns false. A volume read as 2 is set to 1 and
// gives true; one read as 1 would reach 0, so the sound is stopped and the channel reset.
bool fade_step(Menu& menu, int& channel) {
    if (menu.options.sound != 2 && channel >= 0 && is_sound_playing(channel)) {
        int32_t volume = get_sound_volume(channel) - 1;
        if (volume > 0) {
            set_sound_volume(channel, volume);
            return true;
        }
    }
    if (channel >= 0) stop_sound(channel);
    channel = -1;
    return false;
}

void wait_released(Menu& menu) {
    // A quit request also ends the wait, so a key held down cannot block leaving.
    while (!poll(menu)) {
        if (!menu.input.mouse_down && !menu_key_held(kVkEnter) && !menu_key_held(kVkSpace)) break;
        wait_step();
    }
}

void wait_frame(Menu& menu, uint32_t start_ms) {
    // Returns once more than 32 ms have passed since start_ms. Input is polled meanwhile, but a
    // quit does not shorten the wait.
    while (game_clock().now_ms() - start_ms <= 32) {
        poll(menu);
        game_clock().sleep_ms(1);
    }
}

void fade_to_black() {
    // This overwrites page 1, so a screen that draws there must fill it again after a fade.
    clear_page(screen().lock()->pages[1], 0);
    handle_wipe(1, kWipeType);
}

void show_background(Menu& menu, std::string_view name, int flags) {
    load_pcx_file(menu, 2, name, flags);
    handle_wipe(2, kWipeType);
}

std::string_view stage_music(int stage_level) {
    static constexpr std::string_view kMusic[] = {"speed.wav", "energy.wav", "jammin.wav",
                                                  "moody.wav", "disco.wav",  "speed2.wav"};
    // Levels outside 0-5 have no music; start_stage_music takes the empty name as nothing to play.
    if (stage_level < 0 || stage_level > 5) return {};
    return kMusic[stage_level];
}

void start_stage_music(Menu& menu) {
    if (menu.options.sound != 0 && menu.options.sound != 3) return;
    std::string_view name = stage_music(slot_at(menu, menu.active_slot).stage_level);
    if (!name.empty()) play_music(sound_view(menu), menu.music_channel, name);
}

void set_music_level(Menu& menu, int level) {
    if (menu.music_channel >= 0)
        apply_volume(sound_view(menu), menu.music_channel, menu_volume(level));
}

void duck_music(Menu& menu) {
    // Only the channel's volume changes, not the option, so restore_music can bring the chosen
    // level back.
    if (menu.music_channel >= 0) apply_volume(sound_view(menu), menu.music_channel, -8000);
}

void restore_music(Menu& menu) {
    set_music_level(menu, menu.options.music_volume);
}

void stop_music(Menu& menu) {
    if (menu.music_channel >= 0) stop_sound(menu.music_channel);
    menu.music_channel = -1;
}

void reset_game_state(Menu& menu, RaceInfo& info) {
    load_options(menu);
    load_controls(menu);
    load_slots(menu);
    // The score file is read only on the first pass. Later passes keep the tables in memory and
    // just clear the marks on new entries.
    if (menu.scores_loaded) {
        clear_new_flags(menu.scores);
    } else {
        load_scores(menu);
        menu.scores_loaded = 1;
    }
    load_race_info(info);
    int newest = find_active_slot(menu);
    // Has to follow the loading steps: it needs the slots, and the player's own options and
    // controls then replace the ones loaded above.
    if (holds_player(slot_at(menu, newest))) make_current(menu, newest);
    // These keys stay registered until save_game_state clears the set.
    for (int32_t key : {13, 32, 27}) menu.stop_keys.add(key);
}

bool save_race_result(Menu& menu, const RaceInfo& info) {
    // Each result is stored first, so one failed save does not keep the others from being tried,
    // as chaining the calls with && would.
    const bool slots = save_slots(menu);
    const bool scores = save_scores(menu);
    const bool race = save_race_info(info);
    menu.unsaved_result = !(slots && scores && race);
    return !menu.unsaved_result;
}

void save_game_state(Menu& menu, const RaceInfo& info) {
    save_options(menu);
    save_controls(menu);
    // Must come before save_slots, or the slot would be written without the current options.
    store_options_in_active_slot(menu);
    save_slots(menu);
    save_scores(menu);
    save_race_info(info);
    menu.stop_keys.clear();
}

}  // namespace z8
