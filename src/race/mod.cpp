// A race: set-up in the game's order, the loop of 33 ms ticks, and the result write-back.
#include "race/mod.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/sys.h"
#include "race/bonus.h"
#include "race/camera.h"
#include "race/driver.h"
#include "race/hud.h"
#include "race/object3d.h"
#include "race/opponent.h"
#include "race/pion.h"
#include "race/player.h"
#include "race/race.h"
#include "race/race_state.h"
#include "race/replay.h"
#include "race/saturate.h"
#include "race/settings.h"
#include "race/sndfx.h"
#include "race/statobj.h"
#include "race/weg.h"
#include "race/world.h"
#include "res/archive.h"
#include "res/pcx.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

constexpr int kRaceVoices = 60;
constexpr int kMenuVoices = 40;
// The race's music, engines, sirens and knocks together came out some 10 dB above the menus and
// hit full scale at every crash: the race mix is turned down to the menus' loudness (the
// limiter catches what is left).
constexpr int32_t kRaceMasterVolume = -900;
constexpr uint32_t kTickMs = 33;
constexpr uint32_t kMaxBehindMs = 200;
constexpr int32_t kStartLine = 15;

int32_t start_chunk(const RaceContext& ctx) {
    return ctx.settings.forward ? kStartLine : ctx.road.chunk_count - kStartLine;
}

int32_t finish_chunk(const RaceContext& ctx) {
    return ctx.settings.forward ? ctx.road.chunk_count - kStartLine : kStartLine;
}

void load_overlay(RaceContext& ctx) {
    std::optional<Bytes> file = ctx.archive->get("surscrn.pcx");
    std::optional<PcxImage> pcx = file ? decode_pcx(*file) : std::nullopt;
    if (!pcx) {
        log_line("load_pcx_file: surscrn.pcx not found");
        return;
    }
    const int rows = std::min<int>(pcx->height, kScreenH);
    const int cols = std::min<int>(pcx->width, kScreenW);
    for (int r = 0; r < rows; ++r) {
        std::copy_n(pcx->pixels.begin() + static_cast<ptrdiff_t>(r) * pcx->width, cols,
                    ctx.hud.overlay.begin() + static_cast<ptrdiff_t>(r) * kScreenW);
    }
    std::copy_n(pcx->palette.begin(), 768, ctx.hud.overlay_palette.rgb.begin());
}

void check_finish_line(RaceContext& ctx) {
    RaceStatus& s = ctx.status;
    if (ctx.player.chunk != finish_chunk(ctx) || s.state == RaceState::Finished ||
        s.state == RaceState::Ended) {
        return;
    }
    FinishRecord& f = ctx.finish[0];
    if (f.finish_seconds == 0) {
        f.finish_position = next_finish_place(ctx);
        f.finish_seconds = std::max(static_cast<int32_t>(ctx.now - f.start_stamp), 1);
    }
    ctx.events.push_back({.name = "finish.wav"});
    cross_finish(s);
}

// `p_pressed`: P went down this tick, and did not just end a pause.
void run_keys(RaceContext& ctx, const RaceKeys& keys, bool p_pressed) {
    RaceStatus& s = ctx.status;
    if ((p_pressed || keys.away) && s.state == RaceState::Racing)
        apply_state_effects(ctx, set_race_state(s, RaceState::Paused, ctx.now));
    check_finish_line(ctx);
    if (keys.f1) set_camera(ctx, kCameraInCar);
    if (keys.f2) set_camera(ctx, kCameraBehind);
    if (keys.f5 && !ctx.hud_f5_held) ctx.hud.radar_on = !ctx.hud.radar_on;
    ctx.hud_f5_held = keys.f5;
    if (keys.escape && s.state == RaceState::Racing) abort_race(s);
    if (keys.high_view) set_camera(ctx, kCameraHigh);
}

}  // namespace

RaceKeys read_race_keys(const InputSnapshot& in) {
    RaceKeys k;
    // A pad's Start is P, Back F1, the right shoulder F5, and a press of A Enter; its B brakes
    // and so is never Escape here.
    const PadReading pad = read_pad();
    k.quit = in.quit != 0;
    k.escape = key_held(kVkEscape) || (in.key == kKeyEscape && !in.key_from_pad);
    k.pause = key_held(kVkP) || pad.held(PadButton::start);
    k.confirm = key_held(kVkEnter) || key_held(kVkSpace) || in.key == kKeyEnter || in.key == ' ';
    k.f1 = key_held(kVkF1) || pad.held(PadButton::back);
    k.f2 = key_held(kVkF2);
    k.f5 = key_held(kVkF5) || pad.held(PadButton::rightshoulder);
    k.high_view = key_held(kVkZ) && key_held(kVkO) && key_held(kVkCtrl) && key_held(kVkF12);
    // Pulling out the pad pauses the race as looking away does. Both are asked (no ||): each
    // forgets what it told.
    k.away = window_away() | pad_pulled_out();
    return k;
}

int64_t race_now() {
    return game_clock().wall_seconds();
}

uint32_t FramePacer::after_tick(uint32_t now) {
    target += kTickMs;
    if (static_cast<int32_t>(now - target) < 0) return target - now;
    if (now - target > kMaxBehindMs) target = now;
    return 0;
}

void set_object3d_matrix(RaceContext& ctx, int32_t slot, int32_t p, int32_t s) {
    if (slot < 0 || slot > 5 || p < 1 || p > 6) fatal("illegal object in set_object3d_matrix");
    const bool fwd = ctx.settings.forward;
    const int32_t lane = fwd ? (p % 2 ? 3 : 2) : (p % 2 ? 7 : 8);
    const float e = (fwd ? 20.0f : -20.0f) * (p % 2 ? 1.0f : -1.0f);
    const int32_t row = (p - 1) / 2 + 1;
    const int32_t chunk = std::clamp(fwd ? s - row : s + row, 0, ctx.road.chunk_count - 1);
    if (slot > 0) {
        place_car(ctx, slot, fwd, chunk, lane, e);
        Car& car = ctx.cars[static_cast<size_t>(slot)];
        ctx.traffic.drivers[static_cast<size_t>(car.driver)].cruise_speed = ctx.tweaks.racer_speed;
        return;
    }
    std::optional<Bytes> file = ctx.archive ? ctx.archive->get("bmw.d3d") : std::nullopt;
    if (!file) fatal("missing object file bmw.d3d");
    const LoadedModel model = load_object_file(ctx.pools, *file, "bmw.d3d");
    const int32_t o = ctx.pools.objects.take();
    Object3d& obj = ctx.pools.objects[o];
    obj.anim = model.anim;
    obj.frame = model.frame;
    obj.texture = ctx.traffic.model_texture[kPlayerModel];
    obj.anim_kind = kAnimPlayerBody;
    obj.update_interval = 1;
    obj.visible = true;
    const int32_t c = take_car_slot(ctx);
    Car& car = ctx.cars[static_cast<size_t>(c)];
    obj.car = c;
    const Vec3 at = ctx.road.lane_point(chunk, lane, e + 40);
    car.x = at.x;
    car.z = at.z;
    car.y = 0;
    car.heading = angle_sum(ctx.road.angle(chunk), fwd ? -256 : 256);
    car.chunk = chunk;
    car.lane = car.target_lane = lane;
    car.forward = fwd ? 1 : 0;
    car.car_class = kClassPlayer;
    car.model = 4;
    car.driver = -1;
    car.mass = 1000;
    car.object = o;
    set_car_footprint(car, ctx.pools, model.frame);
    update_corners(car);
    build_object_mesh(ctx, o);
    PlayerState& pl = ctx.player;
    pl.x = car.x, pl.y = car.y, pl.z = car.z;
    pl.heading = car.heading;
    pl.chunk = pl.last_chunk = chunk;
    enter_grid(ctx, c);
}

std::optional<std::string> setup_race(RaceContext& ctx, RaceInfo& info, bool graphics,
                                      const char* autopilot) {
    if (!ctx.archive) return "cannot read RCS archive in " + ctx.data_dir.string();
    // 1-3: tuning, the hand-off record, the time limits.
    ctx.police_count = kDefaultPoliceCount;
    ctx.civil_count = kDefaultCivilCount;
    ctx.tweaks = Tweaks{};
    const auto j8 = find_file(ctx.data_dir, "J8.INI");
    if (j8) ctx.tweaks = read_tweaks(*j8);
    ctx.police_count = ctx.tweaks.police_count;
    ctx.civil_count = ctx.tweaks.civil_count;
    if (j8) {
        for (int32_t k = 0; k < kStageCount; ++k)
            ctx.stages[static_cast<size_t>(k)].time_limit = stage_time_limit(ctx.tweaks, k);
    }
    // 4: settings and counters.
    ctx.settings = settings_from_race_info(info);
    ctx.stage = ctx.settings.stage;
    ctx.horizon = ctx.settings.horizon;
    ctx.detail = ctx.settings.detail;
    RaceStatus& s = ctx.status;
    s = RaceStatus{};
    s.money = ctx.settings.money;
    s.fuel = kStartFuel;
    s.remaining = ctx.stages[static_cast<size_t>(ctx.stage)].time_limit;
    const int64_t now = race_now();
    ctx.start_second = ctx.now = now;
    s.clock_stamp = now;
    for (FinishRecord& f : ctx.finish) f = FinishRecord{0, now, 1};
    // 5: overlay, background, sprites, dashboard picture, filtering.
    ctx.hud = HudState{};
    ctx.renderer.viewport = {0, 0, 640, ctx.settings.dashboard ? 300 : 480};
    if (graphics) ctx.renderer.background = ctx.renderer.textures.load(*ctx.archive, "back.pcx");
    ctx.sprites = open_sprite_archive(ctx.data_dir, "GAMESPR");
    if (!ctx.sprites) return std::string("cannot read GAMESPR");
    load_overlay(ctx);
    if (graphics) ctx.renderer.textures.set_filter(ctx.settings.linear_filter);
    // 6: pools and textures. Without graphics the texture numbers are placeholders.
    const int32_t pool = std::max(ctx.police_count, 0) + std::max(ctx.civil_count, 0) + 556;
    create_pools(ctx, pool, pool, pool);
    ctx.traffic.model_texture.fill(0);
    if (graphics) {
        for (size_t m = 0; m < kCarModels.size(); ++m)
            ctx.traffic.model_texture[m] =
                ctx.renderer.textures.load(*ctx.archive, kCarModels[m].texture);
        load_scenery_textures(ctx);
        ctx.renderer.textures.load(*ctx.archive, "2baans.pcx");
        ctx.renderer.textures.load(*ctx.archive, "grass2.pcx");
    } else {
        ctx.kind_texture.fill(0);
    }
    // 7: the road, and whether the traffic, police and bonus items fit on it.
    if (!load_road(ctx, ctx.stages[static_cast<size_t>(ctx.stage)].road_file)) return std::string();
    if (auto refused = check_road_for_race(ctx.road.chunk_count, ctx.tweaks)) return refused;
    // 8-11: tables, the player's controls, the sky.
    create_car_table(ctx);
    init_traffic(ctx);
    create_player_controller(ctx, autopilot);
    if (ctx.horizon) add_sky(ctx);
    // 12-15: the grid and the traffic.
    const int32_t start = start_chunk(ctx);
    set_object3d_matrix(ctx, 0, ctx.settings.grid[0], start);
    for (int32_t model : kRacerModels) add_car(ctx, model, kClassRacer);
    for (int32_t k = 0; k < ctx.police_count; ++k) add_car(ctx, kPoliceModel, kClassPolice);
    for (int32_t k = 0; k < ctx.civil_count; ++k)
        add_car(ctx, kCivilModels[static_cast<size_t>(k) % kCivilModels.size()], kClassCivil);
    for (int32_t r = 1; r <= 5; ++r)
        set_object3d_matrix(ctx, r, ctx.settings.grid[static_cast<size_t>(r)], start);
    if (auto refused = place_traffic(ctx)) return refused;
    // 16-18: pylons, gantries and numbers, extra scenery, music, bonus items.
    ctx.pions.assign(kPionPoolSize, Pion{});
    place_road_works(ctx);
    place_race_scenery(ctx, ctx.settings.forward);
    if (ctx.detail) load_stage_scenery(ctx, ctx.stage);
    start_music(ctx);
    place_bonus_items(ctx);
    // 19: the intro.
    s.state = RaceState::Intro;
    ctx.pools.objects[ctx.cars[0].object].visible = true;
    set_camera(ctx, CameraPreset{1, kIntroHeight, -31.0f});
    ctx.pacer.start(game_clock().now_ms());
    return std::nullopt;
}

std::unique_ptr<RaceContext> set_up_headless_race(const std::filesystem::path& data_dir,
                                                  RaceInfo& info, uint32_t seed,
                                                  const char* autopilot, std::string* refused,
                                                  std::shared_ptr<const RcsArchive> archive) {
    if (!archive) archive = open_rcs_archive(data_dir, "RCS");
    auto ctx = std::make_unique<RaceContext>(data_dir, std::move(archive));
    ctx->random.seed(seed);
    auto why = setup_race(*ctx, info, false, autopilot);
    if (!why) return ctx;
    if (refused) *refused = *why;
    return nullptr;
}

TickInput live_tick_input(const RaceContext& ctx, const RaceKeys& keys) {
    TickInput t;
    t.keys = keys;
    if (ctx.status.controls && ctx.player.autopilot.mode == Autopilot::off && !ctx.tape.replaying())
        t.drive = read_drive_input(ctx.player);
    return t;
}

void headless_tick(RaceContext& ctx, SteppedClock& clock, const RaceKeys& keys) {
    race_tick(ctx, live_tick_input(ctx, keys), false);
    clock.advance(kTickMs);
}

void race_tick(RaceContext& ctx, const TickInput& live, bool draw) {
    RaceStatus& s = ctx.status;
    const RaceKeys keys = ctx.tape.begin_tick(live.keys);
    // The race's second is an input of the tick like its keys: a replay runs on recorded time.
    const auto live_second = static_cast<int32_t>(race_now() - ctx.start_second);
    ctx.now = ctx.start_second + ctx.tape.second(live_second);
    if (ctx.tape.new_second()) ctx.tape.checkpoint(race_hash(ctx));
    update_cars(ctx, live.drive);
    settle_cars_on_road(ctx);
    if (draw) {
        update_objects(ctx);
        begin_3d_frame();
        draw_scene(ctx);
        draw_hud(ctx);
    } else {
        update_objects(ctx);
    }
    apply_state_effects(ctx, tick_race_clock(s, ctx.now));
    pick_up_bonus(ctx);
    collide_with_pionnen(ctx, 0);
    for (size_t i = 1; i < ctx.cars.size(); ++i) {
        const Car& c = ctx.cars[i];
        if (c.in_use && (c.car_class == kClassRacer || c.car_class == kClassPolice))
            collide_with_pionnen(ctx, static_cast<int32_t>(i));
    }
    // P counts when it goes down: held, it neither resumes nor pauses again, and the press
    // that ends a pause is not also taken for a new one (the game waited for its release).
    const bool p_pressed = keys.pause && !ctx.pause_key_down;
    ctx.pause_key_down = keys.pause;
    const bool was_paused = s.state == RaceState::Paused;
    apply_state_effects(ctx, run_state(s, StateKeys{keys.confirm, p_pressed}, ctx.now));
    if (draw) {
        draw_state_message(ctx);
        {
            // Straight from page 1: the overlay is compared and converted where it lies.
            auto screen_lock = screen().lock();
            present_overlay(screen_page(*screen_lock, 1), ctx.hud.overlay_palette.rgb,
                            kTransparentColour);
        }
        finish_frame();
    }
    for (size_t i = 1; i < ctx.cars.size(); ++i) {
        const Car& c = ctx.cars[i];
        if (c.in_use && c.object >= 0 && ctx.pools.objects[c.object].in_use)
            ctx.pools.objects[c.object].update_interval = 1;
    }
    run_keys(ctx, keys, p_pressed && !was_paused);
    play_events(ctx);
}

namespace {

// The racers that had not finished get made-up times, drawn at random. Drawn as they are, a racer
// placed second could show a worse time than the one placed sixth, and the standings, which go by
// total time, would then contradict the stage result. The same times are handed out in the order
// of the racers' places, and none is better than a time placed ahead of it.
void order_made_up_times(const RaceContext& ctx, RaceInfo& info) {
    std::vector<size_t> unfinished;  // racer numbers 0..4
    std::vector<int32_t> times;
    for (size_t k = 0; k < 5; ++k) {
        if (ctx.finish[k + 1].finish_seconds != 0) continue;
        unfinished.push_back(k);
        times.push_back(info.racer_time[k]);
    }
    std::sort(times.begin(), times.end());
    std::stable_sort(unfinished.begin(), unfinished.end(), [&info](size_t a, size_t b) {
        return info.racer_position[a] < info.racer_position[b];
    });
    for (size_t u = 0; u < unfinished.size(); ++u) {
        const size_t k = unfinished[u];
        const int16_t place = info.racer_position[k];
        int32_t t = times[u];
        if (info.position < place) t = std::max(t, info.time);
        for (size_t j = 0; j < 5; ++j)
            if (info.racer_position[j] < place) t = std::max(t, info.racer_time[j]);
        info.racer_time[k] = t;
    }
}

}  // namespace

void write_result(RaceContext& ctx, RaceInfo& info) {
    fill_result(ctx, info);
    save_race_info(info);
}

std::string result_line(const RaceInfo& r) {
    return "race: finished " + std::to_string(r.race_done) + ", position " +
           std::to_string(r.position) + ", time " + std::to_string(r.time) + " s\n";
}

void fill_result(RaceContext& ctx, RaceInfo& info) {
    stop_race_sounds(ctx);
    const RaceStatus& s = ctx.status;
    if (s.finished_ok) {
        info.time = ctx.finish[0].finish_seconds;
        info.money = s.money;
        info.position = static_cast<int16_t>(ctx.finish[0].finish_position);
        const auto standings = compute_standings(ctx, true);
        for (int32_t i = 1; i <= 5; ++i) {
            const FinishRecord& f = ctx.finish[static_cast<size_t>(i)];
            const size_t k = static_cast<size_t>(i - 1);
            if (f.finish_seconds != 0) {
                info.racer_position[k] = static_cast<int16_t>(f.finish_position);
                info.racer_time[k] = f.finish_seconds;
            } else {
                info.racer_position[k] =
                    static_cast<int16_t>(standings ? (*standings)[static_cast<size_t>(i)] : i + 1);
                info.racer_time[k] = info.time + ctx.random.next() % 60 + 5;
            }
        }
        order_made_up_times(ctx, info);
    } else {
        info.time = 0;
        info.ended_by = s.ended_by;
    }
    info.race_done = s.finished_ok ? 1 : 0;
}

namespace {

// What a race holds beyond its context while it runs in the window: the sound it switched to,
// given back when it ends.
class WindowRace {
  public:
    explicit WindowRace(GameContext& game) : game_(game) {}
    ~WindowRace() {
        stop_all_sounds();
        if (ctx_) {
            ctx_->renderer.textures.release_all();
            set_cursor_visible(true);
        }
        ctx_.reset();
        if (sound_) {
            reset_sound(kMenuVoices, game_.menu_archive);
            set_master_volume(0);
        }
    }
    WindowRace(const WindowRace&) = delete;
    WindowRace& operator=(const WindowRace&) = delete;

    // The context, or nothing with the reason on stderr.
    RaceContext* open() {
        if (!has_window()) {
            log_line("the race needs OpenGL");
            return nullptr;
        }
        std::shared_ptr<const RcsArchive> rcs = open_rcs_archive(game_.data_dir, "RCS");
        if (!rcs) {
            log_line("cannot read RCS archive in " + game_.data_dir.string());
            return nullptr;
        }
        sound_ = sound_running();
        if (sound_) {
            reset_sound(kRaceVoices, rcs);
            set_master_volume(kRaceMasterVolume);
        }
        ctx_ = std::make_unique<RaceContext>(game_.data_dir, rcs);
        return ctx_.get();
    }

    // Set-up; false with the reason on stderr.
    bool set_up(RaceInfo& info, const char* autopilot) {
        if (auto refused = setup_race(*ctx_, info, true, autopilot)) {
            if (!refused->empty()) log_line(*refused);
            return false;
        }
        set_cursor_visible(false);
        (void)window_away();  // a look away in the menus is no reason to pause
        return true;
    }

    // Ticks on the 33 ms beat until the race ends, `more` says stop, or the window closes
    // (false: the race counts as aborted).
    template <class More>
    bool run(More more) {
        RaceStatus& s = ctx_->status;
        while (s.state != RaceState::Ended && more()) {
            InputSnapshot in;
            if (poll_input(in)) {
                s.ended_by = kEndAborted;
                s.finished_ok = false;
                return false;
            }
            race_tick(*ctx_, live_tick_input(*ctx_, read_race_keys(in)), true);
            const uint32_t wait = ctx_->pacer.after_tick(game_clock().now_ms());
            if (wait > 0) game_clock().sleep_ms(wait);
        }
        return true;
    }

  private:
    GameContext& game_;
    std::unique_ptr<RaceContext> ctx_;
    bool sound_ = false;
};

void write_recording(const std::filesystem::path& path, const RaceRecording& r) {
    const std::string text = format_recording(r);
    if (!write_file_at(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
        log_line("cannot write the race recording " + path.string());
}

}  // namespace

int start_race(GameContext& game, const RaceOptions& options) {
    WindowRace race(game);
    RaceContext* ctx = race.open();
    if (!ctx) return 1;
    load_race_info(game.race_info);
    const bool recording_on = !options.record_path.empty();
    RaceRecording recording;
    recording.seed = ctx->random.state();
    record_race_info(recording, game.race_info);
    if (options.autopilot) {
        const std::string_view v = *options.autopilot;  // what it means, as one word
        recording.autopilot = v == "fast" || v == "nofuel" ? v : "on";
    }
    if (recording_on) ctx->tape.record();
    if (!race.set_up(game.race_info, options.autopilot ? options.autopilot->c_str() : nullptr))
        return 1;
    race.run([] { return true; });
    if (recording_on) {
        recording.ticks = ctx->tape.ticks();
        recording.checkpoints = ctx->tape.checkpoints();
        recording.final_hash = race_hash(*ctx);
        write_recording(options.record_path, recording);
    }
    write_result(*ctx, game.race_info);
    return 0;
}

int replay_race(GameContext& game, const RaceRecording& r) {
    WindowRace race(game);
    RaceContext* ctx = race.open();
    if (!ctx) return 1;
    ctx->random.seed(r.seed);
    RaceInfo info = recorded_race_info(r);
    if (!race.set_up(info, r.autopilot.empty() ? nullptr : r.autopilot.c_str())) return 1;
    std::vector<TickInput> ticks = r.ticks;
    // A recording from before the race's seconds were kept: its ticks came 33 ms apart.
    const bool timed = std::any_of(ticks.begin(), ticks.end(),
                                   [](const TickInput& t) { return t.second.has_value(); });
    if (!timed)
        for (size_t k = 0; k < ticks.size(); ++k) ticks[k].second = derived_second(k);
    const std::optional<int32_t> last_second = ticks.empty() ? 0 : ticks.back().second;
    ctx->tape.replay(std::move(ticks), r.checkpoints);
    size_t done = 0;
    const size_t count = r.ticks.size();
    if (!race.run([&] { return done++ < count; })) {
        std::printf("replay: stopped before the end\n");
        return 1;
    }
    // The end's hash before the result, which draws the made-up times from the generator.
    const uint64_t end_hash = race_hash(*ctx);
    fill_result(*ctx, info);
    std::fputs(result_line(info).c_str(), stdout);
    // The same when every checkpoint held, the race ended with the recording's last tick, and
    // the world came out the same.
    const bool ended_with_tape = ctx->status.state == RaceState::Ended && done == count;
    std::optional<int32_t> departed = ctx->tape.departed();
    if (!departed && (!ended_with_tape || (r.final_hash && end_hash != *r.final_hash)))
        departed = ctx->status.state == RaceState::Ended ? ctx->now - ctx->start_second
                                                         : last_second.value_or(0);
    if (departed) {
        std::printf("replay: differs from second %d\n", *departed);
        return 1;
    }
    std::printf("replay: same result\n");
    return 0;
}

}  // namespace z8
