/*
 * Turns the navigation mesh into a graph of sample points and answers distance and route questions
 * by searching it. build() makes the points and joins neighbours; nearest() then ties any position
 * to a point, and distancesFrom() and route() start from that. Shut doors are held twice: as a
 * flag on each link they touch, for the search, and as a list of circles, for testing arbitrary
 * segments. close() flags only links that exist when it is called, so it comes after build().
 */
#include "bot/WalkGraph.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "platform/nav/Navigation.h"

namespace hh {

namespace {
constexpr float kSpacing = 1.5f;  // metres between samples
constexpr float kSame = 0.6f;     // samples nearer than this are one point

// Horizontal distance from `c` to the segment a-b, or a large number when c is on another floor.
float SegmentDistance(Vector3 a, Vector3 b, Vector3 c) {
    // Height is measured from the lower end, so a link on the stairs belongs to the floor it
    // starts from.
    if (std::abs(c.y - std::min(a.y, b.y)) > 1.5f) return 1e9f;
    const Vector2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    const Vector2 d = q - p;
    const float l2 = glm::dot(d, d);
    // The clamp keeps the closest point on the segment: for a=(0,0), b=(3,0), c=(4,1), t is 12/9,
    // cut to 1, and the distance is 1.41. Ends that coincide take t=0, which avoids dividing by
    // zero.
    const float t = l2 > 1e-6f ? std::clamp(glm::dot(r - p, d) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p + d * t - r);
}
}  // namespace

void WalkGraph::build(NavMesh& mesh, Vector2 min, Vector2 max, const std::vector<float>& heights,
                      const std::vector<Vector3>& extra) {
    points_.clear();
    links_.clear();
    // The extra points go in first, so a doorway keeps its exact place and grid samples that land
    // near it are dropped.
    for (const Vector3& e : extra)
        if (auto p = mesh.nearestPoint(e, 0.5f); p && std::abs(p->y - e.y) < 0.8f) {
            bool known = false;
            for (const Vector3& q : points_) known = known || glm::distance(q, *p) < 0.4f;
            if (!known) points_.push_back(*p);
        }
    for (float y : heights)
        for (float z = min.y; z <= max.y; z += kSpacing)
            for (float x = min.x; x <= max.x; x += kSpacing) {
                auto p = mesh.nearestPoint(Vector3(x, y, z), 0.75f);
                // The mesh may answer with a point on another storey or a ledge; that sample
                // belongs to a different height's pass.
                if (!p || std::abs(p->y - y) > 0.8f) continue;
                bool known = false;
                for (const Vector3& q : points_)
                    if (glm::distance(q, *p) < kSame) {
                        known = true;
                        break;
                    }
                if (!known) points_.push_back(*p);
            }
    links_.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i)
        for (size_t j = i + 1; j < points_.size(); ++j) {
            const Vector3 d = points_[j] - points_[i];
            const float flat = std::sqrt(d.x * d.x + d.z * d.z);
            // The limit is 2.25 m, so grid neighbours at 1.5 m and diagonals at about 2.12 m
            // qualify, while points two steps apart at 3 m do not.
            if (flat > kSpacing * 1.5f || std::abs(d.y) > 1.6f) continue;
            // Joined when the mesh's own way between them is about straight.
            const auto path = mesh.findPath(points_[i], points_[j]);
            // A path that stops short of the second point does not connect the two.
            if (path.empty() || glm::distance(path.back(), points_[j]) > 0.2f) continue;
            float length = 0.0f;
            for (size_t k = 1; k < path.size(); ++k) length += glm::distance(path[k - 1], path[k]);
            // For points 1.5 m apart the walk may be up to 2.15 m; a longer one leads round a wall
            // or furniture.
            if (length > glm::length(d) * 1.3f + 0.2f) continue;
            links_[i].push_back({static_cast<int>(j), length, false});
            links_[j].push_back({static_cast<int>(i), length, false});
        }
}

int WalkGraph::nearest(Vector3 p, bool keepOut) const {
    int best = -1;
    // Distances here are squared, so 4 stands for the 2 m limit.
    float bestD = 2.0f * 2.0f;
    for (size_t i = 0; i < points_.size(); ++i) {
        // Not through a closed doorway to reach it.
        if (keepOut && crossesClosed(p, points_[i])) continue;
        const Vector3 d = points_[i] - p;
        // A floor above or below counts as far: heights past a metre (a thing on a table is
        // still on its floor) weigh three times.
        const float up = std::max(std::abs(d.y) - 1.0f, 0.0f);
        // A point straight above by 2 m has up=1 and scores 9, beyond the limit of 4; one 0.8 m
        // higher pays nothing for height.
        const float dist = d.x * d.x + d.z * d.z + 9.0f * up * up;
        if (dist < bestD) bestD = dist, best = static_cast<int>(i);
    }
    return best;
}

// Dijkstra's search over the links. When no point is near enough to start from, every distance
// stays kFar.
std::vector<float> WalkGraph::distancesFrom(Vector3 from, bool keepOut, std::vector<int>* previous) const {
    std::vector<float> dist(points_.size(), kFar);
    if (previous) previous->assign(points_.size(), -1);
    const int start = nearest(from, keepOut);
    if (start < 0) return dist;
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[start] = glm::distance(from, points_[start]);
    open.push({dist[start], start});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        // A point is pushed again whenever a shorter way is found, so older, longer entries are
        // skipped here.
        if (d > dist[i]) continue;
        for (const Link& l : links_[i])
            if (!(keepOut && l.closed) && d + l.length < dist[l.to]) {
                dist[l.to] = d + l.length;
                if (previous) (*previous)[l.to] = i;
                open.push({dist[l.to], l.to});
            }
    }
    return dist;
}

std::vector<Vector3> WalkGraph::route(Vector3 from, Vector3 to, bool keepOut) const {
    std::vector<int> previous;
    const auto dist = distancesFrom(from, keepOut, &previous);
    const int end = nearest(to, keepOut);
    if (end < 0 || dist[end] >= kFar) return {};
    // The way is gathered backwards and then reversed: with start 2 and end 7 reached through 4,
    // it becomes from, 2, 4, 7, to. The start's predecessor is -1, which ends the loop.
    std::vector<Vector3> way{to};
    for (int i = end; i >= 0; i = previous[i]) way.push_back(points_[i]);
    way.push_back(from);
    std::reverse(way.begin(), way.end());
    return way;
}

void WalkGraph::close(Vector3 centre, float radius) {
    closures_.push_back({centre, radius});
    // Each link is stored at both ends and the distance is the same either way round, so both
    // directions close together.
    for (size_t i = 0; i < links_.size(); ++i)
        for (Link& l : links_[i])
            if (SegmentDistance(points_[i], points_[l.to], centre) < radius) l.closed = true;
}

void WalkGraph::reopenAll() {
    closures_.clear();
    for (auto& links : links_)
        for (Link& l : links) l.closed = false;
}

bool WalkGraph::crossesClosed(Vector3 a, Vector3 b) const {
    for (const Closure& c : closures_)
        if (SegmentDistance(a, b, c.centre) < c.radius) return true;
    return false;
}

}  // namespace hh
