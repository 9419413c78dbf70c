#pragma once

#include <QSet>
#include <QString>

class DrawingLink;
class Tbase;

namespace dbgrid {
class SelectedRows;
}

// "Mark grain" and "Clear grain": the mark of the selected rows' parts, or of
// the current row's part when no row is selected, in the parts file and in
// the drawing.
class GrainCommands {
public:
    GrainCommands(Tbase& parts, const dbgrid::SelectedRows& selection, DrawingLink& link);

    void mark(bool grain);

private:
    Tbase& mParts;
    const dbgrid::SelectedRows& mSelection;
    DrawingLink& mLink;
};
