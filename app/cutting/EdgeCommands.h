#pragma once

class DrawingLink;
class QWidget;
class Tbase;
struct EdgesChoice;

namespace dbgrid {
class SelectedRows;
}

// "Edges…": the edges of the selected rows' parts, or of the current row's
// part when no row is selected, in the parts file and in the drawing.
class EdgeCommands {
public:
    EdgeCommands(Tbase& parts, const dbgrid::SelectedRows& selection, DrawingLink& link,
                 QWidget& window);

    // Shows the dialog for the chosen parts and applies what it gives.
    void edit();
    // Gives each chosen part its edges by the choice. Only parts whose edges
    // change are written: to the parts file, and to the drawing in one walk.
    void apply(const EdgesChoice& choice);

private:
    Tbase& mParts;
    const dbgrid::SelectedRows& mSelection;
    DrawingLink& mLink;
    QWidget& mWindow;
};
