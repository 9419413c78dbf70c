#include "BoxBody.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <variant>

#include "SabBytes.h"

namespace acis::test {

namespace {

struct Ptr {
    int index = -1;
};
struct Sense {
    bool reversed = false;
};
struct Word {
    const char* sat;  // the SAT word
    bool sab;         // the SAB boolean written in its place
};
struct Text {
    std::string text;
};
struct Int {
    int value = 0;
};
struct Position {
    Vec3 value;
};
using Field = std::variant<Ptr, Int, double, Position, Sense, Word, Text>;

// One record of the body; entities carry a pattern pointer from version 700 on,
// the transform and the header do not.
struct BodyRecord {
    std::string name;
    bool entity = true;
    std::vector<Field> fields;
};

Vec3 add(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scaled(const Vec3& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}

// Builds the 86 records of a box (plus the header record from 20800 on).
std::vector<BodyRecord> boxRecords(const BoxSolid& box, int version, bool sab) {
    const bool ids = version >= 700;
    const int b = version >= 20800 ? 1 : 0;
    const int body = b, lump = b + 1, transform = b + 2, shell = b + 3;
    auto face = [&](int f) { return b + 4 + f; };
    auto loop = [&](int f) { return b + 10 + f; };
    auto surface = [&](int f) { return b + 16 + f; };
    auto coedge = [&](int c) { return b + 22 + c; };
    auto edge = [&](int e) { return b + 46 + e; };
    auto curve = [&](int e) { return b + 58 + e; };
    auto vertex = [&](int v) { return b + 70 + v; };
    auto point = [&](int v) { return b + 78 + v; };

    // Corner v has x from bit 0, y from bit 1, z from bit 2.
    std::array<Vec3, 8> corners;
    for (int v = 0; v < 8; ++v) {
        for (int i = 0; i < 3; ++i) {
            corners[v][i] = ((v >> i) & 1 ? 0.5 : -0.5) * box.size[i];
        }
    }
    // Each face's corners run counter-clockwise seen from outside, so that the
    // face lies on the left of its loop.
    const int cycles[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const Vec3 uDirs[6] = {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

    struct EdgeUse {
        int from = 0, to = 0, first = -1, second = -1;
    };
    std::vector<EdgeUse> edges;
    std::map<std::pair<int, int>, int> edgeOf;
    std::array<int, 24> coedgeEdge{};
    std::array<bool, 24> coedgeReversed{};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const int c = f * 4 + k;
            const int from = cycles[f][k];
            const int to = cycles[f][(k + 1) % 4];
            const auto key = std::minmax(from, to);
            auto it = edgeOf.find(key);
            if (it == edgeOf.end()) {
                it = edgeOf.emplace(key, static_cast<int>(edges.size())).first;
                edges.push_back({from, to, c, -1});
            } else {
                edges[static_cast<std::size_t>(it->second)].second = c;
            }
            coedgeEdge[c] = it->second;
            coedgeReversed[c] = edges[static_cast<std::size_t>(it->second)].from != from;
        }
    }
    std::array<int, 8> vertexEdge{};
    for (std::size_t e = 0; e < edges.size(); ++e) {
        vertexEdge[edges[e].from] = static_cast<int>(e);
        vertexEdge[edges[e].to] = static_cast<int>(e);
    }

    std::vector<BodyRecord> records;
    if (b) {
        records.push_back({"asmheader", false, {Text{"230.7.0.65535"}}});
    }
    records.push_back({"body", true, {Ptr{lump}, Ptr{}, Ptr{transform}}});
    records.push_back({"lump", true, {Ptr{}, Ptr{shell}, Ptr{body}}});
    {
        BodyRecord t{"transform", false, {}};
        for (const Vec3& row : box.rows) {
            t.fields.push_back(Position{row});
        }
        t.fields.push_back(Position{box.translation});
        t.fields.push_back(1.0);
        const bool identity = box.rows[0][0] == 1 && box.rows[1][1] == 1 && box.rows[2][2] == 1;
        t.fields.push_back(identity ? Word{"no_rotate", false} : Word{"rotate", true});
        t.fields.push_back(Word{"no_reflect", false});
        t.fields.push_back(Word{"no_shear", false});
        records.push_back(std::move(t));
    }
    records.push_back({"shell", true, {Ptr{}, Ptr{}, Ptr{face(0)}, Ptr{}, Ptr{lump}}});
    for (int f = 0; f < 6; ++f) {
        records.push_back({"face",
                           true,
                           {Ptr{f < 5 ? face(f + 1) : -1}, Ptr{loop(f)}, Ptr{shell}, Ptr{},
                            Ptr{surface(f)}, Sense{false}, Word{"single", false}}});
    }
    for (int f = 0; f < 6; ++f) {
        records.push_back({"loop", true, {Ptr{}, Ptr{coedge(f * 4)}, Ptr{face(f)}}});
    }
    for (int f = 0; f < 6; ++f) {
        Vec3 centre{};
        for (int k = 0; k < 4; ++k) {
            centre = add(centre, scaled(corners[cycles[f][k]], 0.25));
        }
        BodyRecord s{
            "plane-surface",
            true,
            {Position{centre}, Position{normals[f]}, Position{uDirs[f]}, Word{"forward_v", false}}};
        for (int i = 0; i < 4; ++i) {
            s.fields.push_back(Word{"I", false});
        }
        records.push_back(std::move(s));
    }
    for (int c = 0; c < 24; ++c) {
        const int f = c / 4, k = c % 4;
        const EdgeUse& e = edges[static_cast<std::size_t>(coedgeEdge[c])];
        const int partner = e.first == c ? e.second : e.first;
        BodyRecord r{"coedge",
                     true,
                     {Ptr{coedge(f * 4 + (k + 1) % 4)}, Ptr{coedge(f * 4 + (k + 3) % 4)},
                      Ptr{coedge(partner)}, Ptr{edge(coedgeEdge[c])}, Sense{coedgeReversed[c]},
                      Ptr{loop(f)}}};
        if (sab) {
            r.fields.push_back(Int{0});
        }
        r.fields.push_back(Ptr{});
        records.push_back(std::move(r));
    }
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const double len = std::sqrt([&] {
            const Vec3 d = sub(corners[edges[e].to], corners[edges[e].from]);
            return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }());
        BodyRecord r{"edge", true, {Ptr{vertex(edges[e].from)}}};
        if (ids) {
            r.fields.push_back(0.0);
        }
        r.fields.push_back(Ptr{vertex(edges[e].to)});
        if (ids) {
            r.fields.push_back(len);
        }
        r.fields.push_back(Ptr{coedge(edges[e].first)});
        r.fields.push_back(Ptr{curve(static_cast<int>(e))});
        r.fields.push_back(Sense{false});
        if (ids) {
            r.fields.push_back(Text{"unknown"});
        }
        records.push_back(std::move(r));
    }
    for (const EdgeUse& e : edges) {
        const Vec3 d = sub(corners[e.to], corners[e.from]);
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        records.push_back({"straight-curve",
                           true,
                           {Position{corners[e.from]}, Position{scaled(d, 1.0 / len)},
                            Word{"I", false}, Word{"I", false}}});
    }
    for (int v = 0; v < 8; ++v) {
        BodyRecord r{"vertex", true, {Ptr{edge(vertexEdge[v])}}};
        if (sab) {
            r.fields.push_back(Int{0});
        }
        r.fields.push_back(Ptr{point(v)});
        records.push_back(std::move(r));
    }
    for (int v = 0; v < 8; ++v) {
        records.push_back({"point", true, {Position{corners[v]}}});
    }
    return records;
}

std::string number(double v) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

struct SatWriter {
    bool ids;
    std::string line;

    void text(const std::string& s) {
        if (ids) {
            line += "@" + std::to_string(s.size()) + " ";
        }
        line += s + " ";
    }
    void operator()(const Ptr& p) { line += "$" + std::to_string(p.index) + " "; }
    void operator()(const Int& i) { line += std::to_string(i.value) + " "; }
    void operator()(double d) { line += number(d) + " "; }
    void operator()(const Position& p) {
        for (double d : p.value) {
            (*this)(d);
        }
    }
    void operator()(const Sense& s) { line += s.reversed ? "reversed " : "forward "; }
    void operator()(const Word& w) { line += std::string(w.sat) + " "; }
    void operator()(const Text& t) { text(t.text); }
};

class SabWriter : public SabBytes {
public:
    void operator()(const Ptr& p) {
        tag(0x0C);
        int32(p.index);
    }
    void operator()(const Int& i) {
        tag(0x04);
        int32(i.value);
    }
    void operator()(double d) {
        tag(0x06);
        real(d);
    }
    void operator()(const Position& p) {
        tag(0x14);
        for (double d : p.value) {
            real(d);
        }
    }
    void operator()(const Sense& s) { tag(s.reversed ? 0x0A : 0x0B); }
    void operator()(const Word& w) { tag(w.sab ? 0x0A : 0x0B); }
    void operator()(const Text& t) { shortString(0x07, t.text); }
};

}  // namespace

std::vector<std::string> boxSat(const BoxSolid& box, int version) {
    const auto records = boxRecords(box, version, false);
    const bool ids = version >= 700;
    std::vector<std::string> lines;
    const int bodies = version >= 20800 ? 2 : 1;
    lines.push_back(std::to_string(version) + " " + std::to_string(records.size()) + " " +
                    std::to_string(bodies) + " 0 ");
    if (version >= 200) {
        SatWriter header{ids, {}};
        const std::string product = "Detalex cabinet sample";
        const std::string acis = "ACIS " + std::to_string(version / 100) + ".0 NT";
        const std::string date = "Wed Dec 16 12:00:00 2026";
        for (const std::string* s : {&product, &acis, &date}) {
            // The header writes its lengths with "@" from version 700 on, as records do.
            header.line += (ids ? "@" : "") + std::to_string(s->size()) + " " + *s + " ";
        }
        lines.push_back(header.line);
        lines.push_back("1 9.9999999999999995e-07 1e-10 ");
    }
    for (const BodyRecord& r : records) {
        SatWriter w{ids, r.name + " $-1 "};
        if (ids) {
            w.line += "-1 ";
            if (r.entity) {
                w.line += "$-1 ";
            }
        }
        for (const Field& f : r.fields) {
            std::visit(w, f);
        }
        w.line += "#";
        lines.push_back(std::move(w.line));
    }
    return lines;
}

std::vector<std::pair<int, std::string>> satGroups(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, std::string>> groups;
    for (const std::string& line : lines) {
        std::string encoded;
        for (char c : line) {
            if (c == ' ') {
                encoded.push_back(' ');
                continue;
            }
            const char mapped = static_cast<char>(0x9F - static_cast<unsigned char>(c));
            encoded.push_back(mapped);
            if (mapped == '^') {
                encoded.push_back(' ');  // the DXF escape of a caret
            }
        }
        // Continue in groups 3 after 255 characters, never splitting a "^ ".
        std::size_t pos = 0;
        int code = 1;
        do {
            std::size_t take = std::min<std::size_t>(255, encoded.size() - pos);
            if (take > 0 && pos + take < encoded.size() && encoded[pos + take - 1] == '^') {
                --take;
            }
            groups.emplace_back(code, encoded.substr(pos, take));
            pos += take;
            code = 3;
        } while (pos < encoded.size());
    }
    return groups;
}

std::vector<unsigned char> boxSab(const BoxSolid& box, SabFlavour flavour) {
    const int version = flavour == SabFlavour::Acis21800 ? 21800 : 22300;
    const auto records = boxRecords(box, version, true);
    SabWriter w;
    const char* signature =
        flavour == SabFlavour::Acis21800 ? "ACIS BinaryFile" : "ASM BinaryFile4";
    w.bytes.insert(w.bytes.end(), signature, signature + 15);
    w.int32(version);
    w.int32(0);
    w.int32(2);
    w.int32(4);
    w.shortString(0x07, "Detalex cabinet sample");
    w.shortString(0x07, "ASM 230.7.0.65535 NT");
    w.shortString(0x07, "Wed Dec 16 12:00:00 2026");
    w(1.0);
    w(1e-06);
    w(1e-10);
    for (const BodyRecord& r : records) {
        w.name(r.name);
        w(Ptr{});
        w(Int{-1});
        if (r.entity) {
            w(Ptr{});
        }
        if (r.name == "transform" && flavour == SabFlavour::AsmTextTransform) {
            SatWriter text{false, {}};
            for (const Field& f : r.fields) {
                std::visit(text, f);
            }
            w.longString(text.line);
        } else {
            for (const Field& f : r.fields) {
                std::visit(w, f);
            }
        }
        w.tag(0x11);
    }
    w.name("End-of-ASM-data");
    return w.bytes;
}

std::string boardSolidsDxf(int count) {
    std::string out =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n70\n1\n"
        "0\nAPPID\n5\nA\n2\ntip\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const double x = (i % 150) * 700.0;
        const double y = (i / 150) * 700.0;
        const BoxSolid box{{600.0 - i % 7 * 40, 18, 720.0 - i % 5 * 60},
                           {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                           {x, y, 360}};
        char head[96];
        std::snprintf(head, sizeof head,
                      "0\n3DSOLID\n5\n%X\n100\nAcDbEntity\n8\nparts\n62\n%"
                      "d\n100\nAcDbModelerGeometry\n70\n1\n",
                      0x100 + i, 1 + i % 6);
        out += head;
        for (const auto& [code, value] : satGroups(boxSat(box, 400))) {
            out += std::to_string(code) + "\n" + value + "\n";
        }
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return out;
}

}  // namespace acis::test
