// Times the drawing view over a drawing of many box solids (a grid of cabinet
// panels): reading the pictures, the first frame of a view direction (which
// projects every edge), frames while panning and zooming, which only scale and
// move what is projected, and frames while orbiting, each of which projects
// anew. An empty frame (the background alone) is the floor measured beside them.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BoxBody.h"
#include "Drawing.h"
#include "ui/ViewCamera.h"
#include "ui/ViewScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0;
    double worst = 0;
};

template <typename Step>
Figures frames(cadhost::ViewScene& scene, cadhost::ViewCamera& camera, QImage& image, int count,
               Step step) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        step(i);
        const auto start = Clock::now();
        QPainter painter(&image);
        scene.paint(painter, camera, image.size());
        painter.end();
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int solids = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);

    auto start = Clock::now();
    const QByteArray text = QByteArray::fromStdString(acis::test::boardSolidsDxf(solids));
    std::printf("drawing: %d solids, %.1f MB of DXF, written in %.0f ms\n", solids,
                text.size() / 1e6, msSince(start));
    start = Clock::now();
    std::unique_ptr<cad::Drawing> drawing = cad::Drawing::fromBytes(text, QStringLiteral("b.dxf"));
    std::printf("load:                          %8.0f ms\n", msSince(start));
    cadhost::ViewScene scene;
    start = Clock::now();
    scene.load(*drawing);
    std::size_t lines = 0;
    for (const auto& shape : scene.shapes()) {
        lines += shape.picture->lines.size();
    }
    std::printf("pictures (body edges):         %8.0f ms, %zu edges\n", msSince(start), lines);

    cadhost::ViewCamera camera;
    camera.setViewport(image.size());
    for (const auto& [name, preset] : {std::pair{"top", cadhost::ViewCamera::Preset::Top},
                                       {"isometric", cadhost::ViewCamera::Preset::Isometric}}) {
        camera.setPreset(preset);
        start = Clock::now();
        camera.fit(scene.extentsInView(camera).box);
        QPainter painter(&image);
        scene.paint(painter, camera, image.size());
        painter.end();
        std::printf("%-9s first frame (projects):  %8.1f ms\n", name, msSince(start));
        const Figures whole = frames(scene, camera, image, 40,
                                     [&](int i) { camera.pan(QPointF(i % 2 ? 7 : -7, 3)); });
        std::printf("%-9s pan, whole drawing:      %8.1f ms median, %.1f ms worst\n", name,
                    whole.median, whole.worst);
        const Figures zoom = frames(scene, camera, image, 40, [&](int i) {
            camera.zoom(i < 20 ? 1.15 : 1 / 1.15, QPointF(640, 400));
        });
        std::printf("%-9s zoom in and out:         %8.1f ms median, %.1f ms worst\n", name,
                    zoom.median, zoom.worst);
        camera.fit(scene.extentsInView(camera).box);
        const Figures orbit = frames(scene, camera, image, 40,
                                     [&](int i) { camera.orbit(QPointF(i % 2 ? 9 : -5, 4)); });
        std::printf("%-9s orbit:                   %8.1f ms median, %.1f ms worst\n", name,
                    orbit.median, orbit.worst);
    }
    cadhost::ViewScene empty;
    const Figures floor = frames(empty, camera, image, 40, [](int) {});
    std::printf("floor: an empty frame          %8.1f ms median\n", floor.median);
    return 0;
}
