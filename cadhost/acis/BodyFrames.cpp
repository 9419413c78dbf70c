#include "BodyFrames.h"

#include <algorithm>
#include <cmath>

#include "BodyTransform.h"
#include "Fields.h"

namespace acis {

namespace {

struct FaceFrames {
    double area = 0.0;
    std::vector<Frame> frames;
};

Vec3 unit(const Vec3& v) {
    const double l = length(v);
    return l > 0.0 ? v * (1.0 / l) : Vec3{};
}

// Frames of one planar face given its world normal and in-plane directions.
std::vector<Frame> framesOf(const Vec3& normal, const std::vector<Vec3>& directions) {
    std::vector<Frame> out;
    for (const Vec3& d : directions) {
        const Vec3 x = unit(d - normal * dot(d, normal));
        if (length(x) < 0.5) {
            continue;
        }
        out.push_back({{x, unit(cross(normal, x)), normal}});
    }
    return out;
}

class FaceWalker {
public:
    explicit FaceWalker(const RecordSet& set) : mSet(set), mSeen(set.records.size(), 0) {}

    std::vector<FaceFrames> run() {
        for (std::size_t i = 0; i < mSet.records.size(); ++i) {
            if (mSet.records[i].type == RecordType::Body) {
                body(static_cast<int>(i));
            }
        }
        return std::move(mFaces);
    }

private:
    [[nodiscard]] bool is(int index, RecordType type) const {
        return index >= 0 && mSet.records[static_cast<std::size_t>(index)].type == type;
    }
    // False for a record met before: chains end there instead of looping.
    bool visit(int index) {
        auto& seen = mSeen[static_cast<std::size_t>(index)];
        if (seen) {
            return false;
        }
        seen = 1;
        return true;
    }

    void body(int index) {
        Fields f(mSet, index);
        const int lump = f.pointer();
        f.pointer();  // wire
        const int transform = f.pointer();
        mTransform =
            is(transform, RecordType::Transform) ? readBodyTransform(mSet, transform) : Transform{};
        for (int l = lump; is(l, RecordType::Lump) && visit(l);) {
            Fields lf(mSet, l);
            const int next = lf.pointer();
            for (int s = lf.pointer(); is(s, RecordType::Shell) && visit(s);) {
                Fields sf(mSet, s);
                const int nextShell = sf.pointer();
                const int subshell = sf.pointer();
                faces(sf.pointer());
                subshells(subshell);
                s = nextShell;
            }
            l = next;
        }
    }

    void subshells(int index) {
        std::vector<int> pending{index};
        while (!pending.empty()) {
            const int s = pending.back();
            pending.pop_back();
            if (!is(s, RecordType::Subshell) || !visit(s)) {
                continue;
            }
            Fields f(mSet, s);
            f.pointer();  // parent
            pending.push_back(f.pointer());
            pending.push_back(f.pointer());
            faces(f.pointer());
        }
    }

    void faces(int first) {
        for (int face = first; is(face, RecordType::Face) && visit(face);) {
            Fields f(mSet, face);
            const int next = f.pointer();
            const int loop = f.pointer();
            f.pointer();  // shell
            f.pointer();  // subshell
            const int surface = f.pointer();
            if (is(surface, RecordType::PlaneSurface)) {
                planarFace(surface, loop);
            }
            face = next;
        }
    }

    void planarFace(int surface, int firstLoop) {
        Fields sf(mSet, surface);
        sf.vec();  // root point
        const Vec3 normal = unit(mTransform.vector(sf.vec()));
        const Vec3 uDirection = mTransform.vector(sf.vec());
        if (length(normal) < 0.5) {
            return;
        }
        std::vector<Vec3> directions;
        double area = 0.0;
        std::size_t steps = 0;
        for (int l = firstLoop; is(l, RecordType::Loop) && steps++ < mSet.records.size();) {
            Fields lf(mSet, l);
            const int next = lf.pointer();
            area = std::max(area, loop(lf.pointer(), directions));
            l = next;
        }
        if (directions.empty()) {
            directions.push_back(uDirection);
        }
        mFaces.push_back({area, framesOf(normal, directions)});
    }

    // Adds the world directions of the loop's straight edges; returns the area
    // of the polygon through the coedges' start points.
    double loop(int first, std::vector<Vec3>& directions) {
        Vec3 newell{};
        Vec3 previous{};
        Vec3 start{};
        bool any = false;
        std::size_t steps = 0;
        for (int c = first; is(c, RecordType::Coedge) && steps++ < mSet.records.size();) {
            Fields cf(mSet, c);
            const int next = cf.pointer();
            cf.pointer();  // previous
            cf.pointer();  // partner
            const int edge = cf.pointer();
            const bool reversed = cf.reversed();
            if (is(edge, RecordType::Edge)) {
                const auto [from, to, curve] = edgeEnds(edge);
                if (const auto p = reversed ? to : from) {
                    const Vec3 w = mTransform.point(*p);
                    if (any) {
                        newell = newell + cross(previous, w);
                    } else {
                        start = w;
                    }
                    previous = w;
                    any = true;
                }
                if (is(curve, RecordType::StraightCurve)) {
                    Fields kf(mSet, curve);
                    kf.vec();  // root point
                    directions.push_back(mTransform.vector(kf.vec()));
                }
            }
            if (next == first) {
                break;
            }
            c = next;
        }
        if (any) {
            newell = newell + cross(previous, start);
        }
        return length(newell) / 2.0;
    }

    struct Ends {
        std::optional<Vec3> from;
        std::optional<Vec3> to;
        int curve = -1;
    };

    Ends edgeEnds(int edge) const {
        Fields f(mSet, edge);
        Ends e;
        const int start = f.pointer();
        if (f.nextIs(Token::Kind::Number)) {
            f.skip(1);
        }
        const int end = f.pointer();
        if (f.nextIs(Token::Kind::Number)) {
            f.skip(1);
        }
        f.pointer();  // coedge
        e.curve = f.pointer();
        const bool reversed = f.reversed();
        e.from = vertexPoint(start);
        e.to = vertexPoint(end);
        (void)reversed;  // the edge's sense along its curve changes no end point
        return e;
    }

    std::optional<Vec3> vertexPoint(int vertex) const {
        if (!is(vertex, RecordType::Vertex)) {
            return std::nullopt;
        }
        Fields f(mSet, vertex);
        f.pointer();  // edge
        if (f.nextIs(Token::Kind::Number)) {
            f.skip(1);
        }
        const int point = f.pointer();
        if (!is(point, RecordType::Point)) {
            return std::nullopt;
        }
        Fields pf(mSet, point);
        return pf.vec();
    }

    const RecordSet& mSet;
    std::vector<std::uint8_t> mSeen;
    Transform mTransform;
    std::vector<FaceFrames> mFaces;
};

}  // namespace

bool sameAxes(const Frame& a, const Frame& b) {
    constexpr double parallel = 1.0 - 1e-12;
    int matched = 0;
    for (const Vec3& u : b.axes) {
        for (const Vec3& v : a.axes) {
            if (std::fabs(dot(u, v)) >= parallel) {
                ++matched;
                break;
            }
        }
    }
    return matched == 3;
}

std::vector<Frame> bodyFrames(const RecordSet& set, std::size_t limit) {
    std::vector<FaceFrames> faces = FaceWalker(set).run();
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceFrames& a, const FaceFrames& b) { return a.area > b.area; });
    std::vector<Frame> out;
    for (const FaceFrames& face : faces) {
        for (const Frame& f : face.frames) {
            if (out.size() >= limit) {
                return out;
            }
            if (std::none_of(out.begin(), out.end(),
                             [&](const Frame& g) { return sameAxes(f, g); })) {
                out.push_back(f);
            }
        }
    }
    return out;
}

Transform intoFrame(const Frame& frame) {
    // q_i = dot(axes[i], p): the rows of the transform are the columns of the axes.
    Transform t;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            t.rows[r][c] = frame.axes[c][r];
        }
    }
    return t;
}

}  // namespace acis
