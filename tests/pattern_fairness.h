// Is there always a way through a pattern? The hero's lateral reach (his steering as PlayerControl::Move
// integrates it) is swept backward over the time his block passes him, through the footprints of the
// pattern's cars as they move at a given hero speed.
#pragma once

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/patterns_content.h"

namespace bexo::fairness {

/// The hero's steering, from PlayerControl::Move: steer eases toward steerSpeed × input at tiltSpeed,
/// and x moves by steer × 15 per second within ±(roadWidth − playerHalfWidth).
struct Hero {
    float maxInput = 0.2f;  // the drive buttons: ±0.2 (a tilted phone reaches 1)
    float steerSpeed = 2.0f;
    float tiltSpeed = 4.0f;
    float lateralGain = 15.0f;
    float xLimit = 1.35f - 0.15f;
    float halfWidth = 0.15f;
    float margin = 0.15f;
    float halfLength = 0.4f;
};

/// One car as it meets the hero: the x range it covers (a side-street car: all it sweeps), its half
/// length, where its centre is ahead of the hero when the pattern starts its cars, and how fast it closes.
struct Car {
    float xMin = 0.0f, xMax = 0.0f;
    float halfLength = 0.0f;
    float zStart = 0.0f;
    float closing = 0.0f;
    std::string what;
};

/// The pattern's cars for hero speed `speed`, slow cars driving at `slowSpeed` (3 in mixed mode).
inline std::vector<Car> CarsOf(const content::PatternAssets& a, const content::PatternDesign& p, float speed,
                               float slowSpeed) {
    std::vector<Car> cars;
    for (const content::CarMarkerDesign& m : p.cars) {
        const content::CarDesign& s = a.cars[static_cast<size_t>(m.car)];
        Car c;
        float half = s.HalfAcross();
        c.xMin = m.x - half;
        c.xMax = m.x + half;
        if (s.sideStreet) {
            if (s.fromLeft)
                c.xMax += s.pullOut;
            else
                c.xMin -= s.pullOut;
        }
        c.halfLength = s.HalfAlong();
        c.zStart = p.activationRadius + m.z;
        switch (s.kind) {
            case content::CarKind::Parked:
                c.closing = speed;
                break;
            case content::CarKind::Slow:
                c.closing = speed - slowSpeed;
                break;
            case content::CarKind::Oncoming:
                c.closing = speed + s.speed;
                break;
        }
        c.what = s.name + " at (" + std::to_string(m.x) + ", " + std::to_string(m.z) + ")";
        cars.push_back(std::move(c));
    }
    return cars;
}

struct Verdict {
    bool ok = true;
    std::string why;
};

/// Every car passes the hero while he rides over its own block, so patterns on neighbouring blocks never
/// meet him at once and any pattern may follow any other.
inline Verdict CheckWindows(const std::vector<Car>& cars, float speed, float radius, const Hero& hero,
                            float blockLength = 35.0f) {
    for (const Car& c : cars) {
        if (c.closing <= 0.0f) return {false, c.what + " never reaches the hero"};
        float h = c.halfLength + hero.halfLength;
        float u0 = speed * (c.zStart - h) / c.closing - radius;
        float u1 = speed * (c.zStart + h) / c.closing - radius;
        if (u0 < 0.0f || u1 > blockLength)
            return {false, c.what + " meets the hero from " + std::to_string(u0) + " to " +
                               std::to_string(u1) + " along its block, outside 0..35"};
    }
    return {};
}

/// No two cars of the pattern run into each other while the hero can see them.
inline Verdict CheckNoCarCrashes(const std::vector<Car>& cars) {
    for (size_t i = 0; i < cars.size(); ++i)
        for (size_t k = i + 1; k < cars.size(); ++k) {
            const Car& a = cars[i];
            const Car& b = cars[k];
            if (!(a.xMax > b.xMin && b.xMax > a.xMin)) continue;
            // Both in view: ahead of a point just behind the hero.
            float tEnd = std::min((a.zStart + 2.0f) / a.closing, (b.zStart + 2.0f) / b.closing);
            float d0 = a.zStart - b.zStart;
            float rate = a.closing - b.closing;
            float d1 = d0 - rate * tEnd;
            float reach = a.halfLength + b.halfLength;
            bool crosses = (d0 > 0.0f) != (d1 > 0.0f);
            if (crosses || std::fabs(d0) < reach || std::fabs(d1) < reach)
                return {false, a.what + " and " + b.what + " run into each other"};
        }
    return {};
}

/// From every lateral position and steer the hero can hold as his block begins, a way through all its cars.
/// States are x on a 0.01 grid (one bit each) and steer on a 0.01 grid; each input is held two frames.
inline Verdict CheckPassable(const std::vector<Car>& cars, float speed, float radius, const Hero& hero,
                             float blockLength = 35.0f) {
    using Row = std::bitset<256>;  // one bit per x cell
    constexpr float kDt = 1.0f / 60.0f;
    constexpr float kDx = 0.01f;
    constexpr float kDs = 0.01f;
    constexpr int kHold = 2;
    const float sMax = hero.steerSpeed * hero.maxInput;
    const int nx = static_cast<int>(std::lround(2.0f * hero.xLimit / kDx)) + 1;
    const int ns = static_cast<int>(std::lround(2.0f * sMax / kDs)) + 1;
    if (nx > 256) return {false, "the road is too wide for the sweep"};
    const float t0 = radius / speed;
    const int steps = (static_cast<int>(std::ceil(blockLength / speed / kDt)) + kHold - 1) / kHold;
    const int frames = steps * kHold + 1;
    auto xOf = [&](int i) { return -hero.xLimit + static_cast<float>(i) * kDx; };
    auto sOf = [&](int j) { return -sMax + static_cast<float>(j) * kDs; };

    Row all;
    for (int i = 0; i < nx; ++i)
        all.set(static_cast<size_t>(i));
    // Where the hero's centre may be, frame by frame.
    std::vector<Row> free(static_cast<size_t>(frames), all);
    float reach = hero.halfWidth + hero.margin;
    for (int f = 0; f < frames; ++f) {
        float t = t0 + static_cast<float>(f) * kDt;
        for (const Car& c : cars) {
            float z = c.zStart - c.closing * t;
            if (std::fabs(z) >= c.halfLength + hero.halfLength) continue;
            // Cells strictly inside the stretch the car denies the hero's centre.
            int lo = std::max(0, static_cast<int>(std::floor((c.xMin - reach + hero.xLimit) / kDx)) + 1);
            int hi = std::min(nx - 1, static_cast<int>(std::ceil((c.xMax + reach + hero.xLimit) / kDx)) - 1);
            for (int i = lo; i <= hi; ++i)
                free[static_cast<size_t>(f)].reset(static_cast<size_t>(i));
        }
    }
    // out[i] = r[clamp(i + k)]: the row seen from cells k to the side, the walls holding the hero in.
    std::vector<Row> highFill(static_cast<size_t>(nx + 1)), lowFill(static_cast<size_t>(nx + 1));
    for (int k = 1; k <= nx; ++k) {
        highFill[static_cast<size_t>(k)] = highFill[static_cast<size_t>(k - 1)];
        highFill[static_cast<size_t>(k)].set(static_cast<size_t>(nx - k));
        lowFill[static_cast<size_t>(k)] = lowFill[static_cast<size_t>(k - 1)];
        lowFill[static_cast<size_t>(k)].set(static_cast<size_t>(k - 1));
    }
    auto shifted = [&](const Row& r, int k) {
        k = std::clamp(k, -nx, nx);
        if (k >= 0) {
            Row out = r >> static_cast<size_t>(k);
            if (r[static_cast<size_t>(nx - 1)]) out |= highFill[static_cast<size_t>(k)];
            return out;
        }
        Row out = (r << static_cast<size_t>(-k)) & all;
        if (r[0]) out |= lowFill[static_cast<size_t>(-k)];
        return out;
    };

    // Each steer cell and input moves every x cell alike: the offsets after each held frame, and the
    // steer cell it ends in.
    struct Move {
        int offset[kHold];
        int endSteer;
    };
    const float ease = std::min(1.0f, hero.tiltSpeed * kDt);
    const float inputs[3] = {-hero.maxInput, 0.0f, hero.maxInput};
    std::vector<Move> moves(static_cast<size_t>(ns * 3));
    for (int j = 0; j < ns; ++j)
        for (int u = 0; u < 3; ++u) {
            Move& m = moves[static_cast<size_t>(j * 3 + u)];
            float st = sOf(j), dx = 0.0f;
            for (int h = 0; h < kHold; ++h) {
                st += (hero.steerSpeed * inputs[u] - st) * ease;
                dx += st * kDt * hero.lateralGain;
                m.offset[h] = static_cast<int>(std::lround(dx / kDx));
            }
            m.endSteer = std::clamp(static_cast<int>(std::lround((st + sMax) / kDs)), 0, ns - 1);
        }

    std::vector<Row> next(static_cast<size_t>(ns), free[static_cast<size_t>(frames - 1)]), cur(next.size());
    for (int k = steps - 1; k >= 0; --k) {
        int f = k * kHold;
        for (int j = 0; j < ns; ++j) {
            Row ok;
            for (int u = 0; u < 3; ++u) {
                const Move& m = moves[static_cast<size_t>(j * 3 + u)];
                Row r = shifted(next[static_cast<size_t>(m.endSteer)], m.offset[kHold - 1]);
                for (int h = 0; h < kHold; ++h)
                    r &= shifted(free[static_cast<size_t>(f + h + 1)], m.offset[h]);
                ok |= r;
            }
            cur[static_cast<size_t>(j)] = ok & free[static_cast<size_t>(f)];
        }
        std::swap(cur, next);
    }
    for (int j = 0; j < ns; ++j)
        if (next[static_cast<size_t>(j)] != all)
            for (int i = 0; i < nx; ++i)
                if (!next[static_cast<size_t>(j)][static_cast<size_t>(i)])
                    return {false, "no way through from x " + std::to_string(xOf(i)) + " with steer " +
                                       std::to_string(sOf(j)) + " at hero speed " + std::to_string(speed)};
    return {};
}

/// Every case the game can put a pattern of `rating` in: the speed of each step with that rating and of
/// the step after it (the speed rises while a block is out), and, for rating 9 and the groups mixed
/// mode draws on, the rating-9 speeds with slow cars at 3.
struct SpeedCase {
    float speed;
    float slowSpeed;
};
inline std::vector<SpeedCase> CasesFor(const content::PatternAssets& a, int rating) {
    std::vector<SpeedCase> out;
    auto add = [&](float s, float slow) {
        for (const SpeedCase& c : out)
            if (c.speed == s && c.slowSpeed == slow) return;
        out.push_back({s, slow});
    };
    const auto& t = a.table;
    for (size_t i = 0; i < t.size(); ++i) {
        int r = t[i].difficultyRating;
        std::vector<float> speeds{t[i].playerSpeed};
        if (i + 1 < t.size()) speeds.push_back(t[i + 1].playerSpeed);
        bool mixedUsesIt = r == 9 && rating >= 3 && rating <= 7;
        for (float s : speeds) {
            if (r == rating) add(s, 1.0f);
            if (r == rating && r == 9) add(s, 3.0f);
            if (mixedUsesIt) add(s, 3.0f);
        }
    }
    return out;
}

}  // namespace bexo::fairness
