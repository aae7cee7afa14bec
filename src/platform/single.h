// Process-wide state. Each piece lives in one slot, reached through a function that returns it:
//
//     // What it holds; which threads use it, where that matters.
//     Single<Fonts>& fonts() {
//         static Single<Fonts> slot;
//         return slot;
//     }
//
// The slot's kind says who may use it:
// - Single<T>: an object of the main thread (platform, screen, fonts, sound, hooks). Exclusive
//   access; a nested use is a broken invariant. `static thread_local` where a use from another
//   thread must find an empty object of its own rather than race the main thread's.
// - Shared<T>: a value any thread reads and writes (the save folder). A mutex inside; a nested
//   use on one thread is a broken invariant rather than a deadlock.
// - Once<T>: set once, then read from anywhere without a lock, nested or not (the GL table that
//   every draw call reads, the log file). A read costs one load.
// - std::atomic<T>: a lone flag, counter or pointer that any thread may touch.
// - T itself: an object that is safe to share as it is and handed out by reference for the
//   whole run (the system clock).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/fatal.h"

namespace z8 {

// Hands out exclusive access to the one object of type T; a nested use is a broken invariant.
// The object is created on first use and lives until reset() or the end of the program.
template <typename T>
class Single {
  public:
    class Access {
      public:
        explicit Access(Single& s) : s_(s) {}
        ~Access() { s_.busy_ = false; }
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        T& operator*() const { return *s_.object_; }
        T* operator->() const { return s_.object_.get(); }

      private:
        Single& s_;
    };

    // Exclusive access; creates the object with T{} when there is none yet.
    Access lock(SourceLocation where = SourceLocation::current()) {
        if (busy_) fatal("nested use of a single object", where);
        if (!object_) object_ = std::make_unique<T>();
        busy_ = true;
        return Access(*this);
    }

    // A copy, for a value or a callback that is used with the slot released (a callback may then
    // replace itself).
    T get(SourceLocation where = SourceLocation::current()) { return *lock(where); }
    void set(T value, SourceLocation where = SourceLocation::current()) {
        *lock(where) = std::move(value);
    }

    bool busy() const { return busy_; }
    void reset() {
        if (busy_) fatal("single object reset while in use");
        object_.reset();
    }

  private:
    std::unique_ptr<T> object_;
    bool busy_ = false;
};

// The same access for a value shared between threads: each use holds the mutex, so uses from
// different threads wait for each other, and a use nested in another on one thread is fatal.
template <typename T>
class Shared {
  public:
    class Access {
      public:
        explicit Access(Shared& s) : s_(s), hold_(s.mutex_) {
            s_.owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        // Members go after the body: the owner is cleared while the mutex is still held.
        ~Access() { s_.owner_.store(std::thread::id(), std::memory_order_relaxed); }
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        T& operator*() const { return s_.value_; }
        T* operator->() const { return &s_.value_; }

      private:
        Shared& s_;
        std::lock_guard<std::mutex> hold_;
    };

    Access lock(SourceLocation where = SourceLocation::current()) {
        // Only this thread can have stored its own id, so the relaxed read cannot mislead.
        if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id())
            fatal("nested use of a shared object", where);
        return Access(*this);
    }

    T get(SourceLocation where = SourceLocation::current()) { return *lock(where); }
    void set(T value, SourceLocation where = SourceLocation::current()) {
        *lock(where) = std::move(value);
    }

  private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    T value_{};
};

// A value written once and then only read, from any thread and without a lock.
template <typename T>
class Once {
  public:
    // Stores `value` unless a value is stored already; whether this call stored it.
    bool set(T value) {
        std::lock_guard<std::mutex> hold(setting_);
        if (ready_.load(std::memory_order_relaxed)) return false;
        value_.emplace(std::move(value));
        ready_.store(true, std::memory_order_release);
        return true;
    }

    // The value, or null before it is set.
    const T* get_if() const { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

  private:
    std::mutex setting_;
    std::optional<T> value_;
    std::atomic<bool> ready_{false};
};

}  // namespace z8
