// One slot for each single object of the main thread (platform, screen, fonts, sound, joysticks).
#pragma once

#include <memory>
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

    bool busy() const { return busy_; }
    void reset() {
        if (busy_) fatal("single object reset while in use");
        object_.reset();
    }

private:
    std::unique_ptr<T> object_;
    bool busy_ = false;
};

}  // namespace z8
