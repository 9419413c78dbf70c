#include "PieceSink.h"

#include <cmath>
#include <cstdlib>

#include "DrawingData.h"
#include "EntityTags.h"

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
    const Level* outer = mLevels.empty() ? nullptr : &mLevels.back();
    Level level;
    level.layer = outer && own == QLatin1String("0") ? outer->layer : own;
    const auto styleIt = mData.layerStyle.find(level.layer);
    const LayerStyle layer = styleIt != mData.layerStyle.end() ? styleIt->second : LayerStyle{};

    const int c = entity.color();
    if (c >= 1 && c <= 255) {
        level.color = c;
    } else if (c == 0 && outer) {
        level.color = outer->color;
    } else {
        level.color = layerColor(level.layer);
    }

    const EntityTags tags = mData.entityTags(record);
    const std::size_t linetype = tags.find(6);
    level.linetype = linetype < tags.size() ? mData.decode(tags.text(linetype)).toUpper()
                                            : QStringLiteral("BYLAYER");
    if (level.linetype == QLatin1String("BYBLOCK") && outer) {
        level.linetype = outer->linetype;
    } else if (level.linetype == QLatin1String("BYLAYER") ||
               level.linetype == QLatin1String("BYBLOCK")) {
        level.linetype = layer.linetype;
    }

    int weight = -1;
    try {
        weight = static_cast<int>(tags.integerOr(370, -1));
    } catch (const NoExtents&) {
    }
    if (weight == -2 && outer) {
        level.lineweight = outer->lineweight;
    } else if (weight == -1 || weight == -2) {
        level.lineweight = layer.lineweight;
    } else {
        level.lineweight = weight;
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
    PicturePiece piece{lines.size(), texts.size(), fills.size()};
    if (!mLevels.empty()) {
        piece.color = mLevels.back().color;
        piece.linetype = mLevels.back().linetype;
        piece.lineweight = mLevels.back().lineweight;
    }
    mPieces.push_back(std::move(piece));
}

std::vector<PicturePiece> PieceSink::takePieces() {
    endPiece();
    return std::move(mPieces);
}

}  // namespace cad
