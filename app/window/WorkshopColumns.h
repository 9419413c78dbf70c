#pragma once

#include <QtGlobal>

#include <map>

#include "CuttingSettings.h"
#include "Part.h"

class Tbase;

namespace dbgrid {
class DBGrid;
}

// The columns a workshop reads after the list's own eight: Type (the row's
// Tip, edited in place like any field), Thickness, Material and Edges, the
// last three from the parts file. Off until turned on; the choice is kept in
// setting.ini. Edges are edited in place through the Edges dialog, which a
// double click on the column opens.
class WorkshopColumns {
public:
    WorkshopColumns(dbgrid::DBGrid& grid, Tbase& parts);

    [[nodiscard]] bool shown() const { return mShown; }
    // Shows or hides the columns; the user's choice is kept in setting.ini.
    void setShown(bool shown);
    void remember() const;
    // Whether setting.ini asks for them.
    [[nodiscard]] static bool wanted();
    // Whether a grid column is the Edges column.
    [[nodiscard]] bool isEdgesColumn(int column) const {
        return mShown && column == mFirstColumn + 3;
    }
    // Reads the parts file again, for the values that changed outside the
    // grid (a scan, the Edges and grain commands).
    void refresh();

private:
    [[nodiscard]] const Part* part(qint64 row) const;

    dbgrid::DBGrid& mGrid;
    Tbase& mParts;
    bool mShown = false;
    int mFirstColumn = 0;
    std::map<qint64, Part> mByRow;
    CuttingSettings mSettings;
};
