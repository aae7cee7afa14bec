// The three roads and their scenery files. Each road is planned as stretches (length in chunks,
// heading and height at the stretch's end, a landscape theme); the slices are laid 60 units apart.
//
// Roadside scenery is placed where the road runs near a diagonal (45 degrees off the axes): there
// the placement's direction w = (l.z, l.x) is square to the road, so "distance" means distance
// from the road. Where the road runs along an axis w points along the road, so the start and
// finish straights run along +x and carry only what stands on the road (the gantries). Every
// placed object is checked against the whole road and the objects before it, so nothing stands on
// the carriageway or inside another object.
#include <algorithm>
#include <cmath>

#include "demo/race_data.h"

namespace z8::demo {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr float kChunk = 60;
constexpr int kCodes = 20;  // verge codes per side: 9 verge quads of 60 units in the mesh

enum class Theme {
    Start,
    Polder,
    Tulips,
    Town,
    City,
    Services,
    River,
    Arch,
    Forest,
    Heath,
    Finish
};

struct Stretch {
    int chunks;
    float heading_deg;  // at the stretch's end; the turn is spread evenly over its chunks
    float height;       // at the stretch's end; eased in and out
    Theme theme;
    int town = -1;  // for Town and City: which town (index into kTowns)
};

struct Town {
    int name_sign, skyline;  // scenery kinds
};
// Eindhoven, Amsterdam, Den Bosch, Maastricht, Utrecht with their skylines.
constexpr Town kTowns[] = {{28, 37}, {29, 36}, {30, 35}, {31, 33}, {32, 34}};
enum { kEindhoven, kAmsterdam, kDenBosch, kMaastricht, kUtrecht };

// Scenery kinds.
enum Kind {
    kSpeed50 = 1,
    kArena = 2,
    kViaduct = 3,
    kMill = 4,
    kPetrol = 5,
    kDirection = 6,
    kExit = 7,
    kTruss = 8,
    kArchBridge = 9,
    kOffice = 10,
    kTower = 11,
    kFlats = 12,
    kTrees = 13,
    kRestaurant = 14,
    kPylon = 15,
    kHouse = 16,
    kRowHouses = 17,
    kWorksSign = 18,
    kCamera = 20,
    kPhone = 21,
    kLamp = 27,
    kFence = 44,
    kCow = 45,
    kSpeed100 = 46,
    kBillboard = 47
};

struct Rng {
    uint32_t s;
    int operator()(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    }
};

class StageBuilder {
  public:
    StageBuilder(const std::vector<RaceAsset>& kinds, uint32_t seed) : rng_{seed} {
        for (const RaceAsset& k : kinds) {
            const Footprint f = footprint_of(k.model);
            radius_.push_back(f.radius);
            float hx = 0, hz = 0;
            for (const ModelVertex& v : k.model.vertices)
                hx = std::max(hx, std::abs(v.x)), hz = std::max(hz, std::abs(v.z));
            half_x_.push_back(hx), half_z_.push_back(hz);
        }
    }

    StageData build(const char* road, const char* scenery, const std::vector<Stretch>& plan) {
        lay_out(plan);
        paint_verges(plan);
        place_scenery(plan);
        StageData out{road, scenery, {}, records_};
        for (size_t i = 0; i < pos_.size(); ++i)
            out.slices.push_back({pos_[i].x, pos_[i].z, pos_[i].y, side1_[i], side2_[i]});
        return out;
    }

  private:
    Rng rng_;
    std::vector<float> radius_;           // as the race computes it, for placements 3 and 4
    std::vector<float> half_x_, half_z_;  // extents of the models, for the clearance checks
    std::vector<Vec3> pos_;               // slice centres
    std::vector<double> heading_;         // per chunk, radians
    std::vector<Theme> theme_;            // per chunk
    std::vector<int> town_;               // per chunk
    std::vector<std::vector<uint32_t>> side1_, side2_;
    std::vector<SceneryRecord> records_;
    // A placed object's ground rectangle: centre, the direction of its model's x axis, half sizes.
    struct Placed {
        float x, z, ux, uz, hx, hz;
    };
    std::vector<Placed> placed_;

    int chunks() const { return static_cast<int>(pos_.size()) - 1; }

    void lay_out(const std::vector<Stretch>& plan) {
        double x = 0, z = 0, h = 0, y = 0;
        pos_.push_back({0, 0, 0});
        for (const Stretch& s : plan) {
            const double h0 = h, h1 = s.heading_deg * kPi / 180, y0 = y;
            for (int i = 0; i < s.chunks; ++i) {
                const double t = (i + 1.0) / s.chunks;
                const double a = h0 + (h1 - h0) * (i + 0.5) / s.chunks;
                x += kChunk * std::cos(a), z += kChunk * std::sin(a);
                y = y0 + (s.height - y0) * (0.5 - 0.5 * std::cos(kPi * t));
                heading_.push_back(a);
                theme_.push_back(s.theme);
                town_.push_back(s.town);
                pos_.push_back(
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
            }
            h = h1;
        }
        // Keep the whole world in positive coordinates with room for the scenery around it.
        float min_x = 1e9f, min_z = 1e9f;
        for (const Vec3& p : pos_) min_x = std::min(min_x, p.x), min_z = std::min(min_z, p.z);
        for (Vec3& p : pos_) {
            p.x = p.x - min_x + 2000, p.z = p.z - min_z + 2000;
            p.y = std::max(0.0f, std::round(p.y * 4) / 4);
        }
    }

    // Verge tiles: a grass strip at the road, then a ditch, then parcels of crops or the theme's
    // ground, changing every few chunks.
    void paint_verges(const std::vector<Stretch>&) {
        const int n = static_cast<int>(pos_.size());
        side1_.assign(n, std::vector<uint32_t>(kCodes, tile::kGrass));
        side2_.assign(n, std::vector<uint32_t>(kCodes, tile::kGrass));
        for (auto* side : {&side1_, &side2_}) {
            int i = 0;
            while (i < n) {
                const int len = 5 + rng_(8);
                const uint32_t crops[] = {tile::kField,   tile::kField2, tile::kGrass2,
                                          tile::kStubble, tile::kMown,   tile::kGrass};
                const uint32_t near_crop = crops[rng_(6)], far_crop = crops[rng_(6)];
                const uint32_t tulips[] = {tile::kTulipRed, tile::kTulipYellow, tile::kTulipPink};
                const uint32_t t1 = tulips[rng_(3)], t2 = tulips[rng_(3)];
                for (int j = i; j < std::min(n, i + len); ++j) {
                    auto& v = (*side)[j];
                    const Theme t = theme_[std::min(j, n - 2)];
                    for (int k = 0; k < kCodes; ++k) {
                        uint32_t code = tile::kGrass;
                        switch (t) {
                            case Theme::Start:
                            case Theme::Finish:
                                code = k == 0 ? tile::kMown : k < 3 ? tile::kParking : tile::kPaved;
                                break;
                            case Theme::Town:
                            case Theme::City:
                                code = k == 0       ? tile::kMown
                                       : k == 1     ? tile::kHedge
                                       : k % 3 == 2 ? tile::kCobbles
                                                    : tile::kPaved;
                                break;
                            case Theme::Services:
                                code = k == 0 ? tile::kGrass : k < 5 ? tile::kParking : tile::kMown;
                                break;
                            case Theme::River:
                            case Theme::Arch:
                                code = k == 0 ? tile::kGrass : k == 1 ? tile::kReeds : tile::kWater;
                                break;
                            case Theme::Forest:
                                code = k == 0   ? tile::kGrass2
                                       : k == 1 ? tile::kHedge
                                                : tile::kForest;
                                break;
                            case Theme::Heath:
                                code = k == 0                 ? tile::kGrass2
                                       : (k + j / 3) % 4 == 0 ? tile::kSand
                                                              : tile::kHeath;
                                break;
                            case Theme::Tulips:
                                code = k == 0   ? tile::kGrass
                                       : k == 1 ? tile::kDitch
                                       : k < 5  ? t1
                                       : k == 5 ? tile::kDitch
                                                : t2;
                                break;
                            case Theme::Polder:
                                code = k == 0   ? tile::kGrass
                                       : k == 1 ? tile::kDitch
                                       : k < 5  ? near_crop
                                       : k == 5 ? tile::kDitch
                                                : far_crop;
                                break;
                        }
                        v[k] = code;
                    }
                }
                i += len;
            }
        }
        // The river runs across the road: water from one bank to the other on both sides.
        for (int j = 0; j < n; ++j) {
            const Theme t = theme_[std::min(j, n - 2)];
            if (t != Theme::River && t != Theme::Arch) continue;
            for (auto* side : {&side1_, &side2_}) (*side)[j][0] = tile::kReeds;
        }
    }

    bool clear_of_road(float x, float z, float r, int around) const {
        const int from = std::max(0, around - 40), to = std::min(chunks(), around + 40);
        for (int j = from; j < to; ++j) {
            const Vec3 a = pos_[j], b = pos_[j + 1];
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float t =
                std::clamp(((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
            const float ex = a.x + t * dx - x, ez = a.z + t * dz - z;
            if (ex * ex + ez * ez < (124 + r) * (124 + r)) return false;
        }
        return true;
    }

    static bool overlap(const Placed& a, const Placed& b) {
        // Separating axes of two rectangles in the ground plane, with a little room between them.
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float axes[4][2] = {{a.ux, a.uz}, {-a.uz, a.ux}, {b.ux, b.uz}, {-b.uz, b.ux}};
        for (const auto& ax : axes) {
            auto reach = [&](const Placed& p) {
                return p.hx * std::abs(p.ux * ax[0] + p.uz * ax[1]) +
                       p.hz * std::abs(-p.uz * ax[0] + p.ux * ax[1]);
            };
            if (std::abs(dx * ax[0] + dz * ax[1]) > reach(a) + reach(b) + 4) return false;
        }
        return true;
    }

    bool clear_of_objects(const Placed& p) const {
        for (const Placed& q : placed_)
            if (overlap(p, q)) return false;
        return true;
    }

    bool flat(int chunk) const {
        for (int j = std::max(0, chunk - 1); j <= std::min(chunks(), chunk + 2); ++j)
            if (pos_[j].y > 0.5f) return false;
        return true;
    }

    // Places `kind` beside chunk `chunk`, its centre `d` units from the centre line on the +l side
    // (side 1) or the -l side (side -1), repeating the race's placement arithmetic to check it.
    bool beside(int kind, int chunk, int side, float d, int facing) {
        if (chunk < 1 || chunk >= chunks() - 1) return false;
        const Vec3 p = pos_[chunk], q = pos_[chunk + 1];
        const double a = std::atan2(q.z - p.z, q.x - p.x);
        const double lx = std::sin(a), lz = -std::cos(a);
        const double wx = lz, wz = lx;       // w = (l.z, l.x), already of unit length
        const double s = wx * lx + wz * lz;  // how far w points sideways
        if (std::abs(s) < 0.6) return false;
        const bool near = side * -s > 0;  // P - c w lies on the wanted side
        const float r = radius_[kind];
        int placement = 0;
        double c = 0, offset = 0;
        if (flat(chunk)) {
            placement = near ? 1 : 2;
            c = std::trunc(d / std::abs(s));
            offset = c;
        } else {
            // Off the embankment: on the ground (height 0) beyond the verge's slope.
            d = std::max(d, 190 + (facing == 1 ? half_x_[kind] : half_z_[kind]));
            placement = near ? 3 : 4;
            c = std::trunc((d / std::abs(s) - r) / 2);
            if (c < 0) return false;
            offset = 2 * c + r;
        }
        const double sign = near ? -1 : 1;
        const float x = static_cast<float>(p.x + sign * offset * wx),
                    z = static_cast<float>(p.z + sign * offset * wz);
        // Facing 1 turns the model's x across the road, facing 0 along it.
        const float across = facing == 1 ? half_x_[kind] : half_z_[kind];
        const float ux = static_cast<float>(facing == 1 ? lx : std::cos(a));
        const float uz = static_cast<float>(facing == 1 ? lz : std::sin(a));
        const Placed box{x, z, ux, uz, half_x_[kind], half_z_[kind]};
        const float round = std::max(half_x_[kind], half_z_[kind]);
        if (x < round + 100 || z < round + 100) return false;
        if (!clear_of_road(x, z, across, chunk) || !clear_of_objects(box)) return false;
        placed_.push_back(box);
        records_.push_back({chunk, facing, placement, kind, static_cast<float>(c)});
        return true;
    }

    // Something that stands on the road itself, square across it (bridges, viaducts).
    void over_road(int kind, int chunk) {
        records_.push_back({chunk, 1, 0, kind, 0});
        const Vec3 p = pos_[chunk], q = pos_[chunk + 1];
        const double a = std::atan2(q.z - p.z, q.x - p.x);
        placed_.push_back({p.x, p.z, static_cast<float>(std::sin(a)),
                           static_cast<float>(-std::cos(a)), half_x_[kind], half_z_[kind]});
    }

    // The first chunk from `from` on where `kind` fits.
    bool first_fit(int kind, int from, int to, int side, float d, int facing) {
        for (int c = from; c < to; ++c)
            if (beside(kind, c, side, d, facing)) return true;
        return false;
    }

    int pick(std::initializer_list<int> kinds) {
        return *(kinds.begin() + rng_(static_cast<int>(kinds.size())));
    }
    int side() { return rng_(2) ? 1 : -1; }

    void place_scenery(const std::vector<Stretch>& plan) {
        int first = 0;
        for (const Stretch& s : plan) {
            const int last = first + s.chunks;
            decorate(s, first, last);
            first = last;
        }
    }

    void decorate(const Stretch& s, int first, int last) {
        const int mid = (first + last) / 2;
        switch (s.theme) {
            case Theme::Start:
            case Theme::Finish:
                break;
            case Theme::Polder:
                for (int c = first; c < last; ++c) {
                    if (c % 9 == 3) beside(kMill, c, side(), 380 + rng_(150), 0);
                    if (c % 5 == 1) beside(kTrees, c, side(), 220 + rng_(250), 0);
                    if (c % 9 == 0) beside(kHouse, c, side(), 230 + rng_(120), 0);
                    if (c % 4 == 2) {
                        const int sd = side();
                        for (int k = 0; k < 3; ++k)
                            beside(kCow, c, sd, 170 + 14 * k + rng_(8), rng_(2));
                    }
                    if (c % 6 == 5) beside(kPylon, c, 1, 420, 0);
                    if (c % 11 == 4) beside(kPhone, c, -1, 134, 1);
                    if (c % 3 == 0) beside(kFence, c, side(), 150, 1);
                    if (c % 13 == 7)
                        beside(pick({kSpeed100, kBillboard, kCamera, kWorksSign}), c, side(), 138,
                               1);
                }
                break;
            case Theme::Tulips:
                for (int c = first; c < last; ++c) {
                    if (c % 6 == 2) beside(kMill, c, side(), 420 + rng_(100), 0);
                    if (c % 4 == 0) beside(kHouse, c, side(), 250 + rng_(150), 0);
                    if (c % 5 == 3) beside(kTrees, c, side(), 190 + rng_(60), 0);
                    if (c % 10 == 6) beside(kBillboard, c, side(), 182, 1);
                }
                break;
            case Theme::Town:
            case Theme::City: {
                const Town t = kTowns[s.town];
                if (s.chunks >= 14) over_road(kViaduct, first + s.chunks / 3);
                beside(t.name_sign, first + 1, 1, 172, 1);
                beside(t.name_sign, last - 2, -1, 172, 1);
                beside(kSpeed50, first + 2, 1, 136, 1);
                first_fit(t.skyline, mid - 2, last, side(), 650, 0);
                if (s.theme == Theme::City) first_fit(kArena, mid, last, side(), 560, 0);
                for (int c = first + 1; c < last - 1; ++c) {
                    if (c % 2 == 0) beside(kLamp, c, 1, 127, 0), beside(kLamp, c, -1, 127, 0);
                    // Two rows of buildings on each side, packed as they fit.
                    for (int sd : {1, -1}) {
                        const int front = s.theme == Theme::City
                                              ? pick({kOffice, kFlats, kRowHouses, kOffice})
                                              : pick({kRowHouses, kHouse, kRowHouses, kFlats});
                        beside(front, c, sd, 230 + rng_(40), 0);
                        const int back = s.theme == Theme::City
                                             ? pick({kTower, kOffice, kFlats})
                                             : pick({kHouse, kTrees, kRowHouses, kOffice});
                        beside(back, c, sd, 420 + rng_(100), 0);
                    }
                    if (c % 7 == 5) beside(pick({kBillboard, kDirection}), c, side(), 182, 1);
                }
                break;
            }
            case Theme::Services:
                beside(kDirection, first + 1, 1, 165, 1);
                beside(kExit, first + 3, 1, 150, 1);
                first_fit(kPetrol, mid - 3, last, 1, 260, 0);
                first_fit(kRestaurant, mid + 2, last, 1, 290, 0);
                for (int c = first; c < last; c += 2) beside(kLamp, c, 1, 127, 0);
                for (int c = first; c < last; c += 3) beside(kTrees, c, -1, 200 + rng_(200), 0);
                break;
            case Theme::River:
                over_road(kTruss, mid);
                beside(kDirection, first - 4, 1, 165, 1);
                break;
            case Theme::Arch:
                over_road(kArchBridge, mid);
                break;
            case Theme::Forest:
                for (int c = first; c < last; ++c)
                    for (int k = 0; k < 3; ++k) beside(kTrees, c, side(), 180 + rng_(400), 0);
                beside(kWorksSign, mid, 1, 136, 1);
                break;
            case Theme::Heath:
                for (int c = first; c < last; ++c) {
                    if (c % 2 == 0) beside(kTrees, c, side(), 250 + rng_(300), 0);
                    if (c % 8 == 3) beside(kPylon, c, -1, 400, 0);
                    if (c % 9 == 5) beside(kCamera, c, 1, 134, 1);
                }
                break;
        }
    }
};

// Start and finish straights run along +x (w along the road, as the gantries want); between them
// the road swings between the two diagonals, +45 and -45 degrees, so x keeps growing and the road
// never meets itself.
std::vector<Stretch> plan_etappe1() {
    using T = Theme;
    return {
        {26, 0, 0, T::Start},
        {10, 45, 0, T::Polder},
        {16, 45, 0, T::City, kAmsterdam},
        {14, 20, 0, T::Polder},
        {12, 45, 0, T::Polder},
        {18, 45, 0, T::Tulips},
        {8, 45, 30, T::Polder},
        {12, 45, 30, T::River},
        {8, 45, 0, T::Polder},
        {20, -45, 0, T::Forest},
        {16, -45, 0, T::Services},
        {14, -45, 45, T::Heath},
        {10, -45, 0, T::Heath},
        {22, 45, 0, T::Polder},
        {14, 45, 0, T::Town, kUtrecht},
        {12, 45, 0, T::Polder},
        {18, -40, 0, T::Tulips},
        {14, -45, 0, T::Polder},
        {16, -45, 0, T::City, kUtrecht},
        {14, 0, 0, T::Polder},
        {26, 0, 0, T::Finish},
    };
}

std::vector<Stretch> plan_etappe2() {
    using T = Theme;
    return {
        {26, 0, 0, T::Start},    {12, -45, 0, T::Polder}, {14, -45, 0, T::Town, kUtrecht},
        {10, -45, 0, T::Polder}, {8, -45, 35, T::Polder}, {14, -45, 35, T::Arch},
        {8, -45, 0, T::Polder},  {20, 45, 0, T::Tulips},  {14, 45, 0, T::Services},
        {10, 45, 60, T::Heath},  {8, 45, 0, T::Heath},    {12, 10, 0, T::Polder},
        {12, 45, 0, T::Polder},  {8, 45, 30, T::Polder},  {14, 45, 30, T::River},
        {8, 45, 0, T::Polder},   {24, -45, 0, T::Forest}, {16, -45, 0, T::Town, kDenBosch},
        {12, -45, 0, T::Polder}, {20, 45, 0, T::Tulips},  {14, 45, 0, T::City, kDenBosch},
        {14, 0, 0, T::Polder},   {26, 0, 0, T::Finish},
    };
}

std::vector<Stretch> plan_etappe3() {
    using T = Theme;
    return {
        {26, 0, 0, T::Start},
        {10, 45, 0, T::Polder},
        {16, 45, 0, T::City, kDenBosch},
        {14, 45, 0, T::Polder},
        {20, -45, 0, T::Heath},
        {8, -45, 70, T::Heath},
        {8, -45, 0, T::Heath},
        {14, -45, 0, T::Forest},
        {16, -45, 0, T::City, kEindhoven},
        {20, 45, 0, T::Polder},
        {14, 45, 0, T::Services},
        {10, 45, 0, T::Tulips},
        {16, 0, 40, T::Forest},
        {16, -45, 0, T::Forest},
        {10, -45, 55, T::Heath},
        {10, -45, 0, T::Heath},
        {20, 45, 0, T::Polder},
        {8, 45, 30, T::Polder},
        {14, 45, 30, T::River},
        {8, 45, 0, T::Polder},
        {20, -45, 0, T::Town, kMaastricht},
        {12, -45, 0, T::Polder},
        {16, -45, 0, T::City, kMaastricht},
        {14, 0, 0, T::Polder},
        {26, 0, 0, T::Finish},
    };
}

}  // namespace

std::vector<StageData> stage_data(const std::vector<RaceAsset>& kinds) {
    return {StageBuilder(kinds, 11).build("etappe1.trk", "ETAPPE1.OMP", plan_etappe1()),
            StageBuilder(kinds, 22).build("etappe2.trk", "ETAPPE2.OMP", plan_etappe2()),
            StageBuilder(kinds, 33).build("etappe3.trk", "ETAPPE3.OMP", plan_etappe3())};
}

}  // namespace z8::demo
