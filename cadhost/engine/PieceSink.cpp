#include "PieceSink.h"

#include <cmath>
#include <cstdlib>

#include "DrawingData.h"

namespace cad {

void PieceSink::text(const TextItem& item) {
    // A text that cannot be placed is left out here, so that the pieces count
    // only what the picture keeps.
    const TextFrame& f = item.frame;
    if (isFinite(f.x) && isFinite(f.y) && isFinite(f.origin) && std::isfinite(item.height)) {
        WireSink::text(item);
    }
}

int PieceSink::layerColor(const QString& layer) const {
    const auto it = mData.layerColor.find(layer);
    const int c = it != mData.layerColor.end() ? std::abs(it->second) : 7;
    return c >= 1 && c <= 255 ? c : 7;
}

void PieceSink::enter(std::uint32_t record) {
    endPiece();
    const Entity& entity = mData.entities[record];
    const QString own = entity.layer().toUpper();
    const bool nested = !mLevels.empty();
    Level level;
    level.layer = nested && own == QLatin1String("0") ? mLevels.back().layer : own;
    const int c = entity.color();
    if (c >= 1 && c <= 255) {
        level.color = c;
    } else if (c == 0 && nested) {
        level.color = mLevels.back().color;
    } else {
        level.color = layerColor(level.layer);
    }
    mLevels.push_back(std::move(level));
}

void PieceSink::leave() {
    endPiece();
    if (!mLevels.empty()) {
        mLevels.pop_back();
    }
}

void PieceSink::endPiece() {
    const PicturePiece last = mPieces.empty() ? PicturePiece{} : mPieces.back();
    if (lines.size() == last.lineEnd && texts.size() == last.textEnd &&
        fills.size() == last.fillEnd) {
        return;
    }
    mPieces.push_back(
        {lines.size(), texts.size(), fills.size(), mLevels.empty() ? 7 : mLevels.back().color});
}

std::vector<PicturePiece> PieceSink::takePieces() {
    endPiece();
    return std::move(mPieces);
}

}  // namespace cad
