// Finding outlines: each curve of a taken layer is walked into segments; a
// curve whose walk closes is an outline by itself, the others are pieces whose
// ends meet through a spatial hash and make chains.
#include "Outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "CadBusContract.h"
#include "DrawingData.h"
#include "Emitter.h"
#include "EntityTags.h"
#include "OutlineShape.h"

namespace cad {

QStringList annotationLayerWords() {
    QStringList words;
    for (const char* word : cadbus::members::kAnnotationLayerWords) {
        words.append(QString::fromLatin1(word));
    }
    return words;
}

std::vector<PlacedEntity> modelSpaceEntities(const DrawingData& data) {
    std::vector<PlacedEntity> all;
    all.reserve(data.modelSpace.size());
    for (const std::uint32_t record : data.modelSpace) {
        all.push_back({record, Affine{}, data.records[record].handle});
    }
    return all;
}

namespace {

constexpr double kStep = std::numbers::pi / 180.0;

// Walks what an entity draws into a Shape and notes the free ends of its
// open runs; an entity that draws loose points cannot be part of an outline.
class WalkSink : public Sink {
public:
    void points(std::span<const Vec3> pts, bool connected, bool closed) override {
        if (!connected) {
            loose = loose || !pts.empty();
            return;
        }
        for (std::size_t i = 1; i < pts.size(); ++i) {
            segment(pts[i - 1], pts[i]);
        }
        if (pts.size() > 2 && closed) {
            segment(pts.back(), pts.front());
        } else if (pts.size() >= 2 && !closed) {
            ends.push_back(pts.front());
            ends.push_back(pts.back());
        }
    }
    void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) override {
        shape.arcs.push_back({c, u, v, t0, t1});
        auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
        const int steps = std::clamp(static_cast<int>(std::ceil((t1 - t0) / kStep)), 1, 720);
        Vec3 previous = at(t0);
        for (int i = 1; i <= steps; ++i) {
            const Vec3 next = i == steps ? at(t1) : at(t0 + (t1 - t0) * i / steps);
            segment(previous, next);
            previous = next;
        }
        if (t1 - t0 < 2.0 * std::numbers::pi - 1e-9) {
            ends.push_back(at(t0));
            ends.push_back(at(t1));
        }
    }
    void spline(const SplineData& s) override {
        if (!validSpline(s)) {
            loose = true;
            return;
        }
        const double u0 = s.knots[static_cast<std::size_t>(s.degree)];
        const double u1 = s.knots[s.points.size()];
        const int steps = std::clamp(static_cast<int>(8 * s.points.size()), 16, 4000);
        Vec3 previous = splinePoint(s, u0);
        const Vec3 first = previous;
        for (int i = 1; i <= steps; ++i) {
            const Vec3 next = splinePoint(s, i == steps ? u1 : u0 + (u1 - u0) * i / steps);
            segment(previous, next);
            previous = next;
        }
        ends.push_back(first);
        ends.push_back(previous);
    }

    Shape shape;
    std::vector<Vec3> ends;
    bool loose = false;

private:
    void segment(Vec3 a, Vec3 b) {
        shape.segments.push_back(a);
        shape.segments.push_back(b);
    }
};

// The ends that do not meet another end of the same entity within gap.
std::vector<Vec3> freeEnds(const std::vector<Vec3>& ends, double gap) {
    std::vector<bool> met(ends.size(), false);
    std::vector<Vec3> free;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (met[i]) {
            continue;
        }
        for (std::size_t j = i + 1; j < ends.size() && !met[i]; ++j) {
            if (!met[j] && length(ends[i] - ends[j]) <= gap) {
                met[i] = met[j] = true;
            }
        }
        if (!met[i]) {
            free.push_back(ends[i]);
        }
    }
    return free;
}

double extent(const Shape& shape) {
    Box box;
    for (const Vec3& p : shape.segments) {
        box.add(p);
    }
    return box.isEmpty() ? 0.0 : length(box.max - box.min);
}

// The point halfway along the walk, the same whichever way it was drawn.
Vec3 middle(const Shape& shape) {
    const std::vector<Vec3>& s = shape.segments;
    const std::size_t count = s.size() / 2;
    if (count % 2 == 1) {
        const std::size_t k = count / 2;
        return (s[2 * k] + s[2 * k + 1]) * 0.5;
    }
    return s[count];
}

bool takesLayer(const QString& layer, const OutlineOptions& options) {
    if (!options.layers.isEmpty()) {
        return options.layers.contains(layer, Qt::CaseInsensitive);
    }
    return std::none_of(options.leftOut.begin(), options.leftOut.end(), [&](const QString& word) {
        return !word.isEmpty() && layer.contains(word, Qt::CaseInsensitive);
    });
}

// Whether the kind may be part of an outline; an entity with a thickness is
// a part of its own kind.
bool curveKind(const DrawingData& data, std::uint32_t record, const EntityTags& tags) {
    switch (data.records[record].kind) {
        case EntityKind::Line:
        case EntityKind::Arc:
        case EntityKind::Circle:
        case EntityKind::LwPolyline:
            return tags.realOr(39, 0.0) == 0.0;
        case EntityKind::Ellipse:
        case EntityKind::Spline:
            return true;
        case EntityKind::Polyline:
            // 3D polylines and meshes are not drawn in a plane.
            return tags.realOr(39, 0.0) == 0.0 && (tags.integerOr(70, 0) & (8 | 16 | 64)) == 0;
        default:
            return false;
    }
}

struct Piece {
    OutlineMember member;
    Shape shape;
    bool straight = false;  // a single straight segment
    std::uint32_t node[2] = {0, 0};
    int twinOf = -1;  // the piece it repeats
    std::vector<OutlineMember> twins;
};

// Ends within gap of each other become one node. The ends are hashed into
// cells at least as wide as the gap, so that only an end's own cell and, near
// its borders, the next ones are looked at; the cells are kept sorted, which
// reads faster than a map of lists.
class EndJoiner {
public:
    EndJoiner(const std::vector<Vec3>& ends, double gap)
        : mEnds(ends), mGap(gap), mCell(std::max(16.0 * gap, 1e-9)), mParent(ends.size()) {
        mSorted.reserve(ends.size());
        for (std::uint32_t i = 0; i < ends.size(); ++i) {
            mParent[i] = i;
            mSorted.push_back({keyOf(cellOf(ends[i])), i});
        }
        std::sort(mSorted.begin(), mSorted.end());
        // Ends of one cell lie side by side: they meet without a search.
        for (std::size_t i = 0; i < mSorted.size();) {
            std::size_t j = i;
            while (j < mSorted.size() && mSorted[j].key == mSorted[i].key) {
                for (std::size_t k = i; k < j; ++k) {
                    if (length(mEnds[mSorted[k].end] - mEnds[mSorted[j].end]) <= mGap) {
                        unite(mSorted[k].end, mSorted[j].end);
                    }
                }
                ++j;
            }
            i = j;
        }
        for (std::uint32_t i = 0; i < ends.size(); ++i) {
            joinNeighbours(i);
        }
    }

    [[nodiscard]] std::uint32_t root(std::uint32_t i) {
        while (mParent[i] != i) {
            mParent[i] = mParent[mParent[i]];
            i = mParent[i];
        }
        return i;
    }

private:
    using Cell = std::array<long long, 3>;
    // Sorted by a hash of the cell, which compares faster than the cell;
    // cells that share a hash only add candidates.
    struct Entry {
        std::uint64_t key;
        std::uint32_t end;
        friend bool operator<(const Entry& a, const Entry& b) {
            return a.key < b.key || (a.key == b.key && a.end < b.end);
        }
    };

    static std::uint64_t keyOf(const Cell& c) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (const long long v : c) {
            h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        return h;
    }

    // The grid is shifted by an odd fraction of a cell, so that round
    // coordinates, which most ends have, lie inside cells, not on borders.
    [[nodiscard]] Cell cellOf(Vec3 p) const {
        return {static_cast<long long>(std::floor(p.x / mCell + kShift)),
                static_cast<long long>(std::floor(p.y / mCell + kShift)),
                static_cast<long long>(std::floor(p.z / mCell + kShift))};
    }

    // An end near a border of its cell meets those of the next cells.
    void joinNeighbours(std::uint32_t index) {
        const Vec3 p = mEnds[index];
        const Cell base = cellOf(p);
        int low[3], high[3];
        bool near = false;
        for (int a = 0; a < 3; ++a) {
            const double inCell =
                (p[a] / mCell + kShift - static_cast<double>(base[static_cast<std::size_t>(a)])) *
                mCell;
            low[a] = inCell <= mGap ? -1 : 0;
            high[a] = inCell >= mCell - mGap ? 1 : 0;
            near = near || low[a] != 0 || high[a] != 0;
        }
        if (!near) {
            return;
        }
        for (int dx = low[0]; dx <= high[0]; ++dx) {
            for (int dy = low[1]; dy <= high[1]; ++dy) {
                for (int dz = low[2]; dz <= high[2]; ++dz) {
                    if (dx == 0 && dy == 0 && dz == 0) {
                        continue;
                    }
                    const std::uint64_t key = keyOf({base[0] + dx, base[1] + dy, base[2] + dz});
                    auto it = std::lower_bound(mSorted.begin(), mSorted.end(), Entry{key, 0});
                    for (; it != mSorted.end() && it->key == key; ++it) {
                        if (length(mEnds[it->end] - p) <= mGap) {
                            unite(index, it->end);
                        }
                    }
                }
            }
        }
    }

    void unite(std::uint32_t a, std::uint32_t b) {
        a = root(a);
        b = root(b);
        if (a != b) {
            mParent[std::max(a, b)] = std::min(a, b);
        }
    }

    static constexpr double kShift = 0.381966;
    const std::vector<Vec3>& mEnds;
    double mGap;
    double mCell;
    std::vector<std::uint32_t> mParent;
    std::vector<Entry> mSorted;
};

struct Collected {
    std::vector<ClosedOutline> closed;
    std::vector<Piece> pieces;
    std::vector<Vec3> ends;  // two per piece
};

Collected collect(const DrawingData& data, std::span<const PlacedEntity> entities,
                  const OutlineOptions& options) {
    Collected out;
    // Drawings hold few layers: each is decoded and judged once.
    struct LayerSeen {
        std::string raw;
        QString name;
        bool taken = false;
    };
    std::vector<LayerSeen> layers;
    for (const PlacedEntity& placed : entities) {
        const EntityTags tags = data.entityTags(placed.record);
        if (!curveKind(data, placed.record, tags)) {
            continue;
        }
        const std::size_t layerAt = tags.find(8);
        const std::string_view raw = layerAt < tags.size() ? tags.text(layerAt) : "0";
        auto seen = std::find_if(layers.begin(), layers.end(),
                                 [&](const LayerSeen& l) { return l.raw == raw; });
        if (seen == layers.end()) {
            QString name = data.decode(raw);
            const bool taken = takesLayer(name, options);
            seen = layers.insert(layers.end(), {std::string(raw), std::move(name), taken});
        }
        if (!seen->taken) {
            continue;
        }
        QString layer = seen->name;
        WalkSink sink;
        if (data.records[placed.record].kind == EntityKind::Line) {
            // Most of a flat drawing: its two points are all there is to it.
            const Vec3 ends[2] = {placed.map.apply(tags.pointOr(10, {})),
                                  placed.map.apply(tags.pointOr(11, {}))};
            sink.points(ends, true, false);
        } else {
            try {
                Emitter emitter(data, sink, true);
                emitter.transformed(placed.map, [&] { emitter.entity(placed.record); });
            } catch (const NoExtents&) {
                continue;
            }
        }
        if (sink.loose || sink.shape.segments.empty()) {
            continue;
        }
        const std::vector<Vec3> free = freeEnds(sink.ends, options.gap);
        OutlineMember member{placed.handle, std::move(layer)};
        const double size = extent(sink.shape);
        if (free.empty()) {
            // Zero-length lines close on themselves but draw nothing.
            if (size > options.gap) {
                out.closed.push_back({{std::move(member)}, std::move(sink.shape)});
            }
        } else if (free.size() == 2) {
            Piece piece;
            piece.member = std::move(member);
            piece.straight = sink.shape.segments.size() == 2 && sink.shape.arcs.empty();
            piece.shape = std::move(sink.shape);
            out.pieces.push_back(std::move(piece));
            out.ends.push_back(free[0]);
            out.ends.push_back(free[1]);
        }
    }
    return out;
}

// Joins the pieces into chains: closed ones go to collected.closed, open
// ones are counted in scan.
void chain(Collected& c, const OutlineOptions& options, OutlineScan& scan) {
    std::vector<Piece>& pieces = c.pieces;
    EndJoiner joiner(c.ends, options.gap);
    // Nodes: the roots of the ends, numbered densely.
    std::vector<std::uint32_t> nodeOfRoot(c.ends.size(), UINT32_MAX);
    std::vector<Vec3> nodeAt;
    for (std::uint32_t i = 0; i < c.ends.size(); ++i) {
        const std::uint32_t r = joiner.root(i);
        if (nodeOfRoot[r] == UINT32_MAX) {
            nodeOfRoot[r] = static_cast<std::uint32_t>(nodeAt.size());
            nodeAt.push_back(c.ends[r]);
        }
        pieces[i / 2].node[i % 2] = nodeOfRoot[r];
    }

    // A piece whose ends meet each other closes by itself; one drawn again
    // between the same nodes through the same middle is a twin.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> between;
    between.reserve(pieces.size());
    for (std::uint32_t p = 0; p < pieces.size(); ++p) {
        Piece& piece = pieces[p];
        if (piece.node[0] == piece.node[1]) {
            if (extent(piece.shape) > options.gap) {
                c.closed.push_back({{piece.member}, std::move(piece.shape)});
            }
            piece.twinOf = -2;
            continue;
        }
        const std::uint64_t a = std::min(piece.node[0], piece.node[1]);
        const std::uint64_t b = std::max(piece.node[0], piece.node[1]);
        between.push_back({(a << 32) | b, p});
    }
    std::sort(between.begin(), between.end());
    std::vector<std::uint32_t> live;
    for (std::size_t i = 0; i < between.size();) {
        std::size_t j = i;
        while (j < between.size() && between[j].first == between[i].first) {
            ++j;
        }
        for (std::size_t k = i; k < j; ++k) {
            Piece& piece = pieces[between[k].second];
            const Vec3 mid = middle(piece.shape);
            for (std::size_t m = i; m < k; ++m) {
                Piece& other = pieces[between[m].second];
                if (other.twinOf == -1 && length(middle(other.shape) - mid) <= options.gap) {
                    piece.twinOf = static_cast<int>(between[m].second);
                    other.twins.push_back(piece.member);
                    break;
                }
            }
            if (piece.twinOf == -1) {
                live.push_back(between[k].second);
            }
        }
        i = j;
    }
    std::sort(live.begin(), live.end());

    // Chains: the pieces joined through their nodes.
    std::vector<std::uint32_t> parent(nodeAt.size()), degree(nodeAt.size(), 0);
    for (std::uint32_t n = 0; n < parent.size(); ++n) {
        parent[n] = n;
    }
    auto root = [&](std::uint32_t n) {
        while (parent[n] != n) {
            parent[n] = parent[parent[n]];
            n = parent[n];
        }
        return n;
    };
    for (const std::uint32_t p : live) {
        const std::uint32_t a = root(pieces[p].node[0]), b = root(pieces[p].node[1]);
        parent[std::max(a, b)] = std::min(a, b);
        ++degree[pieces[p].node[0]];
        ++degree[pieces[p].node[1]];
    }
    // The pieces by their chain, in the order of the chains' first nodes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byChain;
    byChain.reserve(live.size());
    for (const std::uint32_t p : live) {
        byChain.push_back({root(pieces[p].node[0]), p});
    }
    std::sort(byChain.begin(), byChain.end());
    std::vector<std::uint32_t> members;
    for (std::size_t i = 0; i < byChain.size();) {
        std::size_t j = i;
        members.clear();
        while (j < byChain.size() && byChain[j].first == byChain[i].first) {
            members.push_back(byChain[j++].second);
        }
        i = j;
        // Every node met an even number of times: the chain closes (it may
        // cross itself at a node).
        std::vector<std::uint32_t> loose;
        for (const std::uint32_t p : members) {
            for (const std::uint32_t n : pieces[p].node) {
                if (degree[n] % 2 == 1 && std::find(loose.begin(), loose.end(), n) == loose.end()) {
                    loose.push_back(n);
                }
            }
        }
        if (loose.empty()) {
            ClosedOutline outline;
            for (const std::uint32_t p : members) {
                outline.members.push_back(pieces[p].member);
                outline.members.insert(outline.members.end(), pieces[p].twins.begin(),
                                       pieces[p].twins.end());
                outline.shape.append(pieces[p].shape);
            }
            c.closed.push_back(std::move(outline));
            continue;
        }
        // A lone straight line (a centre line, a drill mark's stroke) was
        // never meant to close.
        if (members.size() == 1 && pieces[members.front()].straight) {
            continue;
        }
        ++scan.openChains;
        double gap = HUGE_VAL;
        Vec3 at;
        for (std::size_t i = 0; i < loose.size(); ++i) {
            for (std::size_t j = i + 1; j < loose.size(); ++j) {
                const double d = length(nodeAt[loose[i]] - nodeAt[loose[j]]);
                if (d < gap) {
                    gap = d;
                    at = (nodeAt[loose[i]] + nodeAt[loose[j]]) * 0.5;
                }
            }
        }
        if (std::isfinite(gap) && (scan.openChains == 1 || gap > scan.largestGap)) {
            scan.largestGap = gap;
            scan.gapAt = at;
        }
    }
}

}  // namespace

OutlineScan findOutlines(const DrawingData& data, std::span<const PlacedEntity> entities,
                         const OutlineOptions& options) {
    OutlineScan scan;
    Collected collected = collect(data, entities, options);
    chain(collected, options, scan);
    nestOutlines(collected.closed, options, scan);
    return scan;
}

const OutlineScan& Drawing::outlines(const OutlineOptions& options) const {
    if (!mData->outlines || !(mData->outlines->options == options)) {
        const std::vector<PlacedEntity> entities = modelSpaceEntities(*mData);
        mData->outlines =
            DrawingData::OutlineCache{options, findOutlines(*mData, entities, options)};
    }
    return mData->outlines->scan;
}

}  // namespace cad
