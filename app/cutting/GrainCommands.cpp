#include "GrainCommands.h"

#include <stdexcept>

#include "DrawingLink.h"
#include "PartBoards.h"
#include "SelectedRows.h"
#include "d_zak_pod.h"

GrainCommands::GrainCommands(Tbase& parts, const dbgrid::SelectedRows& selection, DrawingLink& link)
    : mParts(parts), mSelection(selection), mLink(link) {}

QSet<QString> GrainCommands::chosenHandles() const {
    dataset::Table& spec = mParts.spec;
    if (!spec.isActive()) {
        throw std::runtime_error("Cannot perform this operation on a closed dataset");
    }
    int handleField = -1;
    for (int i = 0; i < spec.fieldCount(); ++i) {
        if (spec.fieldDefs()[static_cast<std::size_t>(i)].name == QLatin1String("Handle")) {
            handleField = i;
        }
    }
    QSet<QString> handles;
    const auto take = [&](int row) {
        if (row >= 0) {
            const QString handle = spec.displayValue(row, handleField).toString();
            if (!handle.isEmpty()) {
                handles.insert(handle);
            }
        }
    };
    if (mSelection.count() == 0) {
        take(spec.currentRow());
    }
    for (int i = 0; i < mSelection.count(); ++i) {
        take(spec.indexOfBookmark(mSelection.at(i)));
    }
    return handles;
}

void GrainCommands::mark(bool grain) {
    const QSet<QString> handles = chosenHandles();
    if (handles.isEmpty()) {
        return;
    }
    PartBoards boards(mParts.tableFile());
    for (const QString& handle : handles) {
        boards.setGrain(handle, grain);
    }
    // Written into the drawing like a caption, so that the next scan reads it.
    mLink.StoreGrain(handles, grain);
}
