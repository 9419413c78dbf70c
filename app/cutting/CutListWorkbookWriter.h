#pragma once

// Adds the cut-list workbook to the plan's writers, so that the plan
// window's Export menu offers it beside the library's own formats. Called
// once where the cutting commands are made; a second call replaces the first.
void registerCutListWorkbookWriter();
