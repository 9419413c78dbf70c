#include "PlanDrawing.h"

#include <stdexcept>

namespace cutlist {

QString boardName(const Board&) {
    throw std::logic_error("boardName: not built yet");
}

void drawSheetPage(QPainter&, const QRectF&, const Plan&, const SheetPage&, const PlanTexts&) {
    throw std::logic_error("drawSheetPage: not built yet");
}

void drawSummary(QPainter&, const QRectF&, const Plan&, const PlanTexts&) {
    throw std::logic_error("drawSummary: not built yet");
}

}  // namespace cutlist
