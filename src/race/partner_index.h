// The collision partners of a tick by where they stand on the ground, so that each car is
// tested only against the partners that may lie within its reach.
#pragma once

#include <cstdint>
#include <vector>

namespace z8 {

struct Car;

// Chained lists of car numbers by square of the ground, hashed into a table (a list may hold
// several squares), and the partners that stand nowhere in particular (a position or radius
// that is no plain number, or far out), which every look-up returns. A look-up only narrows
// the partners down: it returns, in number order, every partner within reach and perhaps some
// beyond, so that testing them as before, in the same order, gives the same race as testing
// every partner.
class PartnerIndex {
  public:
    // Files the partners (in number order) where they stand.
    void build(const std::vector<Car>& cars, const std::vector<int32_t>& partners);
    // Files car `i`, a partner, again after its position changed.
    void move(const std::vector<Car>& cars, int32_t i);
    // The partners that may lie within `radius` + a partner's radius of (x, z), in number
    // order, as they stood when last filed; `partners` itself when the place or the radius is no
    // plain number.
    const std::vector<int32_t>& near(float x, float z, float radius,
                                     const std::vector<int32_t>& partners);

  private:
    static constexpr int32_t kStray = -2, kNone = -1;
    uint32_t slot_of(float x, float z) const;
    void file(const Car& c, int32_t i);
    // Per car: the next car of its slot and where it stands, read together by a look-up, which
    // so walks a slot's list without touching the cars themselves.
    struct Link {
        int32_t next;
        float x, z;
    };
    std::vector<int32_t> head_;  // per slot: the first car, -1 none
    std::vector<Link> link_;
    std::vector<int32_t> where_;  // per car: its slot, kStray, kNone when not filed
    std::vector<int32_t> stray_;  // in number order
    std::vector<int32_t> found_;
    float reach_ = 0;  // the largest radius of the filed partners
};

}  // namespace z8
