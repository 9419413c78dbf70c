#pragma once

#include "CutJob.h"

#include <QSizeF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace cutlist {

// A sheet of stickers, in millimetres. The default is the common A4 sheet of
// 3 x 8 labels of 70 x 37 mm, edge to edge.
struct LabelLayout {
    QSizeF page{210, 297};
    int columns = 3;
    int rows = 8;
    QSizeF label{70, 37};
    // From the page's left and top edge to the first label.
    double marginLeft = 0;
    double marginTop = 0.5;
    // Between neighbouring labels.
    double gapX = 0;
    double gapY = 0;
};

// What is wrong with a layout, naming the option that sets the value, or
// nothing.
[[nodiscard]] std::optional<std::string> labelLayoutError(const LabelLayout& layout);

// What one label says: one per copy of a placed part.
struct PartLabel {
    QString caption;
    // Finished length x width x thickness.
    QString size;
    QString material;
    // The banded edges, e.g. "PVC 2: L1 L2 W1", empty for none.
    QString edges;
    // The sheet's number in the plan and the part's number on that sheet,
    // both from 1, as the drawings show them.
    int sheet = 0;
    int number = 0;
    // What the QR code says, e.g. "Polka3;564x300x18;S2#5".
    QString code;
};

// The labels of every placed copy, sheet by sheet in the plan's order.
[[nodiscard]] std::vector<PartLabel> partLabels(const CutJob& job);

// Writes the labels as a PDF, as many pages as they need. The file appears
// only when complete; a plan without placed parts writes nothing. Throws
// ExportError.
void writeLabelsPdf(const CutJob& job, const LabelLayout& layout, const QString& path);

}  // namespace cutlist
