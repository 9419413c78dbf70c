/*
 * Puts a sheet's cuts in the order a saw makes them and tracks which rectangular piece of the
 * sheet each cut splits. ordered() sorts cuts by stage and groups later-stage cuts by the
 * first-stage strip they fall in. sawOrder() starts with the whole sheet as one piece. For each
 * cut it finds the piece the cut runs right across and replaces that piece by the pieces left on
 * either side of the kerf. Each SawCut records its number, the piece, the blade's offset in it and
 * the index of the cut that made the piece.
 */
#include "CutSequence.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace cutlist {

namespace {

// Tolerance for comparing millimetre coordinates that went through arithmetic.
constexpr double kEps = 1e-6;

// Equal x at both ends means a cut parallel to y, so its position is its x.
bool runsAlongY(const Cut& cut) {
    return std::fabs(cut.x1 - cut.x2) <= kEps;
}

// Where a cut lies across its direction, and the span it runs.
double at(const Cut& cut) {
    return runsAlongY(cut) ? cut.x1 : cut.y1;
}
double spanLow(const Cut& cut) {
    return runsAlongY(cut) ? std::min(cut.y1, cut.y2) : std::min(cut.x1, cut.x2);
}
double spanHigh(const Cut& cut) {
    return runsAlongY(cut) ? std::max(cut.y1, cut.y2) : std::max(cut.x1, cut.x2);
}

// alongX picks the rect's x extent, x to x + length; otherwise its y extent, y to y + width.
double low(const Rect& r, bool alongX) {
    return alongX ? r.x : r.y;
}
double high(const Rect& r, bool alongX) {
    return alongX ? r.x + r.length : r.y + r.width;
}

// The saw's order: trim, first stage, then per strip by stage. Within one
// group the packer's order stands.
std::vector<Cut> ordered(const Sheet& sheet) {
    std::vector<double> strips;
    bool stripsAlongX = true;
    for (const Cut& cut : sheet.cuts) {
        // Each stage-1 cut's position is a strip boundary. The last such cut's direction decides
        // the axis along which strips are measured.
        if (cut.stage == 1) {
            strips.push_back(at(cut));
            stripsAlongX = runsAlongY(cut);
        }
    }
    std::sort(strips.begin(), strips.end());
    struct Keyed {
        std::tuple<int, long, int> key;
        Cut cut;
    };
    std::vector<Keyed> keyed;
    for (const Cut& cut : sheet.cuts) {
        if (cut.stage <= 1) {
            // Stages 0 and 1 get keys (stage, 0, 0), so they sort ahead of every later cut, with
            // stage 0 first.
            keyed.push_back({{cut.stage, 0L, 0}, cut});
            continue;
        }
        const double middle = stripsAlongX ? (cut.x1 + cut.x2) / 2 : (cut.y1 + cut.y2) / 2;
        // Index of the first boundary at or past the cut's midpoint. With boundaries 300 and 600,
        // a cut centred at 450 falls in strip 1 and one at 700 in strip 2.
        const long strip = std::lower_bound(strips.begin(), strips.end(), middle) - strips.begin();
        keyed.push_back({{2, strip, cut.stage}, cut});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<Cut> cuts;
    for (const Keyed& k : keyed) {
        cuts.push_back(k.cut);
    }
    return cuts;
}

}  // namespace

std::vector<SawCut> sawOrder(const Sheet& sheet, double kerf) {
    struct Piece {
        Rect rect;
        int parent = -1;
    };
    std::vector<Piece> pieces{{Rect{0, 0, sheet.length, sheet.width}, -1}};
    std::vector<SawCut> result;
    for (const Cut& cut : ordered(sheet)) {
        SawCut saw;
        // Saw cuts are numbered from 1 in the order they are listed.
        saw.n = static_cast<int>(result.size()) + 1;
        saw.stage = cut.stage;
        saw.cut = cut;
        saw.acrossLength = runsAlongY(cut);
        const bool alongX = saw.acrossLength;  // the axis the cut's position runs on
        const double c = at(cut);
        // The piece the cut lies in and runs right across. A cut less than
        // half a kerf beyond a piece's edge takes the sliver left there, which
        // is narrower than the blade.
        auto found = pieces.end();
        for (const double reach : {0.0, kerf / 2}) {
            for (auto it = pieces.begin(); it != pieces.end() && found == pieces.end(); ++it) {
                const Rect& r = it->rect;
                const bool inside =
                    c >= low(r, alongX) - reach - kEps && c <= high(r, alongX) + reach + kEps;
                const bool across = spanLow(cut) <= low(r, !alongX) + kEps &&
                                    spanHigh(cut) >= high(r, !alongX) - kEps &&
                                    spanHigh(cut) - spanLow(cut) <=
                                        high(r, !alongX) - low(r, !alongX) + kerf + kEps;
                if (inside && across) {
                    found = it;
                }
            }
        }
        // A cut that crosses no piece is still listed, but without a piece, parent or position set
        // here.
        if (found != pieces.end()) {
            const Rect r = found->rect;
            saw.piece = r;
            saw.crossesPiece = true;
            saw.parent = found->parent;
            // Offset of the blade's near side from the piece's low edge, never below 0.
            saw.position = std::max(0.0, c - kerf / 2 - low(r, alongX));
            pieces.erase(found);
            // The kerf clipped to the piece. For a piece from 0 to 1000 with kerf 4 and a cut at
            // 500, it spans 498 to 502, leaving pieces 0–498 and 502–1000.
            const double cutLow = std::min(c - kerf / 2, high(r, alongX));
            const double cutHigh = std::max(c + kerf / 2, low(r, alongX));
            const int self = static_cast<int>(result.size());
            // A remainder thinner than kEps is dropped rather than kept as a piece.
            if (cutLow - low(r, alongX) > kEps) {
                Rect first = r;
                (alongX ? first.length : first.width) = cutLow - low(r, alongX);
                // parent is this cut's index in result, which is its number minus one.
                pieces.push_back({first, self});
            }
            if (high(r, alongX) - cutHigh > kEps) {
                Rect second = r;
                (alongX ? second.x : second.y) = cutHigh;
                (alongX ? second.length : second.width) = high(r, alongX) - cutHigh;
                pieces.push_back({second, self});
            }
        }
        result.push_back(saw);
    }
    return result;
}

}  // namespace cutlist
