#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Shapes.h"

namespace cad {

struct DrawingData;

// Draws like WireSink and cuts the picture into the pieces each entity draws,
// with the colour, linetype and lineweight each shows in. Inside a block
// reference an explicit one stays; by block takes the one of the reference
// that holds the entity; by layer takes the one of the entity's layer, and on
// layer "0" that of the layer the reference is on, level by level. In model
// space by block shows like by layer.
class PieceSink : public WireSink {
public:
    explicit PieceSink(const DrawingData& data) : mData(data) {}

    void text(const TextItem& item) override;
    void enter(std::uint32_t record) override;
    void leave() override;

    // The pieces up to what was drawn last.
    [[nodiscard]] std::vector<PicturePiece> takePieces();

private:
    struct Level {
        int color = 7;
        QString linetype;
        int lineweight = -3;
        QString layer;  // upper case; the reference's own for layer "0" inside it
    };

    void endPiece();
    [[nodiscard]] int layerColor(const QString& layer) const;

    const DrawingData& mData;
    std::vector<Level> mLevels;
    std::vector<PicturePiece> mPieces;
};

}  // namespace cad
