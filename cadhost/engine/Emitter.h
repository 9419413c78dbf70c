#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "DrawingData.h"
#include "EntityTags.h"
#include "Shapes.h"

namespace cad {

// Walks an entity's geometry (into blocks, for references) and hands it,
// mapped to world space, to a sink. Throws NoExtents when it cannot.
class Emitter {
public:
    Emitter(const DrawingData& data, Sink& sink, bool forBox)
        : d(data), mSink(sink), mForBox(forBox) {}

    void entity(std::uint32_t record);

    // For the per-type readers: geometry in the current coordinates.
    void points(std::span<const Vec3> pts, bool connected, bool closed);
    void point(Vec3 p) { points({&p, 1}, false, false); }
    void segment(Vec3 a, Vec3 b) {
        const Vec3 pts[2] = {a, b};
        points(pts, true, false);
    }
    void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1);
    void spline(SplineData s);
    // For the view only: a text in the current coordinates, and the loops of a
    // filled area (see Sink).
    void text(TextItem item);
    void nextLoop() { mSink.nextLoop(); }
    void endFill() { mSink.endFill(); }
    // Whether the walk measures a box (true) or draws (false).
    [[nodiscard]] bool forBox() const { return mForBox; }
    // Emits the edges of a face (a closed ring of corners) that are visible:
    // visible[i] tells whether the edge from corner i to the next one shows.
    void faceEdges(std::span<const Vec3> corners, const std::vector<bool>& visible);
    // Runs emit twice, the second time moved by `offset` (thickness).
    template <typename F>
    void extruded(Vec3 offset, F&& draw) {
        draw();
        if (offset == Vec3{}) {
            return;
        }
        const Affine saved = mMatrix;
        mMatrix = mMatrix * Affine::translation(offset);
        draw();
        mMatrix = saved;
    }
    template <typename F>
    void transformed(const Affine& local, F&& draw) {
        const Affine saved = mMatrix;
        mMatrix = mMatrix * local;
        draw();
        mMatrix = saved;
    }

    // The entities of a block, mapped by `local`; MINSERT arrays repeat it.
    // A box takes the block's measure from the drawing's cache.
    void block(const QString& name, const Affine& local, bool attributesFollow);
    void blockArray(const QString& name, const Affine& local, Vec3 columnStep, Vec3 rowStep,
                    long long columns, long long rows);
    // The vertices or attributes after a POLYLINE or INSERT.
    [[nodiscard]] std::vector<EntityTags> children(std::uint32_t record) const;
    // A dimension's block, or its own points when the block cannot be measured.
    void blockOrPoints(const QString& name, const Affine& local, std::vector<Vec3> fallback);
    // Reads what the block draws for the cache, charging the cache's budget.
    void record(BlockBoxes& cache, BlockContent& out, std::int32_t block);
    // Whether the drawing's budget for block contents is spent.
    [[nodiscard]] bool budgetSpent() const { return d.blockBoxes.spent(); }

    const DrawingData& d;
    std::uint32_t currentRecord = 0;
    double textHeightFallback = 2.5;

private:
    void tick(std::size_t n);
    // The entities of the block in the current coordinates.
    void contents(std::int32_t index);
    // Keeps an ACIS body of the block being read, to be measured by its geometry.
    void recordBody(std::uint32_t record);

    Sink& mSink;
    bool mForBox;
    Affine mMatrix;
    std::vector<std::int32_t> mStack;  // blocks being expanded
    std::size_t mWork = 0;
    BlockBoxes* mFilling = nullptr;      // the cache this emitter works for
    BlockContent* mRecording = nullptr;  // where references go while reading a block
};

// Per-type readers: curves and polylines (CurveShapes.cpp), references and
// other entities made of parts (CompositeShapes.cpp), texts (TextShapes.cpp)
// and hatches (HatchShapes.cpp).
void emitCurve(Emitter& e, const EntityTags& tags, EntityKind kind);
void emitPolyline(Emitter& e, const EntityTags& tags, std::uint32_t record);
void emitComposite(Emitter& e, const EntityTags& tags, EntityKind kind, std::uint32_t record);
void emitText(Emitter& e, const EntityTags& tags, EntityKind kind);
void emitHatch(Emitter& e, const EntityTags& tags);
// An ACIS body by its edges (AcisBodies.cpp); throws NoExtents when unreadable.
void emitAcisEdges(Emitter& e, std::uint32_t record);
// A 2D path in the current plane: straight or bulged segments, optionally wide
// (start and end width per vertex) (CurveShapes.cpp).
void emitBulgePath(Emitter& e, const std::vector<Vec3>& pts, const std::vector<double>& bulges,
                   bool closed, const std::vector<std::pair<double, double>>* widths);

}  // namespace cad
