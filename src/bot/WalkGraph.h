#pragma once
// The bot's picture of the house: points on the navigation mesh about every 1.5 m on every floor
// and the stairs, joined where one walks straight from one to the next, so that "where can the
// enemy be in two seconds" and "which places are near me" are one search each instead of a path
// query per place.
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class NavMesh;

class WalkGraph {
public:
    // Samples the mesh over [min, max] (x and z) at each of the given heights, and at each of
    // `extra` (doorways, which a grid may miss).
    void build(NavMesh& mesh, Vector2 min, Vector2 max, const std::vector<float>& heights,
               const std::vector<Vector3>& extra = {});
    bool empty() const { return points_.empty(); }

    const std::vector<Vector3>& points() const { return points_; }
    // The point nearest to `p` (-1 when there is none within 2 m); with `keepOut`, only points
    // reached from `p` without crossing a closed doorway.
    int nearest(Vector3 p, bool keepOut = false) const;
    // Walking distance from `from` to every point (a large number where it cannot be walked),
    // counting the way to the nearest point. With `keepOut`, links closed by close() are not
    // walked; `previous`, when given, gets each point's predecessor on its shortest way (-1).
    std::vector<float> distancesFrom(Vector3 from, bool keepOut = false, std::vector<int>* previous = nullptr) const;
    // The points of the shortest way from `from` to `to`, `to` itself last; empty when none.
    std::vector<Vector3> route(Vector3 from, Vector3 to, bool keepOut) const;

    // Closes the links that pass within `radius` of `centre` (a shut door the bot cannot open).
    void close(Vector3 centre, float radius);
    void reopenAll();
    bool crossesClosed(Vector3 a, Vector3 b) const;

    static constexpr float kFar = 1e9f;

private:
    struct Link {
        int to;
        float length;
        bool closed = false;
    };
    struct Closure {
        Vector3 centre;
        float radius;
    };
    std::vector<Vector3> points_;
    std::vector<Closure> closures_;
    std::vector<std::vector<Link>> links_;
};

}  // namespace hh
