// The test script player: made-up key presses, text, clicks, waits, screenshots and a quit,
// pushed into SDL's queue so that they take the same path as real input.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform_state.h"
#include "res/readfile.h"

namespace z8 {
namespace {

constexpr uint32_t kKeyStepMs = 50;
// Longer than the step between lines, so a key is still recorded as held when the line after it
// may already run.
constexpr uint32_t kScriptKeyHoldMs = 100;

// Decodes each character fully instead of only checking the byte pattern, because the range test
// at the end needs the code point.
bool valid_utf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length; a stray continuation byte or one from 0xF8 up gives 0
        // and is refused.
        size_t len = c < 0x80             ? 1
                     : (c & 0xe0) == 0xc0 ? 2
                     : (c & 0xf0) == 0xe0 ? 3
                     : (c & 0xf8) == 0xf0 ? 4
                                          : 0;
        if (len == 0 || i + len > s.size()) return false;
        // The mask keeps the lead byte's payload: 0x1f for two bytes, 0x0f for three, 0x07 for
        // four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (size_t k = 1; k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

// The result is a view into the argument and lives no longer than its text; nothing but blanks
// gives an empty view.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

// Unsigned decimal with an optional "+"; anything else is 0.
uint32_t parse_unsigned(std::string_view s) {
    // from_chars takes no "+" itself, so it is removed here.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The test on `end` refuses trailing characters: "12x" gives 0, not 12. A number too large for
    // 32 bits gives 0 as well.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : 0;
}

// Signed 32-bit decimal with an optional sign; anything else is 0.
int32_t parse_signed(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars would accept a minus of its own, so without this test "+-5" would pass as -5.
    if (s.empty() || s[0] == '+' || s[0] == '-') return 0;
    // 64 bits leave room for 2147483648 before the sign is applied: with a minus it is the
    // smallest int32_t, without one it is out of range and gives 0.
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
    if (negative) v = -v;
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

// Splits at runs of spaces and tabs, so no word is empty. The words are views into `s`, which must
// outlive them.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (true) {
        i = s.find_first_not_of(" \t", i);
        if (i == std::string_view::npos) break;
        size_t e = s.find_first_of(" \t", i);
        if (e == std::string_view::npos) e = s.size();
        out.push_back(s.substr(i, e - i));
        i = e;
    }
    return out;
}

// SDL key code of a script key name, 0 for none.
SDL_Keycode key_for_name(std::string_view name) {
    static constexpr struct {
        std::string_view name;
        SDL_Keycode key;
    } kNames[] = {{"up", SDLK_UP},       {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
                  {"right", SDLK_RIGHT}, {"enter", SDLK_RETURN},  {"space", SDLK_SPACE},
                  {"tab", SDLK_TAB},     {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE}};
    if (name.empty()) return 0;
    for (const auto& n : kNames)
        if (n.name == name) return n.key;
    // The length test leaves a lone "f" to be the letter; "f5" gives SDLK_F1 + 4.
    if (name.size() > 1 && name[0] == 'f') {
        std::string_view digits = name.substr(1);
        uint32_t n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec == std::errc() && end == digits.data() + digits.size() && n < 1000)
            return static_cast<SDL_Keycode>(SDLK_F1 + static_cast<int32_t>(n) - 1);
    }
    // SDL's codes for printable keys are their ASCII values, so "a" needs no table entry.
    return static_cast<unsigned char>(name[0]);
}

void push(SDL_Event& e) {
    SDL_PushEvent(&e);  // a full queue only loses the made-up event
}

// Queues the press and the release together. How long the key counts as held, and whether Alt or
// Shift goes with it, is kept in ScriptState by run_script_step, not in these events.
void push_key(Platform& p, SDL_Keycode key, SDL_Scancode scancode) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(p.window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = KMOD_NONE;
        push(e);
    }
}

void push_text(Platform& p, std::string_view text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(p.window);
    // The event holds 31 bytes; a longer line is cut at a character boundary.
    size_t n = std::min(text.size(), sizeof e.text.text - 1);
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
    // The event was zeroed and `n` is at most 31, so the text stays null-terminated. When a
    // two-byte character fills bytes 30 and 31, the cut moves back from 31 to 30.
    std::memcpy(e.text.text, text.data(), n);
    push(e);
}

// The events are queued in the order of `types`, so a click must list the press before the
// release.
void push_button(Platform& p, int x, int y, std::initializer_list<Uint32> types) {
    for (Uint32 type : types) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(p.window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
}

void push_click(Platform& p, int x, int y) {
    push_button(p, x, y, {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
}

void push_motion(Platform& p, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(p.window);
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

}  // namespace

// Every failure is logged and gives a script without lines, which run_script_step passes over; the
// caller needs no error path.
ScriptState read_script(const std::string& path) {
    ScriptState script;
    // A regular file of sane size only: /dev/zero would grow without end, a FIFO block the start.
    auto read = read_regular_file(path, kMaxScriptBytes);
    if (auto* err = std::get_if<std::string>(&read)) {
        log_line("script: cannot open " + path + ": " + *err);
        return script;
    }
    const auto& bytes = std::get<std::vector<uint8_t>>(read);
    const std::string text(bytes.begin(), bytes.end());
    // The text is checked as a whole before it is split, so one bad byte refuses the entire script
    // and not just its line.
    if (!valid_utf8(text)) {
        log_line("script: cannot open " + path);
        return script;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a "#" in the first column makes a comment; later ones belong to the command, as in
        // a text line.
        if (line.empty() || line[0] == '#') continue;
        script.lines.push_back(line);
    }
    return script;
}

void load_script(const std::string& path) {
    auto p = platform_slot().lock();
    // Replaces the whole state, so the position, the waiting time and the held keys of an earlier
    // script go too.
    p->script = read_script(path);
}

// Runs lines until one sets a time still to come, a waitfile finds no file, or the script ends.
// Lines that set no time therefore take effect in the same call as the line after them. The caller
// holds the platform's lock.
void run_script_step(Platform& p, std::vector<std::string>& shots) {
    ScriptState& sc = p.script;
    while (sc.next < sc.lines.size()) {
        const uint32_t now = game_clock().now_ms();
        if (now < sc.next_time) break;
        // The position moves on before the command runs, which is why waitfile has to step back to
        // be tried again.
        std::string_view line = sc.lines[sc.next++];
        size_t space = line.find(' ');
        std::string_view command = line.substr(0, space);
        // Only the first space separates, so the argument of text keeps its own spaces and a path
        // may contain some.
        std::string_view arg = space == std::string_view::npos ? "" : line.substr(space + 1);

        if (command == "key") {
            // One prefix at most is taken, and 4 and 6 below are the prefixes' lengths. Both flags
            // are set anew by each key line and keep their values until the next one.
            sc.alt = arg.starts_with("alt+");
            sc.shift = arg.starts_with("shift+");
            std::string_view name = sc.alt ? arg.substr(4) : sc.shift ? arg.substr(6) : arg;
            if (SDL_Keycode key = key_for_name(name)) {
                SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
                push_key(p, key, scancode);
                sc.key_scancode = scancode;
                sc.key_release = now + kScriptKeyHoldMs;
            }
            // Set even when no key was found, so the timing of the lines that follow does not
            // depend on the name.
            sc.next_time = now + kKeyStepMs;
        } else if (command == "wait") {
            // Counted from the moment this line runs: "wait 200" at 1000 holds the next line until
            // 1200. An unreadable number waits 0 ms.
            sc.next_time = now + parse_unsigned(trim(arg));
        } else if (command == "waitfile") {
            // A test acting from outside the game (in real time, while a stepped clock races
            // on) says it is done by making the file; until then the script stays here.
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::path(trim(arg)), ec)) {
                // Leaving the loop as well as stepping back lets the game go on between tries;
                // looping here would block it, and the platform's lock with it.
                --sc.next;
                break;
            }
        } else if (command == "hold") {
            // Sets no next_time, so hold lines in a row start together: "hold up 500" and "hold
            // left 200" press both keys in one step.
            auto w = words(arg);
            SDL_Keycode key = w.empty() ? 0 : key_for_name(w[0]);
            int scancode = key ? SDL_GetScancodeFromKey(key) : 0;
            if (scancode != 0) {
                uint32_t ms = w.size() > 1 ? parse_unsigned(w[1]) : 0;
                // Ended holds are cleared first so that they take up none of the kMaxHolds places;
                // a further hold while all are running is dropped.
                std::erase_if(sc.holds, [&](const ScriptHold& h) { return h.end <= now; });
                if (sc.holds.size() < kMaxHolds) sc.holds.push_back({scancode, now + ms});
            }
        } else if (command == "text") {
            push_text(p, arg);
        } else if (command == "shot") {
            // Only the path is collected here; taking the picture is left to the caller.
            shots.emplace_back(arg);
        } else if (command == "glshot") {
            // There is one place for a pending glshot, so a second one before finish_frame_locked
            // has run replaces the first.
            p.pending_glshot = std::string(arg);
        } else if (command == "quit") {
            // Queued like the other events, so the input pushed before it comes out first.
            SDL_Event e{};
            e.type = SDL_QUIT;
            push(e);
        } else if (command == "stick") {
            auto w = words(arg);
            auto axis = [&](size_t k) {
                // A missing number is 0, so "stick" alone centres both axes; 40000 is clamped to
                // 32767, where a bare cast would turn it negative.
                const int32_t v = k < w.size() ? parse_signed(w[k]) : 0;
                return static_cast<int16_t>(std::clamp(v, -32768, 32767));
            };
            move_virtual_stick(p, axis(0), axis(1));
        } else if (command == "unplug") {
            // The virtual stick goes first; a made-up pad is pulled only when no stick is
            // attached.
            if (p.virtual_stick)
                detach_virtual_stick(p);
            else
                detach_virtual_pad(p);
        } else if (command == "plug") {
            attach_virtual_pad(p);
        } else if (command == "padaxis" || command == "padbutton") {
            auto w = words(arg);
            const std::string_view name = w.empty() ? "" : w[0];
            // Without a value the axis is centred or the button let go; any value but 0 presses
            // the button.
            const int32_t v = w.size() > 1 ? parse_signed(w[1]) : 0;
            if (command == "padaxis") {
                if (auto axis = pad_axis_named(name))
                    set_virtual_pad_axis(p, *axis,
                                         static_cast<int16_t>(std::clamp(v, -32768, 32767)));
            } else if (auto button = pad_button_named(name)) {
                set_virtual_pad_button(p, *button, v != 0);
            }
        } else if (command == "click" || command == "press" || command == "release" ||
                   command == "move") {
            auto w = words(arg);
            const int x = w.size() > 0 ? parse_signed(w[0]) : 0;
            const int y = w.size() > 1 ? parse_signed(w[1]) : 0;
            if (command == "click")
                push_click(p, x, y);
            else if (command == "press")
                push_button(p, x, y, {SDL_MOUSEBUTTONDOWN});
            else if (command == "release")
                push_button(p, x, y, {SDL_MOUSEBUTTONUP});
            else
                push_motion(p, x, y);
            // All four mouse commands share this pause, so a press, a move and a release in a row
            // fall into separate steps, as a real drag would.
            sc.next_time = now + kKeyStepMs;
        }
    }
}

}  // namespace z8
