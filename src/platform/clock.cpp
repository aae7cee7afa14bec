// The system clock behind clock(), and the slot a test clock replaces it in.
#include "platform/clock.h"

#include <atomic>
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

// Its start is the zero of now_ms(); safe to read from any thread.
SystemClock& system_clock() {
    static SystemClock clock;
    return clock;
}

// The clock a test or J8_CLOCK installed, or null for the system's. Read by every frame and
// possibly off the main thread, so an atomic pointer rather than a lock.
std::atomic<Clock*>& installed_clock() {
    static std::atomic<Clock*> slot{nullptr};
    return slot;
}

// J8_CLOCK=stepped's clock, installed for the rest of the run; main thread only, as it steps.
SteppedClock& environment_clock() {
    static SteppedClock clock(1, 1000000);
    return clock;
}

}  // namespace

Clock& game_clock() {
    Clock* c = installed_clock().load(std::memory_order_acquire);
    return c ? *c : system_clock();
}

void set_clock(Clock* c) {
    installed_clock().store(c, std::memory_order_release);
}

bool system_clock_in_use() {
    Clock* c = installed_clock().load(std::memory_order_acquire);
    return c == nullptr || c == &system_clock();
}

bool install_clock_from_environment(const char* j8_clock) {
    if (!j8_clock || std::string_view(j8_clock) != "stepped") return false;
    set_clock(&environment_clock());
    return true;
}

}  // namespace z8
