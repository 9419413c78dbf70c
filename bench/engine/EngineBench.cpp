// Generates drawings of 20,000 and 100,000 entities (light polylines with
// thickness, lines, 3D faces, rotated references of a small block), then times
// plain tokenising, loading and the extents of every model-space entity. ezdxf,
// when installed, loads the 20,000-entity drawing in the same run: the ratio of
// its time to the engine's load and extents is the figure to watch, not the
// times themselves.
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Drawing.h"
#include "TagList.h"

namespace {

void writeDrawing(const QString& path, int entities) {
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    std::fprintf(f,
                 "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n%X\n "
                 " 0\nENDSEC\n",
                 entities + 1000);
    std::fprintf(
        f,
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  5\n20\n  8\n0\n  2\nPART\n 70\n     0\n "
        "10\n0.0\n 20\n0.0\n 30\n0.0\n"
        "  0\nLINE\n  5\n21\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
        "  0\nCIRCLE\n  5\n22\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n2.5\n"
        "  0\nENDBLK\n  5\n23\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n");
    for (int i = 0; i < entities; ++i) {
        const double x = (i % 1000) * 20.0, y = (i / 1000) * 20.0;
        const int handle = 0x100 + i;
        switch (i % 4) {
            case 0:
                std::fprintf(f,
                             "  0\nLWPOLYLINE\n  5\n%X\n100\nAcDbEntity\n  "
                             "8\nPanels\n100\nAcDbPolyline\n 90\n4\n 70\n1\n"
                             " 39\n18.0\n 10\n%.3f\n 20\n%.3f\n 10\n%.3f\n 20\n%.3f\n 42\n0.25\n "
                             "10\n%.3f\n 20\n%.3f\n"
                             " 10\n%.3f\n 20\n%.3f\n",
                             handle, x, y, x + 12.5, y, x + 12.5, y + 6.25, x, y + 6.25);
                break;
            case 1:
                std::fprintf(f,
                             "  0\nLINE\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n "
                             "10\n%.3f\n 20\n%.3f\n 30\n0.0\n"
                             " 11\n%.3f\n 21\n%.3f\n 31\n4.5\n",
                             handle, x, y, x + 7.0, y + 3.0);
                break;
            case 2:
                std::fprintf(f,
                             "  0\n3DFACE\n  5\n%X\n100\nAcDbEntity\n  8\n0\n100\nAcDbFace\n "
                             "10\n%.3f\n 20\n%.3f\n 30\n0.0\n"
                             " 11\n%.3f\n 21\n%.3f\n 31\n1.0\n 12\n%.3f\n 22\n%.3f\n 32\n2.0\n "
                             "13\n%.3f\n 23\n%.3f\n 33\n0.0\n",
                             handle, x, y, x + 5, y, x + 5, y + 5, x, y + 5);
                break;
            default:
                std::fprintf(f,
                             "  0\nINSERT\n  5\n%X\n100\nAcDbEntity\n  "
                             "8\n0\n100\nAcDbBlockReference\n  2\nPART\n"
                             " 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 50\n%d\n",
                             handle, x, y, (i * 7) % 360);
                break;
        }
    }
    std::fprintf(f, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(f);
}

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Timing {
    double tokenise = 0.0;
    double load = 0.0;
    double extents = 0.0;
    double cpu = 0.0;  // processor time of load and extents
    std::size_t groups = 0;
    int entities = 0;
    int boxes = 0;
    [[nodiscard]] double total() const { return load + extents; }
};

// Plain tokenising, then loading and the extents of every model-space entity.
Timing measure(const QString& path) {
    Timing t;
    auto t0 = std::chrono::steady_clock::now();
    {
        std::FILE* in = std::fopen(path.toLocal8Bit().constData(), "rb");
        std::string bytes(static_cast<std::size_t>(QFileInfo(path).size()), '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        cad::dxf::TagList tags(std::move(bytes), path);
        t.groups = tags.size();
    }
    t.tokenise = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    std::unique_ptr<cad::Drawing> drawing = cad::Drawing::load(path);
    t.load = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < drawing->count(); ++i) {
        t.boxes += drawing->entityAt(i)->extents().has() ? 1 : 0;
    }
    t.extents = seconds(t0);
    // The processor time tells the cost when other work shares the machine.
    t.cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    t.entities = drawing->count();
    return t;
}

// The median of three runs by their load + extents, so that one run slowed
// by other work on the machine does not decide the figure.
Timing medianOfThree(const QString& path) {
    std::vector<Timing> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(measure(path));
    }
    std::sort(runs.begin(), runs.end(),
              [](const Timing& a, const Timing& b) { return a.total() < b.total(); });
    return runs[1];
}

// ezdxf reading the same file, timed by Python itself; nothing when ezdxf is
// not installed. Its load alone is the yardstick: its bounding boxes of these
// entities take ten times longer again, which would only flatter the ratio.
std::optional<double> ezdxfSeconds(const QString& path) {
    static const char* const script = R"PY(
import sys, time
try:
    import ezdxf
except ImportError:
    sys.exit(3)
t = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
print(time.perf_counter() - t, len(doc.modelspace()))
)PY";
    // Debian's python3-ezdxf is in the system's Python, which another python3
    // earlier on the path may not see.
    for (const QString& program : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess python;
        python.start(program, {QStringLiteral("-c"), QString::fromUtf8(script), path});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            continue;
        }
        const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(u' ');
        bool ok = false;
        const double s = out.value(0).toDouble(&ok);
        if (ok) {
            return s;
        }
    }
    return std::nullopt;
}

}  // namespace

int main() {
    const QString dir = QDir::temp().filePath(QStringLiteral("detalex-bench-engine"));
    QDir().mkpath(dir);
    for (const int count : {20000, 100000}) {
        const QString path = QDir(dir).filePath(QStringLiteral("drawing-%1.dxf").arg(count));
        writeDrawing(path, count);
        const double fileMb = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
        const long before = peakKilobytes();
        const Timing t = medianOfThree(path);
        const long peak = peakKilobytes();
        std::printf("%d entities: file %.1f MB, %zu groups, %d entities, %d boxes\n", count, fileMb,
                    t.groups, t.entities, t.boxes);
        std::printf("  plain tokenising:  %.3f s\n", t.tokenise);
        std::printf("  load:              %.3f s\n", t.load);
        std::printf("  all extents:       %.3f s (%.2f x tokenising)\n", t.extents,
                    t.extents / t.tokenise);
        std::printf("  load + extents:    %.3f s, %.0f entities/s (median of 3); %.3f s CPU\n",
                    t.total(), count / t.total(), t.cpu);
        std::printf("  peak memory:       %.1f MB (%.1f MB before; %.2f x the file)\n",
                    peak / 1024.0, before / 1024.0, (peak - before) / 1024.0 / fileMb);
        if (count == 20000) {
            if (const auto ez = ezdxfSeconds(path)) {
                std::printf("  ezdxf load alone:  %.3f s; engine load + extents %.1f x faster\n",
                            *ez, *ez / t.total());
            } else {
                std::printf("  ezdxf is not installed: no ratio\n");
            }
        }
        if (qEnvironmentVariableIsEmpty("KEEP_BENCH_FILE")) {
            QFile::remove(path);
        }
    }
    if (qEnvironmentVariableIsEmpty("KEEP_BENCH_FILE")) {
        QDir(dir).removeRecursively();
    }
    return 0;
}
