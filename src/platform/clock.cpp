// The system clock behind clock(), and the slot a test clock replaces it in.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <string_view>
#include <thread>

namespace z8 {
namespace {

class SystemClock : public Clock {
  public:
    uint32_t now_ms() override { return peek_ms(); }
    uint32_t peek_ms() const override {
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now() - start_).count());
    }
    int64_t wall_seconds() override {
        const std::time_t t = std::time(nullptr);
        return t == static_cast<std::time_t>(-1) ? 1 : static_cast<int64_t>(t);
    }
    void sleep_ms(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

  private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SystemClock g_system_clock;
Clock* g_clock = nullptr;

}  // namespace

Clock& game_clock() {
    return g_clock ? *g_clock : g_system_clock;
}

void set_clock(Clock* c) {
    g_clock = c;
}

bool system_clock_in_use() {
    return g_clock == nullptr || g_clock == &g_system_clock;
}

bool install_clock_from_environment(const char* j8_clock) {
    static SteppedClock stepped(1, 1000000);
    if (!j8_clock || std::string_view(j8_clock) != "stepped") return false;
    set_clock(&stepped);
    return true;
}

}  // namespace z8
