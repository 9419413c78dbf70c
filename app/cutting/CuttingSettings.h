#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

#include "CutInput.h"
#include "Part.h"

#include <map>
#include <optional>

// The settings of the cutting plan, kept in the section "cutting" of
// setting.ini:
//
//   sheet=2800x2070       the stock sheet of every board not listed below
//   kerf=4                the saw's cut, in mm
//   trim=10               cut off each edge of a sheet first, in mm
//   stages=3              guillotine stages
//   boards=2              how many board lines follow
//   board1=ЛДСП белый;18;2800x2070
//   board2=МДФ;16;2750x1830
//   grain=Фасад;Дверь     part types with grain
//   types=Каркас;Фасад;Полка;Задняя стенка   the part types offered
//   bands=3               how many band lines follow
//   band1=PVC 0.4;0.4     name;thickness in mm[;price per metre]
//   bandallowance=0       milled off each banded edge first, in mm
//   bandoverlength=30     added to each banded edge when ordering, in mm
//   typeedges=1           how many lines of default edges follow
//   typeedges1=Фасад;PVC 2;PVC 2;PVC 2;PVC 2   type;L1;L2;W1;W2
//
// Numbers are written as typed and read with the locale's decimal separator,
// like the thickness filter's. A key that is missing or "NON" takes its
// default.

struct BoardSheet {
    QString material;
    double thickness = 0;
    double length = 0;
    double width = 0;
};

// An edge band as the settings name it.
struct BandMaterial {
    QString name;
    double thickness = 0;
    // Per metre; nothing when no price is set.
    std::optional<double> price;
};

struct CuttingSettings {
    double sheetLength = 2800;
    double sheetWidth = 2070;
    double kerf = 4;
    double trim = 10;
    int stages = 3;
    std::vector<BoardSheet> boards;
    QStringList grainTypes{QStringLiteral("Фасад")};
    QStringList partTypes{QStringLiteral("Каркас"), QStringLiteral("Фасад"),
                          QStringLiteral("Полка"), QStringLiteral("Задняя стенка")};
    std::vector<BandMaterial> bands{{QStringLiteral("PVC 0.4"), 0.4, std::nullopt},
                                    {QStringLiteral("PVC 2"), 2, std::nullopt},
                                    {QStringLiteral("ABS 1"), 1, std::nullopt}};
    double bandAllowance = 0;
    double bandOverlength = 30;
    // The edges a part of a type gets when the drawing names none.
    std::map<QString, PartEdges> typeEdges{{QStringLiteral("Фасад"),
                                            {QStringLiteral("PVC 2"), QStringLiteral("PVC 2"),
                                             QStringLiteral("PVC 2"), QStringLiteral("PVC 2")}}};

    // The sheet of a board: its own line, or the default sheet.
    [[nodiscard]] BoardSheet sheetFor(const QString& material, double thickness) const;
    // The default edges of a part type: none for a type without a line.
    [[nodiscard]] PartEdges edgesFor(const QString& type) const;
    // Whether the list holds a band of this name.
    [[nodiscard]] bool knowsBand(const QString& name) const;
};

inline constexpr int kMinStages = 2;
inline constexpr int kMaxStages = 9;

// The texts of the settings as the dialog shows and the file keeps them.
struct CuttingTexts {
    QString sheet;
    QString kerf;
    QString trim;
    QString stages;
    struct Board {
        QString material;
        QString thickness;
        QString sheet;
    };
    std::vector<Board> boards;
    QString grain;
    QString types;
    struct Band {
        QString name;
        QString thickness;
        QString price;  // empty for none
    };
    std::vector<Band> bands;
    QString bandAllowance = QStringLiteral("0");
    QString bandOverlength = QStringLiteral("30");
    struct TypeEdges {
        QString type;
        PartEdges edges;
    };
    std::vector<TypeEdges> typeEdges;
};

// A value of the settings that is wrong; the text names it and says why.
class CuttingSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the texts into settings, or throws CuttingSettingsError for the first
// value that is wrong.
[[nodiscard]] CuttingSettings parseCuttingTexts(const CuttingTexts& texts);

// The texts of the file; the defaults' texts for keys that are not set.
[[nodiscard]] CuttingTexts readCuttingTexts(const QString& settingsPath);
// Reads and checks the settings; a wrong value throws as parseCuttingTexts
// does, naming the file.
[[nodiscard]] CuttingSettings readCuttingSettings(const QString& settingsPath);
// Checks the texts first and writes nothing when one is wrong (throwing as
// parseCuttingTexts does); then writes every key of the section.
void writeCuttingTexts(const QString& settingsPath, const CuttingTexts& texts);

// The packing's settings.
[[nodiscard]] cutlist::Settings packSettings(const CuttingSettings& settings);
