#include "bot/WalkGraph.h"

#include <cmath>
#include <queue>

#include "platform/Navigation.h"

namespace hh {

namespace {
constexpr float kSpacing = 1.5f;  // metres between samples
constexpr float kSame = 0.6f;     // samples nearer than this are one point
}  // namespace

void WalkGraph::build(NavMesh& mesh, Vector2 min, Vector2 max, const std::vector<float>& heights) {
    points_.clear();
    links_.clear();
    for (float y : heights)
        for (float z = min.y; z <= max.y; z += kSpacing)
            for (float x = min.x; x <= max.x; x += kSpacing) {
                auto p = mesh.nearestPoint(Vector3(x, y, z), 0.75f);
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
            if (flat > kSpacing * 1.5f || std::abs(d.y) > 1.6f) continue;
            // Joined when the mesh's own way between them is about straight.
            const auto path = mesh.findPath(points_[i], points_[j]);
            if (path.empty() || glm::distance(path.back(), points_[j]) > 0.2f) continue;
            float length = 0.0f;
            for (size_t k = 1; k < path.size(); ++k) length += glm::distance(path[k - 1], path[k]);
            if (length > glm::length(d) * 1.3f + 0.2f) continue;
            links_[i].push_back({static_cast<int>(j), length});
            links_[j].push_back({static_cast<int>(i), length});
        }
}

int WalkGraph::nearest(Vector3 p) const {
    int best = -1;
    float bestD = 2.0f * 2.0f;
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vector3 d = points_[i] - p;
        // A floor above or below counts as far: heights weigh three times.
        const float dist = d.x * d.x + d.z * d.z + 9.0f * d.y * d.y;
        if (dist < bestD) bestD = dist, best = static_cast<int>(i);
    }
    return best;
}

std::vector<float> WalkGraph::distancesFrom(Vector3 from) const {
    std::vector<float> dist(points_.size(), kFar);
    const int start = nearest(from);
    if (start < 0) return dist;
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[start] = glm::distance(from, points_[start]);
    open.push({dist[start], start});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        if (d > dist[i]) continue;
        for (const Link& l : links_[i])
            if (d + l.length < dist[l.to]) {
                dist[l.to] = d + l.length;
                open.push({dist[l.to], l.to});
            }
    }
    return dist;
}

}  // namespace hh
