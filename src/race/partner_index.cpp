// The collision partners by square of the ground.
#include "race/partner_index.h"

#include <algorithm>
#include <cmath>

#include "race/race.h"
#include "race/world.h"

namespace z8 {
namespace {

// A square a little wider than a car's reach (two radii and its step) on the demo's roads, so a
// look-up mostly reads four squares or nine.
constexpr float kSquare = 64.0f;
// Filed by square only within these bounds, where a float still holds a position to a
// sixteenth and the square numbers fit in an int; anything beyond is a stray.
constexpr float kFar = 1.0e6f;
constexpr float kMaxRadius = 1000.0f;
// A look-up wider than this many squares each way reads every partner instead.
constexpr float kMaxSquares = 4.0f;

bool plain_place(float x, float z) {
    return std::fabs(x) <= kFar && std::fabs(z) <= kFar;  // false for NaN
}

int32_t square(float v) {
    return static_cast<int32_t>(std::floor(v / kSquare));
}

uint32_t mix(int32_t sx, int32_t sz) {
    return static_cast<uint32_t>(sx) * 0x9E3779B1u ^ static_cast<uint32_t>(sz) * 0x85EBCA77u;
}

}  // namespace

uint32_t PartnerIndex::slot_of(float x, float z) const {
    return mix(square(x), square(z)) & static_cast<uint32_t>(head_.size() - 1);
}

void PartnerIndex::file(const Car& c, int32_t i) {
    const size_t k = static_cast<size_t>(i);
    if (!plain_place(c.x, c.z) || !(std::fabs(c.radius) <= kMaxRadius)) {
        stray_.insert(std::lower_bound(stray_.begin(), stray_.end(), i), i);
        where_[k] = kStray;
        return;
    }
    const uint32_t s = slot_of(c.x, c.z);
    link_[k] = {head_[s], c.x, c.z};
    head_[s] = i;
    where_[k] = static_cast<int32_t>(s);
}

void PartnerIndex::build(const std::vector<Car>& cars, const std::vector<int32_t>& partners) {
    size_t slots = 64;
    while (slots < 2 * partners.size()) slots *= 2;
    head_.assign(slots, kNone);
    link_.assign(cars.size(), Link{kNone, 0, 0});
    where_.assign(cars.size(), kNone);
    stray_.clear();
    reach_ = 0;
    for (int32_t i : partners) {
        const Car& c = cars[static_cast<size_t>(i)];
        file(c, i);
        if (where_[static_cast<size_t>(i)] != kStray) reach_ = std::max(reach_, c.radius);
    }
}

void PartnerIndex::move(const std::vector<Car>& cars, int32_t i) {
    const size_t k = static_cast<size_t>(i);
    const int32_t w = where_[k];
    if (w == kNone) return;
    const Car& c = cars[k];
    if (w >= 0 && plain_place(c.x, c.z) && slot_of(c.x, c.z) == static_cast<uint32_t>(w)) {
        link_[k].x = c.x, link_[k].z = c.z;
        return;
    }
    if (w == kStray) {
        stray_.erase(std::lower_bound(stray_.begin(), stray_.end(), i));
    } else {
        int32_t* link = &head_[static_cast<size_t>(w)];
        while (*link != i) link = &link_[static_cast<size_t>(*link)].next;
        *link = link_[k].next;
    }
    // A stray's radius was left out of the reach: it stays a stray until the next build.
    if (w == kStray && !(std::fabs(c.radius) <= reach_)) {
        stray_.insert(std::lower_bound(stray_.begin(), stray_.end(), i), i);
        return;
    }
    file(c, i);
}

const std::vector<int32_t>& PartnerIndex::near(float x, float z, float radius,
                                               const std::vector<int32_t>& partners) {
    // Rounding of the positions, the sum of the radii and the distance stays far below a unit
    // within kFar; the margin covers it.
    const float half = std::max(radius + reach_, 0.0f) * 1.001f + 1.0f;
    if (head_.empty() || !plain_place(x, z) || !(half <= kMaxSquares * kSquare)) return partners;
    found_.clear();
    const double reach2 = static_cast<double>(half) * half;
    const int32_t x0 = square(x - half), x1 = square(x + half);
    const int32_t z0 = square(z - half), z1 = square(z + half);
    // Read through plain pointers: what is found is written between the reads, and through the
    // vectors each read would fetch where they lie again.
    const int32_t* const head = head_.data();
    const Link* const links = link_.data();
    const uint32_t mask = static_cast<uint32_t>(head_.size() - 1);
    for (int32_t sx = x0; sx <= x1; ++sx) {
        for (int32_t sz = z0; sz <= z1; ++sz) {
            for (int32_t i = head[mix(sx, sz) & mask]; i != kNone;) {
                // Squares round the reach hold cars beyond it, and a slot other squares' cars.
                const Link& c = links[static_cast<size_t>(i)];
                const double dx = static_cast<double>(c.x) - x, dz = static_cast<double>(c.z) - z;
                if (dx * dx + dz * dz <= reach2) found_.push_back(i);
                i = c.next;
            }
        }
    }
    found_.insert(found_.end(), stray_.begin(), stray_.end());
    if (found_.size() < 2) return found_;
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    return found_;
}

}  // namespace z8
