#pragma once

class QWidget;

namespace dataset {
class Table;
}
namespace dbgrid {
class DBGrid;
}

// "Select all", "Unselect", "Invert" and "Delete select records" on the
// grid's selected rows, and the summary of the selection.
class SelectionCommands {
public:
    SelectionCommands(dataset::Table& table, dbgrid::DBGrid& grid);

    void selectAll();
    void invert();
    void unselect();
    // Asks first, over parent; false when the user keeps the rows.
    bool deleteSelected(QWidget* parent);

    // The pieces and the area of the selected rows; each step is a real move
    // of the cursor, so the drawing follows it.
    struct Summary {
        int amount = 0;
        double squareMetres = 0;
    };
    [[nodiscard]] Summary summary();

private:
    dataset::Table& mTable;
    dbgrid::DBGrid& mGrid;
};
