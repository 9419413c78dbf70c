#pragma once

#include <memory>

class QString;
class QWidget;
class Tbase;

namespace dbgrid {
class SelectedRows;
}
namespace spreadsheet {
class Factory;
class OpenError;
}  // namespace spreadsheet

// "Export all records" and "Export current records". A workbook that was
// written but that no program could show is a finished export: the window is
// told where it lies in an information box.
class ExportCommands {
public:
    ExportCommands(Tbase& parts, dbgrid::SelectedRows& selection, QWidget& window);
    ~ExportCommands();

    void exportAll();
    void exportSelected();

    // The spreadsheet program the commands write to: real .xlsx workbooks
    // shown by the desktop's default program, unless a test or a tool installs
    // another factory (null restores the default).
    void setSpreadsheets(std::unique_ptr<spreadsheet::Factory> factory);

private:
    spreadsheet::Factory& spreadsheets();

    Tbase& mParts;
    dbgrid::SelectedRows& mSelection;
    QWidget& mWindow;
    std::unique_ptr<spreadsheet::Factory> mFactory;
};

// Tells the user where a workbook that no program could show was saved: an
// information box named "WorkbookSavedBox" over the window.
void showWorkbookSaved(QWidget& window, const spreadsheet::OpenError& error);
