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
        // A part inside a block keeps its grain on its entity in the block
        // definition, as its captions.
        const QStringList path = mParts.store().blockPath(row.row);
        const QString target = path.isEmpty() ? row.handle : path.last();
        if (!target.isEmpty()) {
            handles.insert(target);
        }
    }
    mParts.store().setGrain(rows, grain);
    // Written into the drawing like a caption, so that the next scan reads it.
    if (!handles.isEmpty()) {
        mLink.StoreGrain(handles, grain);
    }
}
