#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>

// The four edges of a panel: L1 and L2 run along its length, W1 and W2 along
// its width. Each holds the name of the band glued onto it, empty for none.
enum class EdgeSide : std::size_t { L1, L2, W1, W2 };
inline constexpr std::size_t kEdgeCount = 4;
using PartEdges = std::array<QString, kEdgeCount>;

// One part as the program knows it: the eight fields of its row in the parts
// table, in the table's order, and what a scan learnt beside them. A field
// the row leaves empty (a row typed in by hand) is nothing.
struct Part {
    QString name;
    std::optional<int> amount;
    std::optional<double> x;  // length, mm
    std::optional<double> y;  // width, mm
    QString layer;
    QString tip;
    QString handle;
    std::optional<int> index;

    // The board: thickness in mm, and the material (the entity's layer);
    // nothing for a row that no scan measured.
    std::optional<double> thickness;
    QString material;
    // The grain written in the drawing; nothing when it holds none, so that
    // the part type decides.
    std::optional<bool> grain;
    // Length, width and thickness along the part's own axes, when the scan
    // measured it so.
    std::optional<std::array<double, 3>> ownSizes;
    // The handles of the block references from model space down to the part;
    // empty for a part that lies in model space itself.
    QStringList blockPath;
    PartEdges edges;

    // The row's identity in the table; 0 for a part not stored yet.
    qint64 row = 0;

    [[nodiscard]] bool hasBoard() const { return thickness.has_value(); }
    [[nodiscard]] const QString& edge(EdgeSide side) const {
        return edges[static_cast<std::size_t>(side)];
    }
};
