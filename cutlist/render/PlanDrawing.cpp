/*
 * Draws a cutting plan with a QPainter onto any device: one page per group of identical sheets,
 * and a summary page. drawSheetPage draws a heading with the board's figures, then the sheet to
 * scale: waste, kept offcuts, parts with bands, grain and sizes, and numbered cuts, with an
 * optional cut table beside it. drawSummary writes the per-board figures, optimality, unplaced
 * parts, banding lengths and, when prices exist, a cost estimate. Font sizes are all derived from
 * the target rectangle's height, so one drawing serves screen and print alike. The Plan-only
 * overloads wrap the plan in a CutJob with no parts.
 */
#include "PlanDrawing.h"

#include "Banding.h"
#include "CutSequence.h"
#include "Estimate.h"

#include <QCoreApplication>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace cutlist {

namespace {

// Whole numbers print with no decimals, others with one, e.g. 2440 gives "2440" and 564.5 gives
// "564.5".
QString mm(double v) {
    if (v == std::round(v)) {
        return QString::number(static_cast<long long>(v));
    }
    return QString::number(v, 'f', 1);
}

QString sizeText(double length, double width) {
    return mm(length) + QStringLiteral(" × ") + mm(width);
}

// Rounds to whole pixels and never goes below 1, as a pixel size of 0 is not usable.
void setPixelSize(QPainter& painter, double size) {
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    painter.setFont(font);
}

// The largest font, up to most, at which every line fits width and all of
// them fit height; 0 when even a readable one does not.
double fittingSize(QPainter& painter, const QStringList& lines, double width, double height,
                   double most) {
    // The text is measured once at 100 px and the result scaled linearly, so each fitting costs
    // one measurement.
    setPixelSize(painter, 100);
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Starting at 1 keeps an empty line from causing a division by zero.
    double widest = 1;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const double byWidth = 100 * width * 0.9 / widest;
    const double byHeight = 100 * height * 0.85 / (metrics.height() * lines.size());
    const double size = std::min({most, byWidth, byHeight});
    // Anything under a fifth of most counts as unreadable, e.g. under 12 when most is 60.
    return size < most * 0.2 ? 0 : size;
}

// Each banded edge as a thick line just inside its side. Unturned, the part's
// length runs along x: L1 is its side at the lesser y, L2 the other, W1 its
// side at the lesser x. Turned, L1 is its side at the lesser x and W1 at the
// lesser y.
void drawBands(QPainter& painter, const QRectF& box, const Placement& placed, const Part& part,
               double lineWidth) {
    // At least four line widths, or 4% of the part's shorter side on the page if that is more, so
    // bands stay visible on small parts.
    const double thick = std::max(lineWidth * 4, std::min(box.width(), box.height()) * 0.04);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x50, 0xC0));
    for (int e = 0; e < edgeCount; ++e) {
        if (part.edges[static_cast<std::size_t>(e)].empty()) {
            continue;
        }
        const bool alongLength = e == L1 || e == L2;
        const bool first = e == L1 || e == W1;
        // Whether the edge runs along the sheet's x.
        const bool alongX = alongLength != placed.turned;
        QRectF side = box;
        if (alongX) {
            side.setHeight(thick);
            // Qt's y grows downwards, so the first edge stays at the top or left and the second is
            // moved to the bottom or right.
            if (!first) {
                side.moveBottom(box.bottom());
            }
        } else {
            side.setWidth(thick);
            if (!first) {
                side.moveRight(box.right());
            }
        }
        painter.drawRect(side);
    }
    painter.restore();
}

void drawPart(QPainter& painter, const QRectF& box, const Placement& placed, const Part* part,
              int number, double lineWidth, double largestFont) {
    painter.setPen(QPen(Qt::black, lineWidth));
    painter.setBrush(QColor(0xF4, 0xE8, 0xD0));
    painter.drawRect(box);
    const bool banded =
        part != nullptr && std::any_of(part->edges.begin(), part->edges.end(),
                                       [](const std::string& edge) { return !edge.empty(); });
    if (banded) {
        drawBands(painter, box, placed, *part, lineWidth);
    }
    if (placed.grain) {
        // Grain: fine lines along the part's length, which is the sheet's length.
        painter.setPen(QPen(QColor(0xA0, 0x78, 0x40), lineWidth * 0.7));
        for (double f : {0.12, 0.18, 0.24}) {
            // Three lines at 12%, 18% and 24% of the height above the bottom, over the middle 80%
            // of the width.
            const double y = box.bottom() - box.height() * f;
            painter.drawLine(QPointF(box.left() + box.width() * 0.1, y),
                             QPointF(box.right() - box.width() * 0.1, y));
        }
    }
    // The placed rectangle is in sheet axes; a turn swaps it back so the size reads in the part's
    // own length and width.
    const double ownLength = placed.turned ? placed.rect.width : placed.rect.length;
    const double ownWidth = placed.turned ? placed.rect.length : placed.rect.width;
    QStringList lines;
    // The part's number on its sheet, as its label gives it.
    const QString prefix = number > 0 ? QStringLiteral("#%1 ").arg(number) : QString();
    if (!placed.label.empty() || number > 0) {
        lines << prefix + QString::fromStdString(placed.label);
    }
    if (banded) {
        // The finished size first, as on the drawing; the saw's size below.
        lines << sizeText(part->length, part->width)
              << QStringLiteral("✂ ") + sizeText(ownLength, ownWidth);
    } else {
        lines << sizeText(ownLength, ownWidth);
    }
    // Upright along a tall narrow part, where it reads larger that way.
    const double most = std::min(std::max(box.width(), box.height()) * 0.22, largestFont);
    const double across = fittingSize(painter, lines, box.width(), box.height(), most);
    const double upright = fittingSize(painter, lines, box.height(), box.width(), most);
    if (across <= 0 && upright <= 0) {
        return;
    }
    painter.setPen(Qt::black);
    // Across wins unless upright is over 1.5 times larger; across 10 and upright 20 give 15 < 20,
    // so the text is turned.
    if (across * 1.5 >= upright) {
        setPixelSize(painter, across);
        painter.drawText(box, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
        return;
    }
    painter.save();
    setPixelSize(painter, upright);
    // Turning −90° about the centre makes the text read bottom to top, in a rectangle with width
    // and height swapped.
    painter.translate(box.center());
    painter.rotate(-90);
    painter.drawText(QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width()),
                     Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    painter.restore();
}

// Each cut's number in a small box on the middle of its line.
void drawCutNumbers(QPainter& painter, const std::vector<SawCut>& cuts,
                    const std::function<QPointF(double, double)>& toPage, double size) {
    painter.save();
    setPixelSize(painter, size);
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (const SawCut& c : cuts) {
        // The tag is centred on the midpoint of the cut's line, in sheet millimetres mapped
        // through toPage.
        const QPointF middle = toPage((c.cut.x1 + c.cut.x2) / 2, (c.cut.y1 + c.cut.y2) / 2);
        const QString text = QString::number(c.n);
        // Padded by 0.4 of the font size beyond the number's own width.
        const double w = metrics.horizontalAdvance(text) + size * 0.4;
        const double h = metrics.height();
        const QRectF tag(middle.x() - w / 2, middle.y() - h / 2, w, h);
        painter.setPen(QPen(QColor(0xB0, 0x20, 0x20), size * 0.08));
        painter.setBrush(Qt::white);
        painter.drawRect(tag);
        painter.setPen(QColor(0xB0, 0x20, 0x20));
        painter.drawText(tag, Qt::AlignCenter, text);
    }
    painter.restore();
}

// The sheet's cuts as a table: number, stage, the size taken off the piece
// (the fence setting) and the cut's length.
void drawCutTable(QPainter& painter, const QRectF& area, const std::vector<SawCut>& cuts,
                  const PlanTexts& texts, double largestFont) {
    painter.save();
    const QStringList head{texts.cutNumber, texts.cutStage, texts.cutPosition, texts.cutLengthMm};
    // As many table columns side by side as the rows need at a readable size.
    const int rows = static_cast<int>(cuts.size()) + 1;
    int blocks = 1;
    // Rows are spaced 1.3 font sizes apart; if that leaves the font under 45% of largestFont, the
    // table splits into up to four side-by-side blocks, each with its own header.
    double size = std::min(largestFont, area.height() / (rows * 1.3));
    while (size < largestFont * 0.45 && blocks < 4) {
        ++blocks;
        // 30 cuts in a 150 px area with largestFont 10 give 150 / 40.3 ≈ 3.7, too small, so two
        // blocks of 15 cuts plus a header: 150 / 20.8 ≈ 7.2.
        const int perBlock = (rows - 1 + blocks - 1) / blocks + 1;
        size = std::min(largestFont, area.height() / (perBlock * 1.3));
    }
    setPixelSize(painter, size);
    const double lineHeight = size * 1.3;
    const int perBlock = static_cast<int>(cuts.size() + blocks - 1) / blocks;
    const double blockWidth = area.width() / blocks;
    // Left edges of the four columns as fractions of a block's width; the last column runs to the
    // block's right edge.
    const double columns[] = {0, 0.2, 0.46, 0.74};
    auto cell = [&](double left, double y, int column, const QString& text, bool bold) {
        QFont font = painter.font();
        font.setBold(bold);
        painter.setFont(font);
        const double from = left + blockWidth * columns[column];
        const double to = column < 3 ? left + blockWidth * columns[column + 1] : left + blockWidth;
        // Right-aligned, with 0.3 of the font size kept clear before the next column.
        painter.drawText(QRectF(from, y, to - from - size * 0.3, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    };
    painter.setPen(Qt::black);
    for (int b = 0; b < blocks; ++b) {
        const double left = area.left() + b * blockWidth;
        double y = area.top();
        for (int c = 0; c < 4; ++c) {
            cell(left, y, c, head[c], true);
        }
        y += lineHeight;
        for (int i = b * perBlock; i < std::min<int>((b + 1) * perBlock, cuts.size()); ++i) {
            const SawCut& cut = cuts[static_cast<std::size_t>(i)];
            cell(left, y, 0, QString::number(cut.n), false);
            cell(left, y, 1, QString::number(cut.stage), false);
            cell(left, y, 2, mm(cut.position), false);
            // The cut's length rounded to a tenth of a millimetre before mm formats it.
            cell(left, y, 3, mm(std::round(cut.cut.length() * 10) / 10), false);
            y += lineHeight;
        }
    }
    painter.restore();
}

// The numbers in the whole plan of the sheets a page shows, as the labels
// give them: "S3", "S3–S5" or "S3, S6".
QString planSheetNumbers(const Plan& plan, const SheetPage& page) {
    // Sheets of earlier boards come first, so the numbers count through the whole plan, as
    // partLabels counts them.
    int before = 0;
    for (std::size_t b = 0; b < page.board; ++b) {
        before += static_cast<int>(plan.boards[b].sheets.size());
    }
    const std::vector<Sheet>& sheets = plan.boards[page.board].sheets;
    std::vector<int> numbers;
    // The search starts at page.sheet because sheetPages keeps each page's first sheet, so no
    // earlier sheet of the board shares its layout.
    for (std::size_t s = page.sheet; s < sheets.size(); ++s) {
        if (s == page.sheet || sameLayout(sheets[page.sheet], sheets[s])) {
            numbers.push_back(before + static_cast<int>(s) + 1);
        }
    }
    // An unbroken run such as 3, 4, 5 reads "S3–S5"; 3 and 6 read "S3, S6"; a lone sheet reads
    // "S3".
    if (numbers.size() > 1 && numbers.back() - numbers.front() + 1 == int(numbers.size())) {
        return QStringLiteral("S%1–S%2").arg(numbers.front()).arg(numbers.back());
    }
    QStringList texts;
    for (const int n : numbers) {
        texts << QStringLiteral("S%1").arg(n);
    }
    return texts.join(QStringLiteral(", "));
}

}  // namespace

// Gives "MDF 18 mm", just "18 mm" without a material, the material alone without a thickness, and
// "-" when neither is known.
QString boardName(const Board& board) {
    QString name = QString::fromStdString(board.material);
    if (board.thickness > 0) {
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + mm(board.thickness) +
                QStringLiteral(" mm");
    }
    return name.isEmpty() ? QStringLiteral("-") : name;
}

// Wraps the plan in a job with no parts and draws it without a cut table; with job.parts empty the
// heading also leaves out the plan's sheet numbers.
void drawSheetPage(QPainter& painter, const QRectF& target, const Plan& plan, const SheetPage& page,
                   const PlanTexts& texts) {
    CutJob job;
    job.plan = plan;
    drawSheetPage(painter, target, job, page, texts, false);
}

void drawSheetPage(QPainter& painter, const QRectF& target, const CutJob& job,
                   const SheetPage& page, const PlanTexts& texts, bool cutTable) {
    const Plan& plan = job.plan;
    const BoardPlan& board = plan.boards.at(page.board);
    const Sheet& sheet = board.sheets.at(page.sheet);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The heading: board, sheet number and count, then the board's figures.
    const double headingSize = std::max(target.height() * 0.03, 1.0);
    setPixelSize(painter, headingSize);
    const double lineHeight = QFontMetricsF(painter.font(), painter.device()).height();
    // The sheet's place within its board counts every copy on earlier pages of that board; pages
    // of sheet 0 ×2 and sheet 2 give the latter 3.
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
    if (!job.parts.empty()) {
        heading += QStringLiteral("   ") + planSheetNumbers(plan, page);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(target.left(), target.top(), target.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, heading);
    // Use divides used area by used plus waste area, cover divides it by the full sheet area, and
    // both give 0 rather than divide by zero.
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

    // The sheet to scale below it, the table of its cuts beside it.
    const std::vector<SawCut> cuts = sawOrder(sheet, job.settings.kerf);
    // The drawing starts 2.5 line heights down, below the two heading lines.
    QRectF area = target.adjusted(0, 2.5 * lineHeight, 0, 0);
    if (cutTable && !cuts.empty()) {
        const double tableWidth = target.width() * 0.24;
        drawCutTable(painter,
                     QRectF(area.right() - tableWidth, area.top(), tableWidth, area.height()), cuts,
                     texts, headingSize * 0.7);
        // The table takes the right 24% of the width, with a gap of one heading size before the
        // sheet.
        area.setRight(area.right() - tableWidth - headingSize);
    }
    // The sheet's length runs along x and its width along y, at the larger scale that fits both;
    // it is centred across and set at the top.
    const double scale = std::min(area.width() / sheet.length, area.height() / sheet.width);
    // A zero or negative scale, from an empty area, draws only the heading; the restore here
    // matches the save above.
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

    // Everything that is not a part is waste, shaded; the offcuts (and the
    // leftover of the last sheet) are kept, so plain and outlined apart.
    const QRectF whole = toPage({0, 0, sheet.length, sheet.width});
    // The whole sheet is drawn as hatched waste first, and offcuts and parts are then painted over
    // it, so what stays hatched is true waste.
    painter.setPen(QPen(Qt::black, lineWidth));
    painter.setBrush(QColor(0xD8, 0xD8, 0xD8));
    painter.drawRect(whole);
    painter.setBrush(QBrush(QColor(0x90, 0x90, 0x90), Qt::BDiagPattern));
    painter.drawRect(whole);
    std::vector<Rect> kept = sheet.offcuts;
    // The leftover is added in front, unless it is already one of the offcuts, so it is not drawn
    // twice.
    if (sheet.leftover && std::find(kept.begin(), kept.end(), *sheet.leftover) == kept.end()) {
        kept.insert(kept.begin(), *sheet.leftover);
    }
    for (const Rect& offcut : kept) {
        const QRectF rest = toPage(offcut);
        painter.setPen(QPen(Qt::black, lineWidth, Qt::DashLine));
        painter.setBrush(Qt::white);
        painter.drawRect(rest);
        const QStringList lines{sizeText(offcut.length, offcut.width)};
        // An offcut too small for readable text is outlined but left unlabelled.
        if (const double size =
                fittingSize(painter, lines, rest.width(), rest.height(), headingSize)) {
            setPixelSize(painter, size);
            painter.setPen(QColor(0x60, 0x60, 0x60));
            painter.drawText(rest, Qt::AlignCenter, lines.front());
        }
    }
    for (std::size_t i = 0; i < sheet.parts.size(); ++i) {
        const Placement& placed = sheet.parts[i];
        const Part* part = job.part(placed.part);
        // Numbers match the labels only for parts the job knows; others get 0, which drawPart
        // leaves off.
        drawPart(painter, toPage(placed.rect), placed, part,
                 part != nullptr ? static_cast<int>(i) + 1 : 0, lineWidth, 1.5 * headingSize);
    }
    // Small enough to sit in a kerf's neighbourhood, large enough to read.
    const double numberSize = std::clamp(std::min(sheet.length, sheet.width) * scale / 40,
                                         headingSize * 0.35, headingSize * 0.6);
    drawCutNumbers(
        painter, cuts,
        [&](double x, double y) { return QPointF(origin.x() + x * scale, origin.y() + y * scale); },
        numberSize);
    painter.restore();
}

QString optimalityText(const BoardPlan& board, const PlanTexts& texts) {
    const auto sheets = static_cast<int>(board.sheets.size());
    // A board of no more sheets than its bound reads as optimal; 5 sheets against a bound of 4
    // fill nearOptimal with 1.
    return sheets <= board.bound ? texts.optimal : texts.nearOptimal.arg(sheets - board.bound);
}

void drawSummary(QPainter& painter, const QRectF& target, const Plan& plan,
                 const PlanTexts& texts) {
    CutJob job;
    job.plan = plan;
    drawSummary(painter, target, job, texts);
}

void drawSummary(QPainter& painter, const QRectF& target, const CutJob& job,
                 const PlanTexts& texts) {
    const Plan& plan = job.plan;
    painter.save();
    painter.setPen(Qt::black);
    // The title is set at 4.5% of the target height and the table rows at 2.8%.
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
            // A row's last cell runs to the right edge, so short rows such as section titles are
            // not cut off at the next column.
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
    // Half a line separates the figures from the optimality lines; each later section starts one
    // line lower.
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
    // The banding section appears only when bandLengths returns at least one band.
    const std::vector<BandLength> bands = bandLengths(job.parts, job.settings);
    if (!bands.empty()) {
        y += lineHeight;
        row({texts.bands, texts.bandThickness, texts.bandLength}, true);
        for (const BandLength& band : bands) {
            row({QString::fromStdString(band.name), mm(band.thickness) + QStringLiteral(" mm"),
                 QStringLiteral("%1 m").arg(band.length / 1000, 0, 'f', 2)},
                false);
        }
    }
    // The estimate appears only when hasPrices says the job has prices.
    if (hasPrices(job)) {
        const Estimate e = estimate(job);
        const auto money = [](double v) { return QString::number(v, 'f', 2); };
        y += lineHeight;
        row({texts.estimate}, true);
        for (const Estimate::BoardCost& b : e.boards) {
            row({boardName(b.board),
                 QCoreApplication::translate("PlanDrawing", "%n sheet(s)", nullptr, b.sheets),
                 money(b.cost)},
                false);
        }
        for (const Estimate::BandCost& b : e.bands) {
            row({QString::fromStdString(b.name), QStringLiteral("%1 m").arg(b.metres, 0, 'f', 2),
                 money(b.cost)},
                false);
        }
        row({texts.cutLength, QStringLiteral("%1 m").arg(e.cutMetres, 0, 'f', 2), money(e.cutCost)},
            false);
        row({texts.total, QString(), money(e.total)}, true);
        row({texts.estimateNote}, false);
    }
    painter.restore();
}

}  // namespace cutlist
