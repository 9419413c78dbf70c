/*
 * Adds four workshop columns after the grid's shown columns and fills three of them from a map of
 * parts keyed by row, reread from the parts store on each refresh. The cutting settings read
 * alongside decide which edge bands the Edges summary knows.
 */
#include "WorkshopColumns.h"

#include "DBGrid.h"
#include "DatasetError.h"
#include "Edges.h"
#include "PartStore.h"
#include "Profile.h"
#include "SettingValues.h"
#include "d_zak_pod.h"

namespace {
const QString kSection = QStringLiteral("view");
const QString kKey = QStringLiteral("workshop");
}  // namespace

WorkshopColumns::WorkshopColumns(dbgrid::DBGrid& grid, Tbase& parts) : mGrid(grid), mParts(parts) {}

bool WorkshopColumns::wanted() {
    // Only the stored text "1" turns the columns on; an absent key or any other value gives false.
    return profile::readString(settingsPath(), kSection, kKey, kNotSet) == QLatin1String("1");
}

void WorkshopColumns::remember() const {
    profile::writeString(settingsPath(), kSection, kKey,
                         mShown ? QStringLiteral("1") : QStringLiteral("0"));
}

void WorkshopColumns::setShown(bool shown) {
    if (shown == mShown) {
        return;
    }
    // Set before refresh(), which does nothing while mShown is false.
    mShown = shown;
    if (!shown) {
        mGrid.removeColumnsFrom(mFirstColumn);
        return;
    }
    // The new columns start after those already shown, so isEdgesColumn finds Edges at
    // mFirstColumn + 3 (Type, Thickness, Material, Edges).
    mFirstColumn = mGrid.columnCountShown();
    refresh();
    mGrid.addColumn(specfield::kTip, QStringLiteral("Type"), 70);
    mGrid.addValueColumn(QStringLiteral("Thickness"), 60, [this](qint64 row) -> QVariant {
        const Part* found = part(row);
        return found && found->thickness ? QVariant(decimalText(*found->thickness)) : QVariant();
    });
    mGrid.addValueColumn(QStringLiteral("Material"), 90, [this](qint64 row) -> QVariant {
        const Part* found = part(row);
        return found ? QVariant(found->material) : QVariant();
    });
    mGrid.addValueColumn(QStringLiteral("Edges"), 90, [this](qint64 row) -> QVariant {
        const Part* found = part(row);
        if (!found) {
            return {};
        }
        return edgesSummary(found->edges,
                            [this](const QString& band) { return mSettings.knowsBand(band); });
    });
}

void WorkshopColumns::refresh() {
    if (!mShown) {
        return;
    }
    // Cleared first, so a failed read leaves every value column empty rather than stale.
    mByRow.clear();
    try {
        mSettings = readCuttingSettings(settingsPath());
    } catch (const CuttingSettingsError&) {
        // Unreadable settings fall back to the defaults instead of stopping the refresh.
        mSettings = CuttingSettings();
    }
    try {
        for (Part& part : mParts.store().readParts()) {
            mByRow.emplace(part.row, std::move(part));
        }
    } catch (const dataset::DatasetError&) {
        // A file the store refuses shows its error where the list is used;
        // the columns stay empty.
    }
    mGrid.refreshValues();
}

const Part* WorkshopColumns::part(qint64 row) const {
    const auto found = mByRow.find(row);
    return found == mByRow.end() ? nullptr : &found->second;
}
