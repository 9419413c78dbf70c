/*
 * Edits the edge bands of the chosen parts. edit shows EdgesDialog with the band names from the
 * settings and each chosen part's edges, then hands an accepted choice to apply. apply reads the
 * settings and the stored parts again and works out each part's new edges. Only parts whose edges
 * change are written: to the parts store in one setEdges call, and to the drawing in one
 * StoreEdges call keyed by handle.
 */
#include "EdgeCommands.h"

#include <map>
#include <utility>
#include <vector>

#include "ChosenRows.h"
#include "CuttingSettings.h"
#include "DrawingLink.h"
#include "EdgesDialog.h"
#include "PartStore.h"
#include "SettingValues.h"
#include "d_zak_pod.h"

namespace {

// The stored parts of the chosen rows, in their order.
std::vector<Part> chosenParts(Tbase& parts, const std::vector<ChosenRow>& rows) {
    // The parts are indexed by row so they come out in the order of the chosen rows. A chosen row
    // with no stored part is skipped, and for a repeated row emplace keeps the first part.
    std::map<qint64, Part> byRow;
    for (Part& part : parts.store().readParts()) {
        byRow.emplace(part.row, std::move(part));
    }
    std::vector<Part> chosen;
    for (const ChosenRow& row : rows) {
        if (const auto part = byRow.find(row.row); part != byRow.end()) {
            chosen.push_back(part->second);
        }
    }
    return chosen;
}

}  // namespace

EdgeCommands::EdgeCommands(Tbase& parts, const dbgrid::SelectedRows& selection, DrawingLink& link,
                           QWidget& window)
    : mParts(parts), mSelection(selection), mLink(link), mWindow(window) {}

void EdgeCommands::edit() {
    // The settings are read first, so a wrong setting throws before any part is read or the dialog
    // opens.
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    const std::vector<Part> chosen = chosenParts(mParts, chosenRows(mParts.spec, mSelection));
    if (chosen.empty()) {
        return;
    }
    QStringList bands;
    for (const BandMaterial& band : settings.bands) {
        bands << band.name;
    }
    std::vector<PartEdges> edges;
    for (const Part& part : chosen) {
        edges.push_back(part.edges);
    }
    EdgesDialog dialog(bands, edges, &mWindow);
    if (dialog.exec() == QDialog::Accepted) {
        apply(dialog.choice());
    }
}

void EdgeCommands::apply(const EdgesChoice& choice) {
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    std::vector<std::pair<qint64, PartEdges>> changed;
    std::map<QString, PartEdges> drawing;
    for (const Part& part : chosenParts(mParts, chosenRows(mParts.spec, mSelection))) {
        const PartEdges edges = choice.applyTo(part.edges, settings.edgesFor(part.tip));
        if (edges == part.edges) {
            continue;
        }
        changed.emplace_back(part.row, edges);
        // Parts without a handle change only in the parts file.
        if (!part.handle.isEmpty()) {
            drawing[part.handle] = edges;
        }
    }
    if (changed.empty()) {
        return;
    }
    mParts.store().setEdges(changed);
    mLink.StoreEdges(drawing);
}
