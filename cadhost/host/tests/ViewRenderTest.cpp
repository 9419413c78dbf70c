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

}  // namespace
}  // namespace cadhost
