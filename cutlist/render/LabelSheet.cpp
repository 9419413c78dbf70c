#include "LabelSheet.h"

#include "PlanExport.h"

#include <qrencode.h>

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace cutlist {

namespace {

constexpr int kResolution = 600;
// Light modules around the code, as scanners expect.
constexpr int kQuietZone = 4;
constexpr double kPadding = 2;  // mm inside a label's edge

// Whole numbers print with no decimals, others with one, e.g. 18 gives "18" and 16.4 gives "16.4".
QString mm(double v) {
    if (v == std::round(v)) {
        return QString::number(static_cast<long long>(v));
    }
    return QString::number(v, 'f', 1);
}

// Lists the banded edges by band name, e.g. L1 and L2 of "PVC 2" with W1 of "ABS" give "PVC 2: L1
// L2; ABS: W1"; a part with no bands gives an empty text.
QString edgesCode(const Part& part) {
    static const char* const kNames[edgeCount] = {"L1", "L2", "W1", "W2"};
    // Grouped by band, in the order of each band's first edge.
    std::vector<std::pair<std::string, QStringList>> groups;
    for (int e = 0; e < edgeCount; ++e) {
        const std::string& band = part.edges[static_cast<std::size_t>(e)];
        if (band.empty()) {
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == band; });
        if (group == groups.end()) {
            groups.push_back({band, {}});
            group = groups.end() - 1;
        }
        group->second << QString::fromLatin1(kNames[e]);
    }
    QStringList out;
    for (const auto& [band, edges] : groups) {
        // A fully edged part, such as a door, reads shorter.
        const QString which =
            edges.size() == edgeCount ? QStringLiteral("all 4") : edges.join(QLatin1Char(' '));
        out << QString::fromStdString(band) + QStringLiteral(": ") + which;
    }
    return out.join(QStringLiteral("; "));
}

// 25.4 mm is one inch, so 25.4 mm gives 600 dots and a 70 mm label about 1653.5.
double toDots(double millimetres) {
    return millimetres * kResolution / 25.4;
}

// Every failure in this file leaves through here as one ExportError that names the file.
[[noreturn]] void fail(const QString& path, const QString& why) {
    throw ExportError(QStringLiteral("Cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(path), why)
                          .toStdString());
}

void drawCode(QPainter& painter, const QRectF& box, const QString& text, const QString& path) {
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest version that fits; the unique_ptr frees the
    // code even when fail throws below.
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code) {
        fail(path, QStringLiteral("the QR code of \"%1\" cannot be made").arg(text));
    }
    // The code's width plus four light modules on each side; a 21-module code spans 29 modules, so
    // a 290-dot square gives 10-dot modules.
    const int modules = code->width + 2 * kQuietZone;
    const double side = std::min(box.width(), box.height());
    const double module = side / modules;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A white square the full side of the code, quiet zone included, is laid first so the light
    // modules show on any background.
    painter.drawRect(QRectF(box.topLeft(), QSizeF(side, side)));
    painter.setBrush(Qt::black);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The low bit of each byte marks a dark module.
            if (code->data[y * code->width + x] & 1) {
                painter.drawRect(QRectF(box.left() + (x + kQuietZone) * module,
                                        box.top() + (y + kQuietZone) * module, module, module));
            }
        }
    }
    painter.restore();
}

void drawLabel(QPainter& painter, const QRectF& box, const PartLabel& label, const QString& path) {
    const double pad = toDots(kPadding);
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    // The code is square, at most as tall as the inner area and at most 45% of its width, and sits
    // at the top right.
    const double codeSide = std::min(inner.height(), inner.width() * 0.45);
    drawCode(painter, QRectF(inner.right() - codeSide, inner.top(), codeSide, codeSide), label.code,
             path);
    // The text column fills what the code leaves, less half a padding as a gap between them.
    const QRectF text(inner.left(), inner.top(), inner.width() - codeSide - pad / 2,
                      inner.height());
    const QStringList lines{label.caption, label.size, label.material, label.edges,
                            QStringLiteral("S%1 #%2").arg(label.sheet).arg(label.number)};
    // Five equal bands of height: caption, size, material, edges, and the sheet and part numbers.
    const double lineHeight = text.height() / lines.size();
    painter.save();
    // The clip keeps glyphs that spill past their band from reaching a neighbouring label.
    painter.setClipRect(box);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) {
        QFont font = painter.font();
        font.setPixelSize(static_cast<int>(lineHeight * (i == 0 ? 0.75 : 0.62)));
        font.setBold(i == 0 || i == lines.size() - 1);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        // Long text ends in an ellipsis inside the label, never over its edge.
        const QString shown = metrics.elidedText(lines[i], Qt::ElideRight, text.width());
        painter.drawText(QRectF(text.left(), text.top() + i * lineHeight, text.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter.restore();
}

}  // namespace

// Checks run in a fixed order and the first failure is returned, so a layout with several faults
// reports one at a time.
std::optional<std::string> labelLayoutError(const LabelLayout& l) {
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(l.page.width()) || !positive(l.page.height()) || l.page.width() > 2000 ||
        l.page.height() > 2000) {
        return "--label-page needs a page of more than 0 and at most 2000 mm each way.";
    }
    if (l.columns < 1 || l.rows < 1 || l.columns > 100 || l.rows > 100) {
        return "--label-grid needs 1 to 100 columns and rows.";
    }
    if (!positive(l.label.width()) || !positive(l.label.height()) || l.label.width() < 15 ||
        l.label.height() < 10) {
        return "--label-size needs a label of at least 15 x 10 mm, to hold its QR code.";
    }
    // Written as !(x >= 0) so that NaN fails as well as negative values.
    if (!(l.marginLeft >= 0) || !(l.marginTop >= 0)) {
        return "--label-margins must not be negative.";
    }
    if (!(l.gapX >= 0) || !(l.gapY >= 0)) {
        return "--label-gaps must not be negative.";
    }
    // The grid's extent from the page corner; the default gives 0 + 3 × 70 = 210 mm across and 0.5
    // + 8 × 37 = 296.5 mm down, within A4's 210 × 297.
    const double across = l.marginLeft + l.columns * l.label.width() + (l.columns - 1) * l.gapX;
    const double down = l.marginTop + l.rows * l.label.height() + (l.rows - 1) * l.gapY;
    // The 1e-6 mm allowance lets a grid that exactly fills the page pass despite rounding in the
    // sums.
    if (across > l.page.width() + 1e-6 || down > l.page.height() + 1e-6) {
        return "--label-grid, --label-size, --label-margins and --label-gaps make labels of " +
               mm(across).toStdString() + " x " + mm(down).toStdString() +
               " mm, larger than the --label-page of " + mm(l.page.width()).toStdString() + " x " +
               mm(l.page.height()).toStdString() + " mm.";
    }
    return std::nullopt;
}

std::vector<PartLabel> partLabels(const CutJob& job) {
    std::vector<PartLabel> labels;
    // Sheets are numbered across all boards in plan order, from 1, while each part's number starts
    // again from 1 on every sheet.
    int sheetNumber = 0;
    for (const BoardPlan& board : job.plan.boards) {
        for (const Sheet& sheet : board.sheets) {
            ++sheetNumber;
            int number = 0;
            for (const Placement& placed : sheet.parts) {
                ++number;
                PartLabel label;
                const Part* part = job.part(placed.part);
                // Without a matching part, the size comes from the placed rectangle, swapped back
                // when the part lies turned.
                const double length =
                    part ? part->length : (placed.turned ? placed.rect.width : placed.rect.length);
                const double width =
                    part ? part->width : (placed.turned ? placed.rect.length : placed.rect.width);
                label.caption = QString::fromStdString(placed.label);
                label.size = QStringLiteral("%1 × %2 × %3")
                                 .arg(mm(length), mm(width), mm(board.board.thickness));
                label.material = QString::fromStdString(board.board.material);
                label.edges = part ? edgesCode(*part) : QString();
                label.sheet = sheetNumber;
                label.number = number;
                // The code packs the caption, size and numbers as "caption;LxWxT;S<sheet>#<part>".
                label.code =
                    QStringLiteral("%1;%2x%3x%4;S%5#%6")
                        .arg(label.caption, mm(length), mm(width), mm(board.board.thickness))
                        .arg(sheetNumber)
                        .arg(number);
                labels.push_back(std::move(label));
            }
        }
    }
    return labels;
}

void writeLabelsPdf(const CutJob& job, const LabelLayout& layout, const QString& path) {
    // The layout and the labels are checked before the file is opened, so a rejected job leaves no
    // file behind.
    if (const auto error = labelLayoutError(layout)) {
        fail(path, QString::fromStdString(*error));
    }
    const std::vector<PartLabel> labels = partLabels(job);
    if (labels.empty()) {
        fail(path, QStringLiteral("the plan places no parts, so there is nothing to label"));
    }
    // QSaveFile writes to a temporary file that replaces path only on commit; an exception before
    // that leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(path, file.errorString());
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Part labels"));
        writer.setCreator(QStringLiteral("Detalex"));
        writer.setResolution(kResolution);
        // Zero page margins make the dot positions count from the paper's own corner, as the label
        // margins do.
        writer.setPageLayout(QPageLayout(QPageSize(layout.page, QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) {
            fail(path, QStringLiteral("no PDF painter"));
        }
        const int perPage = layout.columns * layout.rows;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // Labels fill the grid row by row; with 24 per page, label 25 (i = 25) takes slot 1,
            // column 1, row 0 of page 2.
            const int slot = static_cast<int>(i % static_cast<std::size_t>(perPage));
            if (i > 0 && slot == 0) {
                writer.newPage();
            }
            const int column = slot % layout.columns;
            const int row = slot / layout.columns;
            const QRectF box(
                toDots(layout.marginLeft + column * (layout.label.width() + layout.gapX)),
                toDots(layout.marginTop + row * (layout.label.height() + layout.gapY)),
                toDots(layout.label.width()), toDots(layout.label.height()));
            drawLabel(painter, box, labels[i], path);
        }
        painter.end();
    }
    if (!file.commit()) {
        fail(path, file.errorString());
    }
}

}  // namespace cutlist
