#include "GrainCommands.h"

#include "ChosenRows.h"
#include "DrawingLink.h"
#include "PartStore.h"
#include "d_zak_pod.h"

GrainCommands::GrainCommands(Tbase& parts, const dbgrid::SelectedRows& selection, DrawingLink& link)
    : mParts(parts), mSelection(selection), mLink(link) {}

void GrainCommands::mark(bool grain) {
    const std::vector<ChosenRow> chosen = chosenRows(mParts.spec, mSelection);
    if (chosen.empty()) {
        return;
    }
    std::vector<qint64> rows;
    QSet<QString> handles;
    for (const ChosenRow& row : chosen) {
        rows.push_back(row.row);
        if (!row.handle.isEmpty()) {
            handles.insert(row.handle);
        }
    }
    mParts.store().setGrain(rows, grain);
    // Written into the drawing like a caption, so that the next scan reads it.
    if (!handles.isEmpty()) {
        mLink.StoreGrain(handles, grain);
    }
}
