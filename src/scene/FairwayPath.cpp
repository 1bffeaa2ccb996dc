/*
 * Derives a centre line for a hole's fairway from the outlines of its parts. GetFairwayPathPoints
 * runs the stages in order: Midpoints pairs the two sides of a part and records the point halfway
 * between them with its distance from the tee, a sort by that distance merges the parts,
 * ChoosePathPoints thins the result and stops at the green, and ResamplePath spaces the points
 * evenly. ChoosePathPoints depends on the sort, as it moves from one accepted point to the next
 * one farther out. The loader keeps nothing between calls but a flag that limits the warning to
 * one.
 */
#include "scene/CourseSceneDataLoader.h"

#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "platform/base/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace golfview {

using platform::Vector3;
using scenemath::Distance;

namespace {

constexpr float kOutlineStep = 5.0f;
// The pairing limit in metres for a part that has no box to derive one from.
constexpr float kUnpairedDistance = 10.0f;
constexpr float kPairingFactor = 3.0f;
constexpr std::size_t kTrimCount = 2;
constexpr std::size_t kLeastForTrim = 3;
constexpr float kTurnFactor = 2.0f;

// Appends points `step` apart on the straight line from prev towards g, for as long as they do
// not pass g; returns the last point appended (prev when none was).
Vector3 StepAlong(const Vector3& prev, const Vector3& g, float d, float step,
                  std::vector<Vector3>& out) {
    Vector3 last = prev;
    // A distance no course has, or a step lost in its rounding, steps nowhere.
    if (!std::isfinite(d) || d > kMaxCourseExtentMetres || !(step > 0.0f) || d + step == d)
        return last;
    // For d = 12 and a step of 5 this adds points at 5 and 10. The caller continues from the point
    // at 10, so the remaining 2 m count towards the next stretch instead of being lost.
    for (float s = step; s <= d; s += step) {
        const float t = s / d;
        last = g * t + prev * (1.0f - t);
        out.push_back(last);
    }
    return last;
}

// Three midpoints leave one, while lists of one or two stay whole, so trimming never empties a
// part.
void DropFront(std::vector<PointDistance>& list) {
    if (list.size() >= kLeastForTrim) list.erase(list.begin(), list.begin() + kTrimCount);
}

void DropBack(std::vector<PointDistance>& list) {
    if (list.size() >= kLeastForTrim) list.erase(list.end() - kTrimCount, list.end());
}

}  // namespace

std::vector<PointDistance> fairwaypath::Midpoints(const Vector3& teeCenter,
                                                  const RecordList& fairway,
                                                  const GeoFrame& baseReference,
                                                  const BoxList& fBounds) {
    // The tee's height is dropped so that it does not enter the distances.
    const Vector3 tee{teeCenter.x, 0.0f, teeCenter.z};
    std::vector<PointDistance> all;
    std::size_t k = 0;

    // Stage 1: midpoints across every fairway part.
    for (const auto& record : fairway) {
        const Vector3 cMin =
            ProjectionHelper::GroundPosition({record->XMin, record->YMin, 0.0}, baseReference);
        const Vector3 cMax =
            ProjectionHelper::GroundPosition({record->XMax, record->YMax, 0.0}, baseReference);
        // Points from the corner of the record's box nearer the tee to the farther one, and so
        // gives the direction of play used to tell the two sides apart.
        const Vector3 axis = Distance(tee, cMin) > Distance(tee, cMax) ? cMin - cMax : cMax - cMin;
        for (const ShapePart& part : record->Parts) {
            // Counts parts across all records, as the index into fBounds, which must list its
            // boxes in the same order. It advances even for a part that is skipped below.
            const std::size_t partIndex = k++;
            // Resample the outline at 5 m.
            std::vector<Vector3> r;
            bool havePrev = false;
            Vector3 prev{0.0f};
            for (const ShapePoint& q : part.Points) {
                const Vector3 g = ProjectionHelper::GroundPosition(q, baseReference);
                if (!havePrev) {
                    r.push_back(g);
                    prev = g;
                    havePrev = true;
                    continue;
                }
                const float d = Distance(g, prev);
                // prev stays put, so short stretches add up until the outline is 5 m away from it.
                // Outline points 3 m and then 7 m along a line give one point, at 5 m.
                if (d < kOutlineStep) continue;
                if (d == kOutlineStep) {
                    r.push_back(g);
                    prev = g;
                } else {
                    prev = StepAlong(prev, g, d, kOutlineStep, r);
                }
            }
            if (r.empty()) continue;

            // The outline point nearest the tee (point 0 is compared with nothing).
            std::size_t h = 0;
            Vector3 best = r[0];
            if (r.size() >= 2) {
                float minimum = std::numeric_limits<float>::max();
                for (std::size_t i = 1; i < r.size(); ++i) {
                    const float d = Distance(tee, r[i]);
                    if (d < minimum) {
                        h = i;
                        best = r[i];
                        minimum = d;
                    }
                }
            }

            // Split into the side running away from the tee and the side coming back.
            std::vector<Vector3> away;
            std::vector<Vector3> back;
            Vector3 last = best;
            auto visit = [&](const Vector3& c) {
                // last stays where it is for close points, so a direction is only judged over 5 m
                // or more.
                if (Distance(c, last) < kOutlineStep) return;
                const Vector3 step = c - last;
                // Only the sign matters. A step straight across the axis gives 0 and joins neither
                // side, but the walk still moves on from it.
                const float dot = glm::dot(axis, Vector3(step.x, 0.0f, step.z));
                if (dot < 0.0f) back.push_back(c);
                if (dot > 0.0f) away.push_back(c);
                last = c;
            };
            // Starts after the point nearest the tee and wraps round to it, so the outline is
            // walked once in order. Starting elsewhere would break the order of the sides that the
            // pairing relies on.
            for (std::size_t i = h + 1; i < r.size(); ++i) visit(r[i]);
            for (std::size_t i = 0; i <= h; ++i) visit(r[i]);

            float maxPair = kUnpairedDistance;
            if (partIndex < fBounds.size()) {
                const Vector3& e = fBounds[partIndex].Extents;
                // Three times the shorter horizontal extent: extents of 40 and 15 m allow pairs
                // less than 45 m apart.
                maxPair = e.x > e.z ? kPairingFactor * e.z : kPairingFactor * e.x;
            }

            // Pair the sides across the fairway, from the tee end of the returning side.
            std::vector<PointDistance> midpoints;
            std::size_t l = 0;
            // The returning side was collected on its way to the tee, so its last point lies
            // nearest the tee and is matched with the first point going away.
            for (std::size_t j = back.size(); j-- > 0;) {
                if (l == away.size()) break;
                const Vector3& a = away[l];
                const Vector3& b = back[j];
                // When a pair is too far apart only the returning side advances, so the same away
                // point is tried against the next one.
                if (Distance(a, b) < maxPair) {
                    const Vector3 m = (a + b) * 0.5f;
                    midpoints.push_back({m, Distance(tee, m)});
                    ++l;
                }
            }

            // Trim the ends where fairway pieces join.
            const bool first = partIndex == 0;
            const bool lastPart = partIndex + 1 == fairway.size();
            if (!first) DropFront(midpoints);
            if (!lastPart) DropBack(midpoints);
            all.insert(all.end(), midpoints.begin(), midpoints.end());
        }
    }

    return all;
}

PointList fairwaypath::ChoosePathPoints(const std::vector<PointDistance>& all,
                                        const std::optional<Box>& gBounds) {
    std::vector<Vector3> path;
    if (all.empty()) return path;
    Vector3 last = all[0].Point;
    Vector3 lastDir{0.0f};
    const std::size_t n = all.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vector3 c = all[i].Point;
        // The first point has no predecessor and is exempt; later ones must be at least 5 m from
        // the last accepted point.
        if (i > 0 && Distance(last, c) < kOutlineStep) continue;
        if (gBounds) {
            // Taking the green's height makes the box test depend on the horizontal position
            // alone. Accepted points keep that height.
            c.y = gBounds->Center.y;
            // The first point inside the green ends the path and is left out, unless the path is
            // still empty, so there is at least one point.
            if (gBounds->Contains(c) && !path.empty()) break;
        }
        const Vector3 dir = c - last;
        // The last two points skip the turn test, which also keeps the look at i + 1 within the
        // list.
        if (i > 0 && i + 2 < n) {
            const Vector3 next = all[i + 1].Point - last;
            const Vector3 flatLast{lastDir.x, 0.0f, lastDir.z};
            const float a1 = scenemath::Angle(flatLast, {dir.x, 0.0f, dir.z});
            const float a2 = scenemath::Angle(flatLast, {next.x, 0.0f, next.z});
            // Drops a point that turns more than twice as sharply as going straight to the next
            // one: 50 degrees against 20 is dropped, 30 against 20 is kept. Until a second point
            // is accepted lastDir has no horizontal length, so both angles are 0 and the point
            // passes.
            if (a1 > a2 * kTurnFactor) continue;
        }
        path.push_back(c);
        lastDir = dir;
        last = c;
    }
    return path;
}

PointList fairwaypath::ResamplePath(const PointList& path, float stepLength) {
    if (path.empty()) return {};
    // A step of 0 or less (or not a number) would never advance: resample at 1 m instead.
    if (!(stepLength > 0.0f)) stepLength = 1.0f;
    PointList result{path.front()};
    Vector3 prev = path.front();
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Vector3& c = path[i];
        const float d = Distance(c, prev);
        if (d < stepLength) continue;
        if (d == stepLength) {
            result.push_back(c);
            prev = c;
        } else {
            // With points at 0, 5 and 10 m and a step of 3, the result is 0, 3, 6 and 9. The
            // spacing carries across path points, and a remainder shorter than a step is left off
            // the end.
            prev = StepAlong(prev, c, d, stepLength, result);
        }
    }
    return result;
}

PointList CourseSceneDataLoader::GetFairwayPathPoints(const Vector3& teeCenter,
                                                      const RecordList& fairway,
                                                      const GeoFrame& baseReference,
                                                      const std::optional<Box>& gBounds,
                                                      const BoxList& fBounds) const {
    if (!(CamPathDistanceStep > 0.0f) && !_warnedAboutStep) {
        platform::AppLog().Write(
            fmt::format("CamPathDistanceStep {} is not positive; the fairway path uses 1 m",
                        CamPathDistanceStep));
        // Set through a const method, which is why the flag is mutable. ResamplePath applies the 1
        // m fallback itself.
        _warnedAboutStep = true;
    }
    std::vector<PointDistance> all =
        fairwaypath::Midpoints(teeCenter, fairway, baseReference, fBounds);
    if (all.empty()) return {};
    // Midpoints of different parts interleave by distance from the tee; equal distances keep their
    // part order.
    std::stable_sort(all.begin(), all.end(), [](const PointDistance& a, const PointDistance& b) {
        return a.Distance < b.Distance;
    });
    return fairwaypath::ResamplePath(fairwaypath::ChoosePathPoints(all, gBounds),
                                     CamPathDistanceStep);
}

}  // namespace golfview
