// "Mark grain" and "Clear grain": the mark of the selected rows' parts, or of
// the current row's part when no row is selected, in the drawing and in the
// parts file.
#include <QSet>

#include <stdexcept>

#include "AppPaths.h"
#include "DBGrid.h"
#include "Grain.h"
#include "LinkState.h"
#include "PartBoards.h"
#include "d_zak_pod.h"
#include "u_nspec.h"

namespace {

// The handles of the chosen rows, read without moving the cursor.
QSet<QString> chosenHandles() {
    dataset::Table& spec = base->spec;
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
    const dbgrid::SelectedRows& selected = NSpec->DBGrid1->selectedRows();
    if (selected.count() == 0) {
        take(spec.currentRow());
    }
    for (int i = 0; i < selected.count(); ++i) {
        take(spec.indexOfBookmark(selected.at(i)));
    }
    return handles;
}

void markGrain(bool grain) {
    const QSet<QString> handles = chosenHandles();
    if (handles.isEmpty()) {
        return;
    }
    PartBoards boards(dataFolder() + base->spec.tableName());
    for (const QString& handle : handles) {
        boards.setGrain(handle, grain);
    }
    // Written into the drawing like a caption, so that the next scan reads it.
    if (!LinkActive) {
        return;
    }
    const QList<qint16> codes{1001, 1000};
    const QVariantList values{kGrainApplication, grain ? kGrainMarked : kGrainUnmarked};
    try {
        const int count = ModelSpaceRef.call(QStringLiteral("Count")).toInt();
        for (int i = 0; i < count; ++i) {
            const automation::Object entity = ModelSpaceRef.callObject(QStringLiteral("Item"), {i});
            if (handles.contains(entity.call(QStringLiteral("Handle")).toString())) {
                entity.call(QStringLiteral("SetXData"), {QVariant::fromValue(codes), values});
            }
        }
    } catch (const automation::Error&) {
        showLinkMessage();
    }
}

}  // namespace

void TNSpec::GrainOnExecute() {
    markGrain(true);
}

void TNSpec::GrainOffExecute() {
    markGrain(false);
}
