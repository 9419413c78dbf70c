#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "CutInput.h"
#include "CutPlan.h"
#include "Spreadsheet.h"

class CutPlanWindow;
class QWidget;

// Makes the plan on the user-interface thread. When it takes longer than
// delayMs, a progress dialog over parent shows how far it is and lets the
// user cancel; a cancelled plan gives nothing.
[[nodiscard]] std::optional<cutlist::Plan> packWithProgress(const std::vector<cutlist::Part>& parts,
                                                            const cutlist::Settings& settings,
                                                            QWidget* parent, int delayMs = 500);

// The window of the last plan, or null before the first.
[[nodiscard]] CutPlanWindow* cutPlanWindow();

// Where the cut-list workbooks go and what shows them; a test names its own.
void setCutListWorkbookOptions(spreadsheet::XlsxOptions options);
