#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FlatSettings.h"

namespace {

TEST(FlatSettings, ThicknessFromTheLayerName) {
    struct Case {
        const char* layer;
        std::optional<double> mm;
    };
    const Case cases[] = {
        {"BOARD_18MM", 18},         {"Plywood 18 mm", 18},    {"18.5mm", 18.5},
        {"MDF 16,5mm", 16.5},       {"ply_12mm_birch", 12},   {"CUT", std::nullopt},
        {"18", std::nullopt},       {"18mmdf", std::nullopt}, {"0mm", std::nullopt},
        {"A4 frame", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thicknessInLayerName(QString::fromUtf8(c.layer)), c.mm) << c.layer;
    }
}

// The name first, then the table (any case), then the default.
TEST(FlatSettings, ThicknessOfALayer) {
    FlatSettings settings;
    settings.thickness = 19;
    settings.layerThickness = *layerThicknessTable(QStringLiteral(" ply = 12 ; BOARD_8MM=25"));
    EXPECT_EQ(settings.thicknessOf(QStringLiteral("PLY")), 12);
    EXPECT_EQ(settings.thicknessOf(QStringLiteral("Ply")), 12);
    EXPECT_EQ(settings.thicknessOf(QStringLiteral("board_8mm")), 8);
    EXPECT_EQ(settings.thicknessOf(QStringLiteral("CUT")), 19);

    for (const char* bad : {"PLY", "=12", "PLY=x", "PLY=-3", "PLY=0"}) {
        EXPECT_FALSE(layerThicknessTable(QString::fromLatin1(bad))) << bad;
    }
    EXPECT_EQ(layerList(QStringLiteral(" CUT ;; Board;")),
              (QStringList{QStringLiteral("CUT"), QStringLiteral("Board")}));
}

TEST(FlatSettings, WrittenAndReadBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("setting.ini"));
    EXPECT_FALSE(FlatSettings::load(path).enabled);
    EXPECT_EQ(FlatSettings::load(path).thickness, 18);
    EXPECT_FALSE(FlatSettings::stored(path));

    FlatSettings settings;
    settings.enabled = true;
    settings.layers = {QStringLiteral("CUT"), QStringLiteral("Board 16mm")};
    EXPECT_EQ(settings.leftOut, defaultLeftOutWords());
    settings.leftOut = {QStringLiteral("notes")};
    settings.thickness = 18.5;
    settings.layerThickness = {{QStringLiteral("PLY"), 12}};
    settings.save(path);
    const FlatSettings back = FlatSettings::load(path);
    EXPECT_TRUE(FlatSettings::stored(path));
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.layers, settings.layers);
    EXPECT_EQ(back.leftOut, settings.leftOut);
    EXPECT_EQ(back.thickness, 18.5);
    EXPECT_EQ(back.layerThickness, settings.layerThickness);
}

}  // namespace
