#include "PlanDrawing.h"

#include <QCoreApplication>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace cutlist {

namespace {

QString mm(double v) {
    if (v == std::round(v)) {
        return QString::number(static_cast<long long>(v));
    }
    return QString::number(v, 'f', 1);
}

QString sizeText(double length, double width) {
    return mm(length) + QStringLiteral(" × ") + mm(width);
}

void setPixelSize(QPainter& painter, double size) {
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    painter.setFont(font);
}

// The largest font, up to most, at which every line fits width and all of
// them fit height; 0 when even a readable one does not.
double fittingSize(QPainter& painter, const QStringList& lines, double width, double height,
                   double most) {
    setPixelSize(painter, 100);
    const QFontMetricsF metrics(painter.font(), painter.device());
    double widest = 1;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const double byWidth = 100 * width * 0.9 / widest;
    const double byHeight = 100 * height * 0.85 / (metrics.height() * lines.size());
    const double size = std::min({most, byWidth, byHeight});
    return size < most * 0.2 ? 0 : size;
}

void drawPart(QPainter& painter, const QRectF& box, const Placement& placed, double lineWidth,
              double largestFont) {
    painter.setPen(QPen(Qt::black, lineWidth));
    painter.setBrush(QColor(0xF4, 0xE8, 0xD0));
    painter.drawRect(box);
    if (placed.grain) {
        // Grain: fine lines along the part's length, which is the sheet's length.
        painter.setPen(QPen(QColor(0xA0, 0x78, 0x40), lineWidth * 0.7));
        for (double f : {0.12, 0.18, 0.24}) {
            const double y = box.bottom() - box.height() * f;
            painter.drawLine(QPointF(box.left() + box.width() * 0.1, y),
                             QPointF(box.right() - box.width() * 0.1, y));
        }
    }
    const double ownLength = placed.turned ? placed.rect.width : placed.rect.length;
    const double ownWidth = placed.turned ? placed.rect.length : placed.rect.width;
    QStringList lines;
    if (!placed.label.empty()) {
        lines << QString::fromStdString(placed.label);
    }
    lines << sizeText(ownLength, ownWidth);
    // Upright along a tall narrow part, where it reads larger that way.
    const double most = std::min(std::max(box.width(), box.height()) * 0.22, largestFont);
    const double across = fittingSize(painter, lines, box.width(), box.height(), most);
    const double upright = fittingSize(painter, lines, box.height(), box.width(), most);
    if (across <= 0 && upright <= 0) {
        return;
    }
    painter.setPen(Qt::black);
    if (across * 1.5 >= upright) {
        setPixelSize(painter, across);
        painter.drawText(box, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
        return;
    }
    painter.save();
    setPixelSize(painter, upright);
    painter.translate(box.center());
    painter.rotate(-90);
    painter.drawText(QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width()),
                     Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    painter.restore();
}

}  // namespace

QString boardName(const Board& board) {
    QString name = QString::fromStdString(board.material);
    if (board.thickness > 0) {
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + mm(board.thickness) +
                QStringLiteral(" mm");
    }
    return name.isEmpty() ? QStringLiteral("-") : name;
}

void drawSheetPage(QPainter& painter, const QRectF& target, const Plan& plan, const SheetPage& page,
                   const PlanTexts& texts) {
    const BoardPlan& board = plan.boards.at(page.board);
    const Sheet& sheet = board.sheets.at(page.sheet);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The heading: board, sheet number and count, then the board's figures.
    const double headingSize = std::max(target.height() * 0.03, 1.0);
    setPixelSize(painter, headingSize);
    const double lineHeight = QFontMetricsF(painter.font(), painter.device()).height();
    int pageNumber = 1;
    for (const SheetPage& other : sheetPages(plan)) {
        if (other.board == page.board && other.sheet < page.sheet) {
            pageNumber += other.count;
        }
    }
    QString heading = boardName(board.board) + QStringLiteral("   ") +
                      texts.page.arg(pageNumber).arg(board.sheets.size()) + QStringLiteral("   ") +
                      sizeText(sheet.length, sheet.width);
    if (page.count > 1) {
        heading += QStringLiteral("   × %1").arg(page.count);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(target.left(), target.top(), target.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, heading);
    const double sheetUse = sheet.usedArea + sheet.wasteArea > 0
                                ? 100 * sheet.usedArea / (sheet.usedArea + sheet.wasteArea)
                                : 0;
    const double sheetArea = sheet.length * sheet.width;
    const double sheetCover = sheetArea > 0 ? 100 * sheet.usedArea / sheetArea : 0;
    const QString figures = texts.cover + QStringLiteral(" %1 %   ").arg(sheetCover, 0, 'f', 1) +
                            texts.use + QStringLiteral(" %1 %   ").arg(sheetUse, 0, 'f', 1) +
                            texts.cutLength +
                            QStringLiteral(" %1 m").arg(sheet.cutLength / 1000, 0, 'f', 2);
    painter.drawText(QRectF(target.left(), target.top() + lineHeight, target.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, figures);

    // The sheet to scale below it.
    const QRectF area = target.adjusted(0, 2.5 * lineHeight, 0, 0);
    const double scale = std::min(area.width() / sheet.length, area.height() / sheet.width);
    if (scale <= 0) {
        painter.restore();
        return;
    }
    const QPointF origin(area.left() + (area.width() - sheet.length * scale) / 2, area.top());
    auto toPage = [&](const Rect& r) {
        return QRectF(origin.x() + r.x * scale, origin.y() + r.y * scale, r.length * scale,
                      r.width * scale);
    };
    const double lineWidth = std::max(area.width() / 1500, 0.1);

    // Everything that is not a part is waste, shaded; the leftover is kept, so plain.
    const QRectF whole = toPage({0, 0, sheet.length, sheet.width});
    painter.setPen(QPen(Qt::black, lineWidth));
    painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
    painter.drawRect(whole);
    painter.setBrush(QBrush(QColor(0x90, 0x90, 0x90), Qt::BDiagPattern));
    painter.drawRect(whole);
    if (sheet.leftover) {
        const QRectF rest = toPage(*sheet.leftover);
        painter.setPen(QPen(Qt::black, lineWidth, Qt::DashLine));
        painter.setBrush(Qt::white);
        painter.drawRect(rest);
        const QStringList lines{sizeText(sheet.leftover->length, sheet.leftover->width)};
        if (const double size =
                fittingSize(painter, lines, rest.width(), rest.height(), headingSize)) {
            setPixelSize(painter, size);
            painter.setPen(QColor(0x60, 0x60, 0x60));
            painter.drawText(rest, Qt::AlignCenter, lines.front());
        }
    }
    for (const Placement& placed : sheet.parts) {
        drawPart(painter, toPage(placed.rect), placed, lineWidth, 1.5 * headingSize);
    }
    painter.restore();
}

QString optimalityText(const BoardPlan& board, const PlanTexts& texts) {
    const auto sheets = static_cast<int>(board.sheets.size());
    return sheets <= board.bound ? texts.optimal : texts.nearOptimal.arg(sheets - board.bound);
}

void drawSummary(QPainter& painter, const QRectF& target, const Plan& plan,
                 const PlanTexts& texts) {
    painter.save();
    painter.setPen(Qt::black);
    setPixelSize(painter, std::max(target.height() * 0.045, 1.0));
    double y = target.top();
    double lineHeight = QFontMetricsF(painter.font(), painter.device()).height();
    painter.drawText(QRectF(target.left(), y, target.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, texts.title);
    y += 1.5 * lineHeight;

    setPixelSize(painter, std::max(target.height() * 0.028, 1.0));
    lineHeight = QFontMetricsF(painter.font(), painter.device()).height();
    const double columns[] = {0, 0.22, 0.38, 0.48, 0.62, 0.83};
    auto row = [&](const QStringList& cells, bool bold) {
        QFont font = painter.font();
        font.setBold(bold);
        painter.setFont(font);
        for (int i = 0; i < cells.size(); ++i) {
            const double left = target.left() + target.width() * columns[i];
            const double right = i + 1 < cells.size()
                                     ? target.left() + target.width() * columns[i + 1]
                                     : target.right();
            painter.drawText(QRectF(left, y, right - left, lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, cells[i]);
        }
        y += lineHeight;
    };
    row({texts.board, texts.sheetSize, texts.sheets, texts.cover, texts.use, texts.cutLength},
        true);
    for (const BoardPlan& board : plan.boards) {
        row({boardName(board.board), sizeText(board.sheetSize.length, board.sheetSize.width),
             QCoreApplication::translate("PlanDrawing", "%n sheet(s)", nullptr,
                                         static_cast<int>(board.sheets.size())),
             QStringLiteral("%1 %").arg(board.coverPercent(), 0, 'f', 1),
             QStringLiteral("%1 %").arg(board.usePercent(), 0, 'f', 1),
             QStringLiteral("%1 m").arg(board.cutLength() / 1000, 0, 'f', 2)},
            false);
    }
    y += 0.5 * lineHeight;
    for (const BoardPlan& board : plan.boards) {
        row({boardName(board.board), optimalityText(board, texts)}, false);
    }
    if (!plan.unplaced.empty()) {
        y += lineHeight;
        row({texts.unplaced}, true);
        for (const Unplaced& part : plan.unplaced) {
            row({QString::fromStdString(part.label), sizeText(part.length, part.width),
                 boardName(part.board)},
                false);
        }
    }
    painter.restore();
}

}  // namespace cutlist
