#pragma once
// The bot's picture of the house: points on the navigation mesh about every 1.5 m on every floor
// and the stairs, joined where one walks straight from one to the next, so that "where can the
// enemy be in two seconds" and "which places are near me" are one search each instead of a path
// query per place.
#include <vector>

#include "platform/Math.h"

namespace hh {

class NavMesh;

class WalkGraph {
public:
    // Samples the mesh over [min, max] (x and z) at each of the given heights.
    void build(NavMesh& mesh, Vector2 min, Vector2 max, const std::vector<float>& heights);
    bool empty() const { return points_.empty(); }

    const std::vector<Vector3>& points() const { return points_; }
    // The point nearest to `p` (-1 when there is none within 2 m).
    int nearest(Vector3 p) const;
    // Walking distance from `from` to every point (a large number where it cannot be walked),
    // counting the way to the nearest point.
    std::vector<float> distancesFrom(Vector3 from) const;

    static constexpr float kFar = 1e9f;

private:
    struct Link {
        int to;
        float length;
    };
    std::vector<Vector3> points_;
    std::vector<std::vector<Link>> links_;
};

}  // namespace hh
