#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

#include "CutInput.h"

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

struct CuttingSettings {
    double sheetLength = 2800;
    double sheetWidth = 2070;
    double kerf = 4;
    double trim = 10;
    int stages = 3;
    std::vector<BoardSheet> boards;
    QStringList grainTypes{QStringLiteral("Фасад")};

    // The sheet of a board: its own line, or the default sheet.
    [[nodiscard]] BoardSheet sheetFor(const QString& material, double thickness) const;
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
