// Renders of the drawing view compared with reviewed pictures.
//
// The pictures live in tests/data/golden. After a change that alters the view on
// purpose, look at the new renders (written beside the build as view-*.png on a
// mismatch) and refresh the pictures with
//     CADHOST_REFRESH_GOLDENS=1 build/cadhost/host/tests/cadhost_view_test
// then review the changed PNGs before committing them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include "Document.h"
#include "DrawnArea.h"
#include "PluralForms.h"
#include "ui/DrawingView.h"

namespace cadhost {
namespace {

constexpr int kSide = 400;
const QString kGoldenDir = QStringLiteral(CADHOST_TEST_DATA "/golden/");

std::unique_ptr<Document> open(const QString& path) {
    return std::make_unique<Document>(1, cad::Drawing::load(path));
}

// A pixel differs when a channel is off by more than this; a render passes while
// under kMostDiffering of its pixels differ (fonts and antialiasing vary a little
// between machines).
constexpr int kChannelSlack = 48;
constexpr double kMostDiffering = 0.01;

double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return 1.0;
    }
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            differing += std::abs(p.red() - q.red()) > kChannelSlack ||
                         std::abs(p.green() - q.green()) > kChannelSlack ||
                         std::abs(p.blue() - q.blue()) > kChannelSlack;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

QImage render(DrawingView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void expectLikeGolden(const QImage& image, const QString& name) {
    const QString golden = kGoldenDir + name + QStringLiteral(".png");
    if (qEnvironmentVariableIsSet("CADHOST_REFRESH_GOLDENS")) {
        QDir().mkpath(kGoldenDir);
        ASSERT_TRUE(image.save(golden)) << golden.toStdString();
        return;
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no golden picture " << golden.toStdString();
    const double share = differingShare(image, expected);
    if (share >= kMostDiffering) {
        image.save(QStringLiteral(DETALEX_BINARY_DIR "/view-%1.png").arg(name));
    }
    EXPECT_LT(share, kMostDiffering) << name.toStdString() << ": " << share * 100
                                     << "% of the pixels differ from " << golden.toStdString();
}

struct Case {
    const char* name;
    QString path;
    ViewCamera::Preset preset;
};

TEST(ViewRenderTest, DrawingsLookAsReviewed) {
    const Case cases[] = {
        {"cabinet-top", QStringLiteral(DETALEX_SOURCE_DIR "/samples/cabinet.dxf"),
         ViewCamera::Preset::Top},
        {"cabinet-isometric", QStringLiteral(DETALEX_SOURCE_DIR "/samples/cabinet.dxf"),
         ViewCamera::Preset::Isometric},
        {"torus-isometric", QStringLiteral(CADHOST_TEST_DATA "/torus.dxf"),
         ViewCamera::Preset::Isometric},
        {"text-top", QStringLiteral(CADHOST_TEST_DATA "/text.dxf"), ViewCamera::Preset::Top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = open(c.path);
        DrawingView view(*document);
        view.resize(kSide, kSide);
        view.setPreset(c.preset);
        expectLikeGolden(render(view), QString::fromLatin1(c.name));
    }
}

// Five red lines ten units apart; the middle one (22) turns red through the
// host as a parts list colours its current part: it is the one emphasised.
TEST(ViewRenderTest, TheHighlightStandsOutAmongRedLinesOnAnyBackground) {
    auto document = open(QStringLiteral(CADHOST_TEST_DATA "/highlight.dxf"));
    DrawingView view(*document);
    view.resize(kSide, kSide);
    view.setPreset(ViewCamera::Preset::Top);
    const QString target = QStringLiteral("22");
    ASSERT_TRUE(document->setColor(*document->drawing().entity(target), 1).isEmpty());
    document->regen();
    QTest::qWait(20);
    EXPECT_EQ(view.highlightedHandle(), target);
    expectLikeGolden(render(view), QStringLiteral("highlight-dark"));

    // The emphasised line is wider than its red neighbours, and its halo makes
    // it differ from them in colour too, on a light background as on a dark one.
    for (const QColor background : {QColor(33, 40, 48), QColor(Qt::white)}) {
        view.setBackground(background);
        const QImage image = render(view);
        auto columnAt = [&](double y) {
            const int x = view.screenPoint({50, 0, 0}).toPoint().x();
            const int row = view.screenPoint({50, y, 0}).toPoint().y();
            int red = 0;
            int halo = 0;
            for (int dy = -8; dy <= 8; ++dy) {
                const QColor c = image.pixelColor(x, row + dy);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
                halo += c != background && !(c.red() > 200 && c.green() < 80);
            }
            return std::pair{red, halo};
        };
        const auto [plainRed, plainHalo] = columnAt(10);
        const auto [shownRed, shownHalo] = columnAt(20);
        EXPECT_GE(plainRed, 1);
        EXPECT_GT(shownRed, plainRed) << "the highlight is no thicker than its neighbours";
        EXPECT_GT(shownHalo, plainHalo + 2) << "the highlight has no halo";
    }

    // Given its layer colour back, it is an ordinary line again.
    ASSERT_TRUE(document->setColor(*document->drawing().entity(target), 256).isEmpty());
    document->regen();
    QTest::qWait(20);
    EXPECT_TRUE(view.highlightedHandle().isEmpty());
}

// One block of a 100 x 50 outline placed twice, at x 0 and x 150: a client
// highlights the instance in the first reference only, and the drawing stays
// as it was.
TEST(ViewRenderTest, OneInstanceInsideABlockIsHighlightedAlone) {
    auto document = open(QStringLiteral(CADHOST_TEST_DATA "/shelf-pair.dxf"));
    DrawingView view(*document);
    view.resize(kSide, kSide);
    view.setPreset(ViewCamera::Preset::Top);
    // Red pixels across the bottom edge of the instance at x, and pixels of the
    // halo around it.
    auto redAcross = [&](double x) {
        const QImage image = render(view);
        const QPoint at = view.screenPoint({x + 50, 0, 0}).toPoint();
        int red = 0;
        for (int dy = -8; dy <= 8; ++dy) {
            const QColor c = image.pixelColor(at.x(), at.y() + dy);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
        return red;
    };
    EXPECT_EQ(redAcross(0), 0);
    EXPECT_EQ(redAcross(150), 0);

    document->setHighlightedInstance({QStringLiteral("B1"), QStringLiteral("A1")});
    EXPECT_TRUE(view.showsInstance());
    EXPECT_GE(redAcross(0), 3) << "the instance is not drawn thick and red";
    EXPECT_EQ(redAcross(150), 0) << "the other instance of the block is highlighted too";
    EXPECT_FALSE(document->isModified());

    // Colouring the reference that holds it clears it, as does an empty path.
    ASSERT_TRUE(
        document->setColor(*document->drawing().entity(QStringLiteral("B1")), 256).isEmpty());
    EXPECT_TRUE(document->highlightedInstance().isEmpty());
    QTest::qWait(20);
    EXPECT_FALSE(view.showsInstance());
    EXPECT_EQ(redAcross(0), 0);
    document->setHighlightedInstance({QStringLiteral("B2"), QStringLiteral("A1")});
    EXPECT_GE(redAcross(150), 3);
    EXPECT_EQ(redAcross(0), 0);
    document->setHighlightedInstance({});
    EXPECT_EQ(redAcross(150), 0);
}

// Content within 2000 x 1500 and, millions of units away, a line of model
// space, or the polyline and text of a block whose reference's own box holds
// everything: the fit looks at what references hold and leaves those out.
TEST(ViewRenderTest, ZoomExtentsLeavesOutWhatLiesFarAway) {
    plurals::installPluralForms();
    struct Case {
        const char* file;
        std::vector<cad::Vec3> farOff;
        const char* note;
    };
    const Case cases[] = {
        {"far-line.dxf",
         {{7e6, -4e6, 0}, {7e6 + 800, -4e6, 0}},
         "1 far-off entity not shown: Zoom to all"},
        {"far-block.dxf",
         {{3e6 + 500, 2e6 + 300, 0}, {-2e6, 5e6, 0}},
         "2 far-off entities not shown: Zoom to all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto document = open(QStringLiteral(CADHOST_TEST_DATA "/") + QString::fromLatin1(c.file));
        DrawingView view(*document);
        view.resize(kSide, kSide);
        view.setPreset(ViewCamera::Preset::Top);

        // The frame (2000 wide) spans 90% of the width.
        const QRect fitted = drawnArea(render(view));
        EXPECT_GT(fitted.width(), kSide * 8 / 10) << "the content is drawn as a dot";
        auto frameWidth = [&] {
            return view.screenPoint({2000, 0, 0}).x() - view.screenPoint({0, 0, 0}).x();
        };
        EXPECT_NEAR(frameWidth(), kSide * 0.9, 2.0);
        EXPECT_EQ(view.fitNote().toStdString(), c.note);

        // Zoom to all shows the far-off ones too, and the frame shrinks to a dot.
        view.zoomAll();
        EXPECT_LT(frameWidth(), 1.0);
        EXPECT_TRUE(view.fitNote().isEmpty());
        const QRectF shown(0, 0, kSide, kSide);
        for (const cad::Vec3& p : c.farOff) {
            EXPECT_TRUE(shown.contains(view.screenPoint(p)));
        }
    }
}

// Four lines in a block, each with its own colour rule, placed twice: through
// a red reference on a yellow layer that holds the block by block on layer 0,
// and directly in magenta on a green layer.
TEST(ViewRenderTest, EntitiesInsideBlocksShowInTheColoursTheirRulesGive) {
    auto document = open(QStringLiteral(CADHOST_TEST_DATA "/block-colours.dxf"));
    DrawingView view(*document);
    view.resize(kSide, kSide);
    view.setPreset(ViewCamera::Preset::Top);
    const QImage image = render(view);

    struct Line {
        const char* what;
        double x;  // where the reference places the block
        double y;  // the line's own height in the block
        QColor expected;
    };
    const QColor blue(0, 0, 255), red(255, 0, 0), green(0, 255, 0), yellow(255, 255, 0),
        magenta(255, 0, 255);
    const Line lines[] = {
        {"explicit colour, nested", 0, 0, blue},
        {"by block, nested: the outer reference's red", 0, 10, red},
        {"by layer on its own layer, nested", 0, 20, green},
        {"by layer on layer 0, nested: the outer reference's layer", 0, 30, yellow},
        {"explicit colour", 200, 0, blue},
        {"by block: the reference's magenta", 200, 10, magenta},
        {"by layer on its own layer", 200, 20, green},
        {"by layer on layer 0: the reference's layer", 200, 30, green},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        const QPoint at = view.screenPoint({line.x + 50, line.y, 0}).toPoint();
        // The line's row within a pixel or two.
        bool found = false;
        QColor seen;
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            seen = image.pixelColor(at.x(), at.y() + dy);
            found = std::abs(seen.red() - line.expected.red()) < 40 &&
                    std::abs(seen.green() - line.expected.green()) < 40 &&
                    std::abs(seen.blue() - line.expected.blue()) < 40;
        }
        EXPECT_TRUE(found) << "expected " << line.expected.name().toStdString() << " near ("
                           << at.x() << ", " << at.y() << "), last seen "
                           << seen.name().toStdString();
    }
}

}  // namespace
}  // namespace cadhost
