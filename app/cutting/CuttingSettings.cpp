#include "CuttingSettings.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "Profile.h"
#include "SettingValues.h"

namespace {

const QString kSection = QStringLiteral("cutting");
const QChar kListSeparator = QLatin1Char(';');
constexpr int kMaxBoards = 999;

[[noreturn]] void wrong(const QString& what) {
    throw CuttingSettingsError(what.toStdString());
}

double length(const QString& text, const QString& what, double above) {
    const auto value = decimalNumber(text);
    if (!value || *value <= above) {
        wrong(QStringLiteral("'%1' is not a valid %2: give a number of millimetres above %3.")
                  .arg(text, what, decimalText(above)));
    }
    return *value;
}

double notNegative(const QString& text, const QString& what) {
    const auto value = decimalNumber(text);
    if (!value || *value < 0) {
        wrong(QStringLiteral("'%1' is not a valid %2: give a number of millimetres, 0 or more.")
                  .arg(text, what));
    }
    return *value;
}

// "2800x2070" (or with "X" or "×") as length and width.
std::pair<double, double> sheetSize(const QString& text, const QString& what, double trim) {
    static const QRegularExpression separator(QStringLiteral("\\s*[xX×]\\s*"));
    const QStringList parts = text.trimmed().split(separator);
    const auto bad = [&] {
        wrong(QStringLiteral("'%1' is not a valid %2: give its length and width in millimetres, "
                             "as in 2800x2070, each above twice the trim.")
                  .arg(text, what));
    };
    if (parts.size() != 2) {
        bad();
    }
    const auto l = decimalNumber(parts[0]);
    const auto w = decimalNumber(parts[1]);
    if (!l || !w || *l <= 2 * trim || *w <= 2 * trim) {
        bad();
    }
    return {*l, *w};
}

QString sizeText(double l, double w) {
    return decimalText(l) + QLatin1Char('x') + decimalText(w);
}

QString boardKey(std::size_t i) {
    return QStringLiteral("board%1").arg(i + 1);
}

}  // namespace

BoardSheet CuttingSettings::sheetFor(const QString& material, double thickness) const {
    for (const BoardSheet& board : boards) {
        if (board.material == material && board.thickness == thickness) {
            return board;
        }
    }
    return {material, thickness, sheetLength, sheetWidth};
}

CuttingSettings parseCuttingTexts(const CuttingTexts& texts) {
    CuttingSettings settings;
    settings.kerf = notNegative(texts.kerf, QStringLiteral("kerf"));
    settings.trim = notNegative(texts.trim, QStringLiteral("trim"));
    const std::optional<int> stages = wholeNumber(texts.stages);
    settings.stages = stages.value_or(0);
    if (!stages || settings.stages < kMinStages || settings.stages > kMaxStages) {
        wrong(QStringLiteral("'%1' is not a valid number of stages: give a whole number from %2 "
                             "to %3.")
                  .arg(texts.stages)
                  .arg(kMinStages)
                  .arg(kMaxStages));
    }
    std::tie(settings.sheetLength, settings.sheetWidth) =
        sheetSize(texts.sheet, QStringLiteral("sheet size"), settings.trim);

    std::set<std::pair<QString, double>> seen;
    for (std::size_t i = 0; i < texts.boards.size(); ++i) {
        const CuttingTexts::Board& text = texts.boards[i];
        BoardSheet board;
        board.material = text.material.trimmed();
        const QString which = QStringLiteral("board %1").arg(i + 1);
        if (board.material.isEmpty() || board.material.contains(kListSeparator)) {
            wrong(QStringLiteral("'%1' is not a valid material of %2: give a name without ';'.")
                      .arg(text.material, which));
        }
        board.thickness =
            length(text.thickness, QStringLiteral("thickness of %1").arg(board.material), 0);
        std::tie(board.length, board.width) = sheetSize(
            text.sheet, QStringLiteral("sheet size of %1").arg(board.material), settings.trim);
        if (!seen.emplace(board.material, board.thickness).second) {
            wrong(QStringLiteral("%1 %2 mm has two sheet sizes: keep one.")
                      .arg(board.material, decimalText(board.thickness)));
        }
        settings.boards.push_back(board);
    }

    // The packing's own checks, for anything the lines above let through.
    if (const auto error = cutlist::settingsError(packSettings(settings))) {
        wrong(QString::fromStdString(*error));
    }

    settings.grainTypes.clear();
    for (const QString& type : texts.grain.split(kListSeparator)) {
        if (!type.trimmed().isEmpty()) {
            settings.grainTypes.append(type.trimmed());
        }
    }
    return settings;
}

CuttingTexts readCuttingTexts(const QString& settingsPath) {
    const CuttingSettings defaults;
    const auto read = [&](const QString& key, const QString& fallback) {
        const QString text = profile::readString(settingsPath, kSection, key, kNotSet);
        return text == kNotSet ? fallback : text;
    };
    CuttingTexts texts;
    texts.sheet =
        read(QStringLiteral("sheet"), sizeText(defaults.sheetLength, defaults.sheetWidth));
    texts.kerf = read(QStringLiteral("kerf"), decimalText(defaults.kerf));
    texts.trim = read(QStringLiteral("trim"), decimalText(defaults.trim));
    texts.stages = read(QStringLiteral("stages"), QString::number(defaults.stages));
    texts.grain = read(QStringLiteral("grain"), defaults.grainTypes.join(kListSeparator));

    const QString countText = read(QStringLiteral("boards"), QStringLiteral("0"));
    bool ok = false;
    const int count = countText.trimmed().toInt(&ok, 10);
    if (!ok || count < 0 || count > kMaxBoards) {
        wrong(QStringLiteral("'%1' is not a valid count of boards: give a whole number from 0 to "
                             "%2.")
                  .arg(countText)
                  .arg(kMaxBoards));
    }
    for (int i = 0; i < count; ++i) {
        const QString line = read(boardKey(static_cast<std::size_t>(i)), QString());
        const QStringList fields = line.split(kListSeparator);
        if (fields.size() != 3) {
            wrong(QStringLiteral("'%1' is not a valid %2: give material;thickness;sheet.")
                      .arg(line, boardKey(static_cast<std::size_t>(i))));
        }
        texts.boards.push_back({fields[0], fields[1], fields[2]});
    }
    return texts;
}

CuttingSettings readCuttingSettings(const QString& settingsPath) {
    try {
        return parseCuttingTexts(readCuttingTexts(settingsPath));
    } catch (const CuttingSettingsError& error) {
        wrong(QString::fromStdString(error.what()) +
              QStringLiteral(" (section [cutting] of %1)").arg(settingsPath));
    }
}

void writeCuttingTexts(const QString& settingsPath, const CuttingTexts& texts) {
    (void)parseCuttingTexts(texts);
    const auto write = [&](const QString& key, const QString& value) {
        profile::writeString(settingsPath, kSection, key, value.trimmed());
    };
    write(QStringLiteral("sheet"), texts.sheet);
    write(QStringLiteral("kerf"), texts.kerf);
    write(QStringLiteral("trim"), texts.trim);
    write(QStringLiteral("stages"), texts.stages);
    write(QStringLiteral("boards"), QString::number(texts.boards.size()));
    for (std::size_t i = 0; i < texts.boards.size(); ++i) {
        const CuttingTexts::Board& board = texts.boards[i];
        write(boardKey(i), board.material.trimmed() + kListSeparator + board.thickness.trimmed() +
                               kListSeparator + board.sheet.trimmed());
    }
    write(QStringLiteral("grain"), texts.grain);
}

cutlist::Settings packSettings(const CuttingSettings& settings) {
    cutlist::Settings pack;
    pack.defaultSheet = {settings.sheetLength, settings.sheetWidth};
    for (const BoardSheet& board : settings.boards) {
        pack.sheets[{board.material.toStdString(), board.thickness}] = {board.length, board.width};
    }
    pack.kerf = settings.kerf;
    pack.trim = settings.trim;
    pack.stages = settings.stages;
    return pack;
}
