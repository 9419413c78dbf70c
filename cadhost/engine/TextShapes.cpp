#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Emitter.h"

namespace cad {

// Texts have no font outlines here, so their boxes are approximated: a line
// of n characters of height h and width factor w is taken as n * 0.8 * h * w
// long and h high above its baseline (the average advance of AutoCAD's
// standard fonts), placed by the text's alignment, rotation and extrusion.
// MTEXT lines stand 5/3 of the height apart (times the spacing factor), and
// a paragraph wider than the reference width wraps into more lines.
static constexpr double kAdvance = 0.8;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Characters a single-line text shows: %%c, %%d, %%p and %%nnn are one each.
qsizetype shownLength(const QString& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'%' && i + 2 < s.size() && s[i + 1] == u'%') {
            i += 2;
            if (s[i].isDigit()) {
                while (i + 1 < s.size() && s[i + 1].isDigit()) {
                    ++i;
                }
            }
        }
        ++n;
    }
    return n;
}

// MTEXT without its formatting codes, one entry per paragraph.
QStringList mtextLines(const QString& raw) {
    QString s = raw;
    static const QRegularExpression withArgument(QStringLiteral("\\\\[AaCcFfHhQqTtWwp][^;]*;"));
    static const QRegularExpression stacked(QStringLiteral("\\\\S([^;]*)[\\^/#]([^;]*);"));
    static const QRegularExpression toggles(QStringLiteral("\\\\[LlOoKkNn~]"));
    s.replace(QStringLiteral("\\P"), QStringLiteral("\n"));
    // ASCII files write a line break inside a text as ^J, binary ones as is.
    s.replace(QStringLiteral("^J"), QStringLiteral("\n"));
    s.replace(withArgument, QString());
    s.replace(stacked, QStringLiteral("\\1"));
    s.replace(toggles, QStringLiteral(" "));
    s.remove(u'{');
    s.remove(u'}');
    return s.split(u'\n');
}

// A single-line text as it shows: %%c, %%d and %%p become their signs, %%nnn the
// character of that code, %%% a percent sign; the underline and overline
// switches %%u and %%o show nothing.
QString shownText(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'%' || i + 2 >= s.size() || s[i + 1] != u'%') {
            out += s[i];
            continue;
        }
        const QChar c = s[i + 2].toLower();
        i += 2;
        if (c == u'c') {
            out += QChar(0x2300);
        } else if (c == u'd') {
            out += QChar(0x00B0);
        } else if (c == u'p') {
            out += QChar(0x00B1);
        } else if (c == u'%') {
            out += u'%';
        } else if (c.isDigit()) {
            qsizetype end = i;
            while (end + 1 < s.size() && s[end + 1].isDigit() && end - i < 2) {
                ++end;
            }
            out += QChar(s.mid(i, end - i + 1).toUShort());
            i = end;
        }
    }
    return out;
}

QString styleFont(const Emitter& e, const EntityTags& tags) {
    const std::size_t at = tags.find(7);
    const QString style =
        at < tags.size() ? e.d.decode(tags.value(at)).toUpper() : QStringLiteral("STANDARD");
    const auto it = e.d.styleFont.find(style);
    return it != e.d.styleFont.end() ? it->second : QString();
}

TextFrame textFrame(const Affine& frame) {
    return {frame.x, frame.y, frame.z, frame.t};
}

void rectangle(Emitter& e, const Affine& frame, double x0, double y0, double x1, double y1,
               double thickness) {
    const Vec3 pts[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    e.transformed(frame, [&] {
        e.extruded({0, 0, thickness}, [&] { e.points(pts, true, true); });
    });
}

// The view's form of a single-line text placed by frame; mirrored texts
// (generation flags 2 and 4) turn their frame over.
TextItem lineItem(const Emitter& e, const EntityTags& tags, EntityKind kind, const QString& text,
                  Affine frame) {
    const int generation = static_cast<int>(tags.integerOr(71, 0));
    if (kind != EntityKind::MText && (generation & 2)) {
        frame.x = frame.x * -1.0;
    }
    if (kind != EntityKind::MText && (generation & 4)) {
        frame.y = frame.y * -1.0;
    }
    TextItem item;
    item.lines = {shownText(text)};
    item.frame = textFrame(frame);
    item.height = tags.realOr(40, e.textHeightFallback);
    item.widthFactor = tags.realOr(41, 1.0);
    item.font = styleFont(e, tags);
    return item;
}

// What shows nothing has no extents: a text of blanks, an invisible attribute.
void showsNothing(const Emitter& e, const QString& why) {
    if (e.forBox()) {
        throw NoExtents{why};
    }
}

bool isBlank(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

void emitLineText(Emitter& e, const EntityTags& tags, EntityKind kind) {
    // An invisible attribute shows nothing; a definition still shows its tag.
    if ((kind == EntityKind::Attrib || (kind == EntityKind::AttDef && !e.forBox())) &&
        (tags.integerOr(70, 0) & 1)) {
        showsNothing(e, QStringLiteral("the attribute is invisible"));
        return;
    }
    // ATTDEF shows its tag; TEXT and ATTRIB their value.
    const std::size_t textAt = tags.find(kind == EntityKind::AttDef ? 2 : 1);
    const QString text = textAt < tags.size() ? e.d.decode(tags.value(textAt)) : QString();
    if (isBlank(shownText(text))) {
        showsNothing(e, QStringLiteral("the text is empty"));
        return;
    }
    const double height = tags.realOr(40, e.textHeightFallback);
    const double width =
        tags.realOr(41, 1.0) * height * kAdvance * static_cast<double>(shownLength(text));
    const int hAlign = static_cast<int>(tags.integerOr(72, 0));
    const int vAlign = static_cast<int>(tags.integerOr(kind == EntityKind::Text ? 73 : 74, 0));
    const Vec3 first = tags.pointOr(10, {});
    const Affine ocs = Affine::ocs(tags.pointOr(210, {0, 0, 1}));
    const double thickness = tags.realOr(39, 0.0);
    if (hAlign == 3 || hAlign == 5) {
        // Aligned and fit texts run from the first to the second point.
        const Vec3 second = tags.pointOr(11, first);
        const double run = std::hypot(second.x - first.x, second.y - first.y);
        const double angle = std::atan2(second.y - first.y, second.x - first.x);
        const double h = hAlign == 3 && run > 0 && width > 0 ? height * run / width : height;
        const double c = std::cos(angle), s = std::sin(angle);
        const Affine frame = ocs * Affine{{c, s, 0}, {-s, c, 0}, {0, 0, 1}, first};
        if (e.forBox()) {
            rectangle(e, frame, 0, 0, run, h, thickness);
        } else {
            TextItem item = lineItem(e, tags, kind, text, frame);
            item.fitWidth = run;
            item.aligned = hAlign == 3;
            e.text(std::move(item));
        }
        return;
    }
    const Vec3 anchor = (hAlign != 0 || vAlign != 0) ? tags.pointOr(11, first) : first;
    double x0 = 0.0;
    if (hAlign == 1 || hAlign == 4) {
        x0 = -width / 2.0;
    }
    if (hAlign == 2) {
        x0 = -width;
    }
    double y0 = 0.0;
    if (vAlign == 1) {
        y0 = -0.25 * height;  // bottom: the descender line
    }
    if (vAlign == 2 || hAlign == 4) {
        y0 = -height / 2.0;
    }
    if (vAlign == 3) {
        y0 = -height;
    }
    const double angle = tags.realOr(50, 0.0) * kDeg;
    const double c = std::cos(angle), s = std::sin(angle);
    const Affine frame = ocs * Affine{{c, s, 0}, {-s, c, 0}, {0, 0, 1}, anchor};
    if (e.forBox()) {
        rectangle(e, frame, x0, y0, x0 + width, y0 + height, thickness);
        return;
    }
    TextItem item = lineItem(e, tags, kind, text, frame);
    using H = TextItem::Horizontal;
    using V = TextItem::Vertical;
    item.horizontal = (hAlign == 1 || hAlign == 4) ? H::Centre : (hAlign == 2 ? H::Right : H::Left);
    item.vertical = hAlign == 4 ? V::Middle
                                : (vAlign == 1   ? V::Bottom
                                   : vAlign == 2 ? V::Middle
                                   : vAlign == 3 ? V::Top
                                                 : V::Baseline);
    e.text(std::move(item));
}

void emitMText(Emitter& e, const EntityTags& tags) {
    QString raw;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags.code(i) == 3) {
            raw += e.d.decode(tags.value(i));
        }
    }
    const std::size_t last = tags.find(1);
    if (last < tags.size()) {
        raw += e.d.decode(tags.value(last));
    }
    const QStringList paragraphs = mtextLines(raw);
    if (std::all_of(paragraphs.begin(), paragraphs.end(), isBlank)) {
        showsNothing(e, QStringLiteral("the text is empty"));
        return;
    }
    const double height = tags.realOr(40, e.textHeightFallback);
    const double reference = tags.realOr(41, 0.0);
    const double spacing = tags.realOr(44, 1.0);
    double width = 0.0;
    int lines = 0;
    for (const QString& line : paragraphs) {
        const double w = kAdvance * height * static_cast<double>(line.size());
        if (reference > 0.0 && w > reference) {
            lines += static_cast<int>(std::min(1e6, std::ceil(w / reference)));
            width = reference;
        } else {
            ++lines;
            width = std::max(width, w);
        }
    }
    const double total = height + (lines - 1) * height * (5.0 / 3.0) * spacing;
    const int attach = static_cast<int>(tags.integerOr(71, 1));
    const int column = (attach - 1) % 3, row = (attach - 1) / 3;
    const double x0 = column == 0 ? 0.0 : (column == 1 ? -width / 2.0 : -width);
    const double y1 = row == 0 ? 0.0 : (row == 1 ? total / 2.0 : total);
    const Vec3 normal = tags.pointOr(210, {0, 0, 1});
    const Affine ocs = Affine::ocs(normal);
    Vec3 xDir;
    if (tags.find(11) < tags.size()) {
        xDir = tags.pointOr(11, {1, 0, 0});
    } else {
        const double angle = tags.realOr(50, 0.0) * kDeg;
        xDir = ocs.direction({std::cos(angle), std::sin(angle), 0});
    }
    const double len = length(xDir);
    xDir = len > 0 ? xDir * (1.0 / len) : ocs.x;
    const Vec3 n = ocs.z;
    Vec3 yDir = cross(n, xDir);
    const Affine frame{xDir, yDir, n, tags.pointOr(10, {})};
    if (e.forBox()) {
        rectangle(e, frame, x0, y1 - total, x0 + width, y1, 0.0);
        return;
    }
    TextItem item;
    item.lines = paragraphs;
    item.frame = textFrame(frame);
    item.height = height;
    item.lineSpacing = height * (5.0 / 3.0) * spacing;
    item.font = styleFont(e, tags);
    using H = TextItem::Horizontal;
    using V = TextItem::Vertical;
    item.horizontal = column == 0 ? H::Left : (column == 1 ? H::Centre : H::Right);
    item.vertical = row == 0 ? V::Top : (row == 1 ? V::Middle : V::Bottom);
    e.text(std::move(item));
}

}  // namespace

void emitText(Emitter& e, const EntityTags& tags, EntityKind kind) {
    switch (kind) {
        case EntityKind::MText:
            emitMText(e, tags);
            break;
        case EntityKind::Shape: {
            // A shape's strokes live in its font file: a square of its size
            // (times the width factor) at the insertion point stands for it.
            const double size = tags.realOr(40, 1.0);
            const double angle = tags.realOr(50, 0.0) * kDeg;
            const double c = std::cos(angle), s = std::sin(angle);
            const Affine frame = Affine::ocs(tags.pointOr(210, {0, 0, 1})) *
                                 Affine{{c, s, 0}, {-s, c, 0}, {0, 0, 1}, tags.pointOr(10, {})};
            rectangle(e, frame, 0, 0, size * tags.realOr(41, 1.0), size, tags.realOr(39, 0.0));
            break;
        }
        case EntityKind::Tolerance: {
            // A feature control frame: one text line of the dimension text height.
            const std::size_t at = tags.find(1);
            const QStringList lines =
                mtextLines(at < tags.size() ? e.d.decode(tags.value(at)) : QString());
            const double h = e.d.dimTextHeight;
            double w = 0.0;
            for (const QString& l : lines) {
                w = std::max(w, kAdvance * h * static_cast<double>(l.size()));
            }
            const Vec3 normal = tags.pointOr(210, {0, 0, 1});
            Vec3 xDir = tags.pointOr(11, {1, 0, 0});
            const double len = length(xDir);
            xDir = len > 0 ? xDir * (1.0 / len) : Vec3{1, 0, 0};
            const double nl = length(normal);
            const Vec3 n = nl > 0 ? normal * (1.0 / nl) : Vec3{0, 0, 1};
            const Affine frame{xDir, cross(n, xDir), n, tags.pointOr(10, {})};
            const double total =
                2.0 * h * static_cast<double>(std::max<qsizetype>(1, lines.size()));
            rectangle(e, frame, 0, -total / 2.0, w + h, total / 2.0, 0.0);
            break;
        }
        default:
            emitLineText(e, tags, kind);
            break;
    }
}

}  // namespace cad
