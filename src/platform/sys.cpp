// SDL start-up, the window and its GL context, and the presentation of the indexed screen as a
// letterboxed texture, alone or over the race's 3D picture.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/gl.h"
#include "platform/log.h"
#include "platform/platform_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define Z8_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Z8_LSAN 1
#endif
#endif
#ifdef Z8_LSAN
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

// SDL keeps a D-Bus connection whose buffers D-Bus frees only at its own shutdown, which SDL
// 2.26 never calls, and Mesa's software driver keeps a few bytes per X display; the leak
// checker is not to count them. Both libraries stay loaded (see platform_init) so that the
// checker can still tell where those bytes came from.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}
#endif

namespace z8 {
namespace {

// Allocations made while one lives are meant to last until the process ends.
struct KeptForTheProcess {
#ifdef Z8_LSAN
    KeptForTheProcess() {
        __lsan_disable();
    }
    ~KeptForTheProcess() {
        __lsan_enable();
    }
#endif
};

// The frame's hooks, called with their slot released (main thread only, as the frames are).
Single<RgbImageWriter>& glshot_writer() {
    static Single<RgbImageWriter> slot;
    return slot;
}

Single<ScreenshotSink>& screenshot_sink() {
    static Single<ScreenshotSink> slot;
    return slot;
}

Single<FrameObserver>& frame_observer() {
    static Single<FrameObserver> slot;
    return slot;
}

// Whether the GL library holds the reference that is never given back (see platform_init).
Single<bool>& gl_library_kept() {
    static Single<bool> slot;
    return slot;
}

void set_attribute(SDL_GLattr attr, int value, const char* name) {
    if (SDL_GL_SetAttribute(attr, value) != 0)
        fatal(std::string("couldn't set attribute ") + name + ": " + SDL_GetError());
}

// SDL's video drivers that show a window, in SDL's order, separated by commas. Wayland is left
// out when it has no way to find a compositor: libwayland would print a line of its own.
std::string display_drivers() {
    const bool wayland_possible = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !wayland_possible) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

// Undoes a half-done start so that a later platform_init starts from scratch.
void release(Platform& p) {
    detach_virtual_stick(p);
    release_pads(p);
    if (p.context) SDL_GL_DeleteContext(p.context);
    if (p.window) SDL_DestroyWindow(p.window);
    p = Platform{};
}

constexpr ScreenRect kWholeScreen{0, 0, kScreenW, kScreenH};

bool linear_filter(Scaling mode) {
    return mode == Scaling::sharp;
}

// Draws rectangles of the layer's texture at their places in the box. The overlay's
// transparent colour leaves the picture below: alpha-tested when pixels stay whole, blended
// (its transparent texels are all zero) when linear filtering mixes them at the edges.
void draw_texture(Platform& p, unsigned texture, std::span<const ScreenRect> rects, bool overlay) {
    const GlTable& g = gl();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(p.window, &w, &h);
    Letterbox box = screen_box(w, h, p.scaling);
    g.glViewport(box.x, box.y, box.w, box.h);
    g.glDisable(GL_DEPTH_TEST);
    g.glDisable(GL_CULL_FACE);
    g.glDisable(GL_FOG);
    g.glMatrixMode(GL_PROJECTION);
    g.glLoadIdentity();
    g.glOrtho(0, kScreenW, kScreenH, 0, -1, 1);
    g.glMatrixMode(GL_MODELVIEW);
    g.glLoadIdentity();
    g.glEnable(GL_TEXTURE_2D);
    g.glBindTexture(GL_TEXTURE_2D, texture);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const bool blend = overlay && p.texture_linear;
    if (blend) {
        g.glEnable(GL_BLEND);
        g.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (overlay) {
        g.glEnable(GL_ALPHA_TEST);
        g.glAlphaFunc(GL_GREATER, 0.5f);
    }
    g.glBegin(GL_QUADS);
    for (const ScreenRect& r : rects) {
        const float u0 = static_cast<float>(r.x0) / kScreenW,
                    u1 = static_cast<float>(r.x1) / kScreenW;
        const float v0 = static_cast<float>(r.y0) / kScreenH,
                    v1 = static_cast<float>(r.y1) / kScreenH;
        g.glTexCoord2f(u0, v0);
        g.glVertex2f(static_cast<float>(r.x0), static_cast<float>(r.y0));
        g.glTexCoord2f(u1, v0);
        g.glVertex2f(static_cast<float>(r.x1), static_cast<float>(r.y0));
        g.glTexCoord2f(u1, v1);
        g.glVertex2f(static_cast<float>(r.x1), static_cast<float>(r.y1));
        g.glTexCoord2f(u0, v1);
        g.glVertex2f(static_cast<float>(r.x0), static_cast<float>(r.y1));
    }
    g.glEnd();
    g.glDisable(GL_BLEND);
    g.glDisable(GL_ALPHA_TEST);
    g.glDisable(GL_TEXTURE_2D);
}

// Replaces rows [first, end) of the layer's texture from the staging buffer, prescaled to the
// texture's size.
void upload_rows(Platform& p, unsigned texture, int first, int end) {
    const GlTable& g = gl();
    const int k = p.texture_scale;
    const uint32_t* pixels = p.rgba.data() + static_cast<size_t>(first) * kScreenW;
    if (k > 1) {
        const size_t count = static_cast<size_t>(end - first) * kScreenW;
        p.scaled.resize(count * static_cast<size_t>(k) * k);
        prescale_rows(std::span(pixels, count), k, p.scaled);
        pixels = p.scaled.data();
    }
    g.glBindTexture(GL_TEXTURE_2D, texture);
    g.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first * k, kScreenW * k, (end - first) * k, GL_RGBA,
                      GL_UNSIGNED_BYTE, pixels);
}

void draw_screen_texture(Platform& p) {
    upload_rows(p, p.screen_texture, 0, kScreenH);
    draw_texture(p, p.screen_texture, std::span(&kWholeScreen, 1), false);
}

// Gives a texture of the layer the size and filtering of the prescale factor k.
void shape_texture(unsigned texture, int k, bool linear) {
    const GlTable& g = gl();
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    g.glBindTexture(GL_TEXTURE_2D, texture);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kScreenW * k, kScreenH * k, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
}

// Reshapes both textures of the layer when the window's size or the scaling asks for another
// prescale; the overlay is then uploaded whole again.
void fit_textures(Platform& p) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(p.window, &w, &h);
    const int k = prescale_factor(screen_box(w, h, p.scaling), p.scaling);
    const bool linear = linear_filter(p.scaling);
    if (k == p.texture_scale && linear == p.texture_linear) return;
    shape_texture(p.screen_texture, k, linear);
    shape_texture(p.overlay.texture, k, linear);
    p.texture_scale = k;
    p.texture_linear = linear;
    p.overlay.uploaded = false;
}

unsigned new_screen_texture() {
    const GlTable& g = gl();
    unsigned texture = 0;
    g.glGenTextures(1, &texture);
    g.glBindTexture(GL_TEXTURE_2D, texture);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    shape_texture(texture, 1, false);
    return texture;
}

constexpr int kTileColumns = kScreenW / kOverlayTile;
constexpr int kTileRows = kScreenH / kOverlayTile;
constexpr size_t kPixels = static_cast<size_t>(kScreenW) * kScreenH;

// Whether every row is to be converted anew, whatever the pixels: nothing uploaded yet, another
// palette or transparent colour, or a picture smaller than the screen.
bool overlay_all_anew(const OverlayState& o, std::span<const uint8_t> pixels,
                      std::span<const uint8_t> palette, uint8_t transparent) {
    return !o.uploaded || o.transparent != transparent || palette.size() < o.palette.size() ||
           !std::equal(o.palette.begin(), o.palette.end(), palette.begin()) ||
           pixels.size() < kPixels;
}

}  // namespace

void overlay_changed_runs(const OverlayState& o, std::span<const uint8_t> pixels,
                          std::span<const uint8_t> palette, uint8_t transparent,
                          std::vector<std::pair<int, int>>& runs) {
    runs.clear();
    if (overlay_all_anew(o, pixels, palette, transparent)) {
        runs.emplace_back(0, kScreenH);
        return;
    }
    const auto same = [&](int row) {
        const size_t at = static_cast<size_t>(row) * kScreenW;
        return std::memcmp(pixels.data() + at, o.pixels.data() + at, kScreenW) == 0;
    };
    for (int y = 0; y < kScreenH;) {
        while (y < kScreenH && same(y)) ++y;
        const int from = y;
        while (y < kScreenH && !same(y)) ++y;
        if (from < y) runs.emplace_back(from, y);
    }
}

void mark_opaque_tiles(std::span<const uint8_t> pixels, uint8_t transparent, int first, int end,
                       std::vector<uint8_t>& opaque_tiles) {
    opaque_tiles.resize(static_cast<size_t>(kTileColumns) * kTileRows);
    const int tile_first = first / kOverlayTile;
    const int tile_end = (end + kOverlayTile - 1) / kOverlayTile;
    for (int ty = tile_first; ty < tile_end; ++ty) {
        uint8_t* flags = opaque_tiles.data() + static_cast<size_t>(ty) * kTileColumns;
        std::fill_n(flags, kTileColumns, 0);
        for (int y = ty * kOverlayTile; y < (ty + 1) * kOverlayTile; ++y) {
            const uint8_t* row = pixels.data() + static_cast<size_t>(y) * kScreenW;
            for (int tx = 0; tx < kTileColumns; ++tx) {
                if (flags[tx]) continue;
                const uint8_t* at = row + tx * kOverlayTile;
                for (int k = 0; k < kOverlayTile; ++k) {
                    if (at[k] != transparent) {
                        flags[tx] = 1;
                        break;
                    }
                }
            }
        }
    }
}

std::vector<ScreenRect> overlay_rects(std::span<const uint8_t> opaque_tiles) {
    std::vector<ScreenRect> rects;
    if (opaque_tiles.size() < static_cast<size_t>(kTileColumns) * kTileRows) return rects;
    for (int ty = 0; ty < kTileRows; ++ty) {
        const uint8_t* flags = opaque_tiles.data() + static_cast<size_t>(ty) * kTileColumns;
        for (int tx = 0; tx < kTileColumns;) {
            if (!flags[tx]) {
                ++tx;
                continue;
            }
            int run_end = tx;
            while (run_end < kTileColumns && flags[run_end]) ++run_end;
            const ScreenRect run{tx * kOverlayTile, ty * kOverlayTile, run_end * kOverlayTile,
                                 (ty + 1) * kOverlayTile};
            auto above = std::find_if(rects.begin(), rects.end(), [&](const ScreenRect& r) {
                return r.x0 == run.x0 && r.x1 == run.x1 && r.y1 == run.y0;
            });
            if (above != rects.end())
                above->y1 = run.y1;
            else
                rects.push_back(run);
            tx = run_end;
        }
    }
    return rects;
}

SdlHandle::SdlHandle() = default;
SdlHandle::~SdlHandle() {
    SDL_Quit();
}

// thread_local: another thread finds no window here rather than racing the main thread's.
Single<Platform>& platform_slot() {
    static thread_local Single<Platform> slot;
    return slot;
}

Letterbox letterbox(int w, int h) {
    Letterbox b{};
    if (static_cast<int64_t>(h) * kScreenW >= static_cast<int64_t>(w) * kScreenH) {
        b.w = w;
        b.h = static_cast<int>(static_cast<int64_t>(w) * kScreenH / kScreenW);
    } else {
        b.h = h;
        b.w = static_cast<int>(static_cast<int64_t>(h) * kScreenW / kScreenH);
    }
    b.x = (w - b.w) / 2;
    b.y = (h - b.h) / 2;
    return b;
}

Letterbox screen_box(int w, int h, Scaling mode) {
    if (mode == Scaling::integer) {
        const int k = std::min(w / kScreenW, h / kScreenH);
        if (k >= 1) return Letterbox{(w - k * kScreenW) / 2, (h - k * kScreenH) / 2, k * kScreenW,
                                     k * kScreenH};
    }
    return letterbox(w, h);
}

int prescale_factor(const Letterbox& box, Scaling mode) {
    if (mode != Scaling::sharp) return 1;
    return std::clamp(box.w / kScreenW, 1, kMaxPrescale);
}

void prescale_rows(std::span<const uint32_t> rows, int k, std::span<uint32_t> out) {
    const size_t width = static_cast<size_t>(kScreenW) * k;
    const size_t count = std::min(rows.size() / kScreenW, out.size() / (width * k));
    for (size_t r = 0; r < count; ++r) {
        uint32_t* first = out.data() + r * width * k;
        const uint32_t* src = rows.data() + r * kScreenW;
        for (int x = 0; x < kScreenW; ++x) std::fill_n(first + static_cast<size_t>(x) * k, k, src[x]);
        for (int copy = 1; copy < k; ++copy) std::copy_n(first, width, first + width * copy);
    }
}

void set_scaling(Scaling mode) {
    platform_slot().lock()->scaling = mode;
}

void convert_indexed(std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                     std::optional<uint8_t> transparent, std::span<uint32_t> rgba) {
    std::array<uint32_t, 256> table{};
    for (size_t i = 0; i < 256 && 3 * i + 2 < palette.size(); ++i) {
        table[i] = static_cast<uint32_t>(palette[3 * i]) |
                   static_cast<uint32_t>(palette[3 * i + 1]) << 8 |
                   static_cast<uint32_t>(palette[3 * i + 2]) << 16 | 0xff000000u;
    }
    // All zero, so that linear filtering blends its neighbours towards nothing.
    if (transparent) table[*transparent] = 0;
    // Byte order RGBA in memory on a little-endian machine.
    size_t n = std::min(pixels.size(), rgba.size());
    const uint8_t* src = pixels.data();
    uint32_t* dst = rgba.data();
    for (size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
}

int window_scale(unsigned asked, int desktop_w, int desktop_h) {
    const int64_t want = std::max<int64_t>(asked, 1);
    const int64_t fits = desktop_w > 0 && desktop_h > 0
                             ? std::min(desktop_w / kScreenW, desktop_h / kScreenH)
                             : kMaxScaleUnknownDesktop;
    return static_cast<int>(std::max<int64_t>(std::min(want, fits), 1));
}

std::optional<std::string> platform_init(const std::string& title, unsigned scale,
                                         const std::string& script_path, bool headless,
                                         bool fullscreen) {
    auto p = platform_slot().lock();
    if (p->sdl) fatal("platform_init called twice");
#ifdef Z8_LSAN
    static const bool libraries_kept = [] {
        for (const char* library :
             {"libdbus-1.so.3", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(library, RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)libraries_kept;
#endif
    if (SDL_Init(0) != 0) return std::string(SDL_GetError());
    if (headless) {
        SDL_Quit();
        return std::nullopt;
    }
    p->sdl = std::make_shared<SdlHandle>();
    auto fail = [&](std::string text) {
        release(*p);  // drops the SDL handle, which quits SDL
        return std::optional<std::string>(std::move(text));
    };
    // Without a display SDL would fall back to a driver that shows nothing, and the game would
    // run unseen. Only a driver asked for by name (the tests' offscreen one) may do that; else
    // SDL gets the list of the drivers that show a window.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked || !*asked) {
        // Overriding: an empty SDL_VIDEODRIVER would win over a hint of normal priority.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, display_drivers().c_str(), SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!started) return fail(kNoDisplayText);
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(SDL_GetError());
    }
    end_on_display_loss();

    set_attribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY,
                  "SDL_GL_CONTEXT_PROFILE_MASK");
    set_attribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2, "SDL_GL_CONTEXT_MAJOR_VERSION");
    set_attribute(SDL_GL_CONTEXT_MINOR_VERSION, 1, "SDL_GL_CONTEXT_MINOR_VERSION");
    set_attribute(SDL_GL_DEPTH_SIZE, 24, "SDL_GL_DEPTH_SIZE");
    set_attribute(SDL_GL_DOUBLEBUFFER, 1, "SDL_GL_DOUBLEBUFFER");

    SDL_DisplayMode desktop{};
    // The offscreen driver's "desktop" is one 640x480 screen, not a size anybody sees.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool no_desktop = driver && std::string_view(driver) == "offscreen";
    if (no_desktop || SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop = SDL_DisplayMode{};
    const int s = window_scale(scale, desktop.w, desktop.h);
    if (static_cast<unsigned>(s) < scale)
        log_line("window: scale " + std::to_string(scale) + " does not fit the desktop; using " +
                 std::to_string(s));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The GL table is loaded once per process and outlives the window, so the GL library must
    // stay loaded when SDL lets its window go: one reference to it is never given back.
    if (auto library_kept = gl_library_kept().lock(); !*library_kept) {
        [[maybe_unused]] KeptForTheProcess
            kept;  // the leak checker is told that this is on purpose
        *library_kept = SDL_GL_LoadLibrary(nullptr) == 0;
    }
    p->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 s * kScreenW, s * kScreenH, flags);
    if (!p->window) return fail(SDL_GetError());
    p->context = SDL_GL_CreateContext(p->window);
    if (!p->context) return fail(SDL_GetError());
    if (auto error = load_gl()) return fail(*error);
    SDL_GL_SetSwapInterval(1);  // a refusal only means no vsync

    p->screen_texture = new_screen_texture();
    p->overlay.texture = new_screen_texture();

    SDL_StopTextInput();
    if (!script_path.empty()) p->script = read_script(script_path);
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        std::string error = SDL_GetError();
        gl().glDeleteTextures(1, &p->screen_texture);
        gl().glDeleteTextures(1, &p->overlay.texture);
        return fail(error);
    }
    p->joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    if (const char* v = std::getenv("Z8_VIRTUAL_JOYSTICK"); v && std::strcmp(v, "1") == 0)
        attach_virtual_stick(*p);
    else if (v && std::strcmp(v, "controller") == 0)
        attach_virtual_pad(*p);
    p->rgba.assign(kPixels, 0);
    p->overlay.pixels.assign(kPixels, 0);
    return std::nullopt;
}

void platform_shutdown() {
    auto p = platform_slot().lock();
    if (p->window && p->screen_texture) gl().glDeleteTextures(1, &p->screen_texture);
    if (p->window && p->overlay.texture) gl().glDeleteTextures(1, &p->overlay.texture);
    release(*p);
}

bool has_window() {
    return platform_slot().lock()->window != nullptr;
}

bool joysticks_available() {
    auto p = platform_slot().lock();
    return p->window && p->joysticks;
}

std::shared_ptr<SdlHandle> sdl_handle() {
    auto p = platform_slot().lock();
    return p->window ? p->sdl : nullptr;
}

std::pair<int, int> drawable_size() {
    auto p = platform_slot().lock();
    if (!p->window) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(p->window, &w, &h);
    return {w, h};
}

bool present_screen(std::span<const uint8_t> pixels, std::span<const uint8_t> palette) {
    auto p = platform_slot().lock();
    if (!p->window) return false;
    const GlTable& g = gl();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(p->window, &w, &h);
    g.glViewport(0, 0, w, h);
    g.glClearColor(0, 0, 0, 1);
    g.glClear(GL_COLOR_BUFFER_BIT);
    fit_textures(*p);
    convert_indexed(pixels, palette, std::nullopt, p->rgba);
    draw_screen_texture(*p);
    p->frame_wanted = false;
    finish_frame_locked(*p);
    return true;
}

bool window_wants_frame() {
    auto p = platform_slot().lock();
    return p->window && (p->frame_wanted || p->pending_glshot || p->screenshot_wanted);
}

bool upload_screen(std::span<const uint8_t> pixels, std::span<const uint8_t> palette) {
    auto p = platform_slot().lock();
    if (!p->window) return false;
    fit_textures(*p);
    convert_indexed(pixels, palette, std::nullopt, p->rgba);
    draw_screen_texture(*p);
    return true;
}

bool begin_3d_frame() {
    auto p = platform_slot().lock();
    if (!p->window) return false;
    const GlTable& g = gl();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(p->window, &w, &h);
    g.glViewport(0, 0, w, h);
    g.glDisable(GL_SCISSOR_TEST);
    g.glClearColor(0, 0, 0, 1);
    g.glDepthMask(GL_TRUE);
    g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool set_3d_viewport(int x, int y, int w, int h) {
    auto p = platform_slot().lock();
    if (!p->window) return false;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(p->window, &dw, &dh);
    Letterbox box = screen_box(dw, dh, p->scaling);
    // 64-bit products: a large drawable times a screen coordinate stays in range.
    auto scale = [](int64_t a, int64_t b, int64_t c) { return static_cast<int>(a * b / c); };
    int left = box.x + scale(x, box.w, kScreenW);
    int width = scale(w, box.w, kScreenW);
    int height = scale(h, box.h, kScreenH);
    int bottom = box.y + box.h - height - scale(y, box.h, kScreenH);
    const GlTable& g = gl();
    g.glViewport(left, bottom, width, height);
    g.glScissor(left, bottom, width, height);
    g.glEnable(GL_SCISSOR_TEST);
    return true;
}

bool present_overlay(std::span<const uint8_t> pixels, std::span<const uint8_t> palette,
                     uint8_t transparent_index) {
    auto p = platform_slot().lock();
    if (!p->window) return false;
    gl().glDisable(GL_SCISSOR_TEST);
    fit_textures(*p);
    OverlayState& o = p->overlay;
    // The overlay changes a few rows a second (the clock, a message): only those are converted
    // and uploaded, and only the tiles that hold something are drawn.
    std::vector<std::pair<int, int>>& runs = o.runs;
    overlay_changed_runs(o, pixels, palette, transparent_index, runs);
    const bool whole = pixels.size() >= kPixels && palette.size() >= o.palette.size();
    if (!runs.empty() && whole) {
        // The race's clock at the top and its gauges at the bottom change in most frames, the
        // rows between them seldom: each run of changed rows goes on its own.
        for (const auto& [first, end] : runs) {
            const size_t from = static_cast<size_t>(first) * kScreenW;
            const size_t count = static_cast<size_t>(end - first) * kScreenW;
            convert_indexed(pixels.subspan(from, count), palette, transparent_index,
                            std::span(p->rgba).subspan(from, count));
            upload_rows(*p, o.texture, first, end);
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(from), count,
                        o.pixels.begin() + static_cast<std::ptrdiff_t>(from));
        }
        std::copy_n(palette.begin(), o.palette.size(), o.palette.begin());
        o.transparent = transparent_index;
        o.uploaded = true;
        for (const auto& [first, end] : runs)
            mark_opaque_tiles(o.pixels, transparent_index, first, end, o.opaque_tiles);
        o.rects = overlay_rects(o.opaque_tiles);
    } else if (!whole) {
        // A picture or palette smaller than the screen's (no caller passes one): drawn whole.
        convert_indexed(pixels, palette, transparent_index, p->rgba);
        upload_rows(*p, o.texture, 0, kScreenH);
        o.uploaded = false;
        o.rects.assign(1, kWholeScreen);
    }
    draw_texture(*p, o.texture, o.rects, true);
    return true;
}

void finish_frame_locked(Platform& p) {
    if (p.pending_glshot) {
        std::string path = std::move(*p.pending_glshot);
        p.pending_glshot.reset();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(p.window, &w, &h);
        Letterbox box = screen_box(w, h, p.scaling);
        const RgbImageWriter writer = glshot_writer().get();
        if (box.w > 0 && box.h > 0 && writer) {
            size_t row = static_cast<size_t>(box.w) * 3;
            std::vector<uint8_t> rgb(row * box.h);
            const GlTable& g = gl();
            g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            g.glReadPixels(box.x, box.y, box.w, box.h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            // GL hands the bottom row first.
            std::vector<uint8_t> flipped(rgb.size());
            for (int r = 0; r < box.h; ++r)
                std::memcpy(&flipped[r * row], &rgb[(box.h - 1 - r) * row], row);
            writer(path, flipped, box.w, box.h);
        }
    }
    if (p.screenshot_wanted) {
        p.screenshot_wanted = false;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(p.window, &w, &h);
        const ScreenshotSink sink = screenshot_sink().get();
        if (w > 0 && h > 0 && sink) {
            // Only the read-back happens in the frame; the sink compresses elsewhere.
            const size_t row = static_cast<size_t>(w) * 3;
            std::vector<uint8_t> rgb(row * h), flipped(row * h);
            const GlTable& g = gl();
            g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            g.glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            for (int r = 0; r < h; ++r)
                std::memcpy(&flipped[r * row], &rgb[(h - 1 - r) * row], row);
            sink(std::move(flipped), w, h);
        }
    }
    SDL_GL_SwapWindow(p.window);
    if (const FrameObserver observe = frame_observer().get()) observe();
}

void finish_frame() {
    auto p = platform_slot().lock();
    if (!p->window) return;
    finish_frame_locked(*p);
    p->frame_wanted = true;  // a 3D frame: the indexed screen is no longer what is shown
}

void set_glshot_writer(RgbImageWriter writer) {
    glshot_writer().set(std::move(writer));
}

void set_screenshot_sink(ScreenshotSink sink) {
    screenshot_sink().set(std::move(sink));
}

void set_frame_observer(FrameObserver observer) {
    frame_observer().set(std::move(observer));
}

void set_window_icon(std::span<const uint8_t> rgba, int size) {
    auto p = platform_slot().lock();
    if (!p->window || size < 1 || rgba.size() < static_cast<size_t>(size) * size * 4) return;
    // Bytes R, G, B, A in memory whatever the machine's byte order.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(p->window, icon);  // SDL copies the pixels
    SDL_FreeSurface(icon);
}

void toggle_fullscreen(Platform& p) {
    Uint32 mode = SDL_GetWindowFlags(p.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Desktop mode keeps the display's resolution; the picture stays letterboxed in it.
    SDL_SetWindowFullscreen(p.window, mode ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace z8
