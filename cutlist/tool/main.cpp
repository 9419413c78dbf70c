// detalex-cut: lays a parts list out on stock sheets and writes the plan in
// the formats of the writer list. The exit codes are listed in the usage text.
#include "Packer.h"
#include "PartsCsv.h"
#include "PlanDrawing.h"
#include "PlanExport.h"
#include "PlanWriter.h"
#include "PluralForms.h"
#include "StockCsv.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// These values are the exit statuses the usage text lists; 0 is returned directly for success and
// for --help.
constexpr int kCannotWrite = 1;
constexpr int kBadInput = 2;
constexpr int kPartsLeftOut = 3;

// Ends with the heading of the outputs list; usage() adds one entry per registered writer and then
// kUsageTail.
const char* const kUsageHead =
    "Usage: detalex-cut [--sheet LxW] [--kerf K] [--trim T] [--stages N]\n"
    "                   [--first-cut length|width|any] [--time-limit S] [--threads N]\n"
    "                   [--bound] [--quiet] [--stock STOCK.csv] [--keep LxW]\n"
    "                   [--band NAME=THICKNESS[:PRICE]]...\n"
    "                   [--band-allowance A] [--band-overlength O] [--cut-price P]\n"
    "                   [--FORMAT OUT]... PARTS.csv\n"
    "\n"
    "Lays the parts out on stock sheets with guillotine cuts.\n"
    "\n"
    "  --sheet LxW     stock sheet length and width in mm (default 2800x2070)\n"
    "  --kerf K        width of the saw cut in mm (default 4)\n"
    "  --trim T        trimmed off each sheet edge in mm (default 10)\n"
    "  --stages N      guillotine stages (default 3)\n"
    "  --first-cut D   direction of the first-stage cuts: length (along the\n"
    "                  sheet's length, so strips run across its width, as on a\n"
    "                  panel saw whose rip fence runs along the length), width,\n"
    "                  or any (default: chosen per sheet). The published 3-stage\n"
    "                  results with horizontal first cuts are those of length\n"
    "  --time-limit S  search for up to S seconds and give the best plan found;\n"
    "                  without it the search stops on fixed effort limits and\n"
    "                  the plan is the same every time\n"
    "  --threads N     threads to work on (default: all cores); the plan does\n"
    "                  not depend on it\n"
    "  --bound         prove a lower bound on the sheets of each board and say\n"
    "                  how far the plan can be from the best possible\n"
    "  --quiet         no progress on stderr (it shows once a run passes 1 s)\n"
    "  --stock FILE    cut from the stock in FILE instead of unlimited sheets of\n"
    "                  --sheet: pieces of limited quantity (offcuts) first\n"
    "  --keep LxW      a rest at least this large, either way round, is kept as\n"
    "                  an offcut (default 300x300)\n"
    "  --band NAME=THICKNESS[:PRICE]\n"
    "                  defines an edge band: its thickness in mm and, optionally,\n"
    "                  its price per metre (repeatable)\n"
    "  --band-allowance A\n"
    "                  milled off each banded edge before banding, mm (default 0)\n"
    "  --band-overlength O\n"
    "                  added to each banded edge when bands are ordered, mm\n"
    "                  (default 30)\n"
    "  --cut-price P   price per metre of saw cut, for the estimate\n"
    "  --label-page WxH, --label-grid CxR, --label-size WxH,\n"
    "  --label-margins LEFTxTOP, --label-gaps XxY\n"
    "                  the sticker sheet of --labels, in mm (default A4, 3x8\n"
    "                  labels of 70x37, margins 0x0.5, no gaps)\n"
    "  --help          print this and exit\n"
    "\n"
    "Outputs, each written whole or not at all:\n";

const char* const kUsageTail =
    "\n"
    "With prices (a band's, the cut's) the JSON and the PDF carry an estimate of\n"
    "the materials: whole sheets, bands and cutting as priced. It is an estimate\n"
    "of materials, not a quote.\n"
    "\n"
    "PARTS.csv: UTF-8, comma-separated, a header row, then one part per row.\n"
    "Columns Length,Width,Qty,Label,Material,Thickness,Grain,L1,L2,W1,W2; the\n"
    "columns after Label may be left out. Grain is 0 or 1. L1 and L2 are the\n"
    "long edges, W1 and W2 the short ones: each a band defined by --band, or\n"
    "empty for none. Length and Width are the finished size; the saw cuts the\n"
    "part smaller by its bands. Sizes are at least 0.1 mm, Qty is a whole number\n"
    "from 0 to 1000000.\n"
    "\n"
    "STOCK.csv: the same format, columns Length,Width,Qty,Material,Thickness,Price;\n"
    "the columns after Qty may be left out. An empty Qty means as many as needed;\n"
    "Price is per sheet. A part whose material and thickness have no stock is\n"
    "left out.\n"
    "\n"
    "Exit status:\n"
    "  0  every part is placed and every file written\n"
    "  1  a file could not be written\n"
    "  2  bad options or a bad parts file (nothing is written)\n"
    "  3  the plan was written, but some parts fit no sheet, or had no stock\n"
    "     left, and were left out\n"
    "     (they are listed on stderr and under \"unplaced\" in the JSON)\n";

// One requested output: a writer from the planWriters registry, not owned here, and the path given
// after its option.
struct Output {
    const cutlist::PlanWriter* writer = nullptr;
    QString path;
};

// All that parse gathers; csv is the parts file path, and an empty stock means sheets come from
// settings.defaultSheet with no stock file.
struct Options {
    cutlist::Settings settings;
    cutlist::PackOptions pack;
    cutlist::WriterOptions writer;
    double cutPrice = 0;
    bool quiet = false;
    std::vector<Output> outputs;
    std::string csv;
    std::string stock;
};

// Builds the help text anew on each call, so it always lists the writers currently registered.
std::string usage() {
    std::string text = kUsageHead;
    for (const auto& writer : cutlist::planWriters()) {
        // A writer with an empty extension writes into a directory, so its argument reads DIR,
        // otherwise OUT. followed by the extension, e.g. --svg DIR.
        const QString argument = QStringLiteral("--%1 %2").arg(
            writer->name(), writer->extension().isEmpty()
                                ? QStringLiteral("DIR")
                                : QStringLiteral("OUT.") + writer->extension());
        // The description wrapped into the column the other options use.
        std::string line = "  " + argument.leftJustified(15).toStdString();
        // "  " plus an argument padded to 15 makes 17 columns; a longer argument gets a line of
        // its own and the description starts on the next line at column 17.
        if (line.size() > 17) {
            text += line + "\n";
            line = std::string(17, ' ');
        }
        for (const QString& word : writer->description().split(QLatin1Char(' '))) {
            // Wraps before 78 columns counted in UTF-8 bytes, the same unit as line.size(); the
            // line.size() > 17 check stops a very long word from leaving an empty indented line
            // behind.
            if (line.size() + 1 + word.toUtf8().size() > 78 && line.size() > 17) {
                text += line + "\n";
                line = std::string(17, ' ');
            }
            line += " " + word.toStdString();
        }
        text += line + "\n";
    }
    return text + kUsageTail;
}

// Thrown by all the option parsers below and caught only in main, which prints the message
// followed by the usage text and exits with kBadInput.
struct UsageError {
    std::string message;
};

// strtod must consume the whole text: "12abc" stops at "a" and is refused, "" is refused before
// strtod's result is used, and "inf" or "nan" parse but fail std::isfinite.
double number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
        throw UsageError{option + " needs a number, not \"" + text + "\"."};
    }
    return value;
}

// Two numbers as AxB, e.g. 2800x2070.
std::pair<double, double> numberPair(const std::string& option, const std::string& text,
                                     const char* example) {
    // Splits at the first x or X, else at the multiplication sign, whose length in bytes is the
    // separator width: "2800x2070" gives 2800 and 2070, and "0x300" gives 0 and 300 because the
    // split comes before strtod could read it as hexadecimal.
    auto split = text.find_first_of("xX");
    std::size_t separator = 1;
    if (split == std::string::npos) {
        split = text.find("×");
        separator = std::string("×").size();
    }
    if (split == std::string::npos) {
        throw UsageError{option + " needs two numbers as " + example + ", not \"" + text + "\"."};
    }
    // A text with the separator at the start or end leaves an empty half, which number() refuses.
    return {number(option, text.substr(0, split)), number(option, text.substr(split + separator))};
}

// Only parses; sizes are range-checked later by settingsError.
cutlist::SheetSize sheetSize(const std::string& option, const std::string& text) {
    const auto [length, width] = numberPair(option, text, "length x width, e.g. 2800x2070");
    return {length, width};
}

// The options of the label sheet; false when arg is none of them.
bool labelOption(const std::string& arg, const std::string& value, cutlist::LabelLayout& layout) {
    if (arg == "--label-page") {
        const auto [w, h] = numberPair(arg, value, "width x height in mm, e.g. 210x297");
        layout.page = QSizeF(w, h);
    } else if (arg == "--label-grid") {
        const auto [columns, rows] = numberPair(arg, value, "columns x rows, e.g. 3x8");
        // Whole numbers up to 1000 either way, so the casts to int stay in range; the sign is not
        // checked here.
        if (columns != std::floor(columns) || rows != std::floor(rows) ||
            std::fabs(columns) > 1000 || std::fabs(rows) > 1000) {
            throw UsageError{"--label-grid needs whole numbers, not \"" + value + "\"."};
        }
        layout.columns = static_cast<int>(columns);
        layout.rows = static_cast<int>(rows);
    } else if (arg == "--label-size") {
        const auto [w, h] = numberPair(arg, value, "width x height in mm, e.g. 70x37");
        layout.label = QSizeF(w, h);
    } else if (arg == "--label-margins") {
        const auto [left, top] = numberPair(arg, value, "left x top in mm, e.g. 0x0.5");
        layout.marginLeft = left;
        layout.marginTop = top;
    } else if (arg == "--label-gaps") {
        const auto [x, y] = numberPair(arg, value, "across x down in mm, e.g. 2.5x0");
        layout.gapX = x;
        layout.gapY = y;
    } else {
        return false;
    }
    return true;
}

// NAME=THICKNESS or NAME=THICKNESS:PRICE.
cutlist::Band band(const std::string& text) {
    // Splits at the last '=', so "a=b=2" gives the name "a=b"; an empty name (eq == 0) is refused.
    const auto eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0) {
        throw UsageError{"--band needs NAME=THICKNESS, e.g. \"PVC 2=2\", not \"" + text + "\"."};
    }
    cutlist::Band band;
    band.name = text.substr(0, eq);
    std::string value = text.substr(eq + 1);
    // "PVC 2=2:0.35" gives the name "PVC 2", price 0.35 and thickness 2: the price after the colon
    // is split off before the thickness is read.
    if (const auto colon = value.find(':'); colon != std::string::npos) {
        band.price = number("--band " + band.name, value.substr(colon + 1));
        value = value.substr(0, colon);
        if (band.price < 0) {
            throw UsageError{"The price of the band \"" + band.name + "\" must not be negative."};
        }
    }
    band.thickness = number("--band " + band.name, value);
    if (band.thickness < 0 || band.thickness > 100) {
        throw UsageError{"The band \"" + band.name + "\" needs a thickness of 0 to 100 mm, not " +
                         value + "."};
    }
    return band;
}

// Returns nothing when --help was given.
std::optional<Options> parse(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // --help anywhere ends parsing at once, even after a bad option, since options are handled
        // in order and errors thrown as met.
        if (arg == "--help" || arg == "-h") {
            return std::nullopt;
        }
        if (arg == "--bound") {
            options.pack.bound = true;
            continue;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        // Only words of more than two characters starting with "--" are options; "--" alone and
        // "-x" fall through to the parts-file branch.
        if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            std::string value;
            // "--opt=value" splits at the first '='; otherwise the next word is always taken as
            // the value, even when it starts with "--".
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                throw UsageError{arg + " needs a value."};
            }
            if (arg == "--sheet") {
                options.settings.defaultSheet = sheetSize(arg, value);
            } else if (arg == "--keep") {
                options.settings.keep = sheetSize(arg, value);
            } else if (arg == "--stock") {
                options.stock = value;
            } else if (arg == "--kerf") {
                options.settings.kerf = number(arg, value);
            } else if (arg == "--trim") {
                options.settings.trim = number(arg, value);
            } else if (arg == "--stages") {
                const double stages = number(arg, value);
                if (stages != std::floor(stages) || std::fabs(stages) > 1000) {
                    throw UsageError{"--stages needs a whole number, not \"" + value + "\"."};
                }
                options.settings.stages = static_cast<int>(stages);
            } else if (arg == "--first-cut") {
                if (value == "length") {
                    options.settings.firstCut = cutlist::FirstCut::Length;
                } else if (value == "width") {
                    options.settings.firstCut = cutlist::FirstCut::Width;
                } else if (value == "any") {
                    options.settings.firstCut = cutlist::FirstCut::Any;
                } else {
                    throw UsageError{"--first-cut needs length, width or any, not \"" + value +
                                     "\"."};
                }
            } else if (arg == "--time-limit") {
                const double limit = number(arg, value);
                if (limit <= 0 || limit > 1e6) {
                    throw UsageError{"--time-limit needs a number of seconds more than 0, not \"" +
                                     value + "\"."};
                }
                options.pack.timeLimit = limit;
            } else if (arg == "--threads") {
                const double threads = number(arg, value);
                if (threads != std::floor(threads) || threads < 1 || threads > 1024) {
                    throw UsageError{"--threads needs a whole number from 1 to 1024, not \"" +
                                     value + "\"."};
                }
                options.pack.threads = static_cast<int>(threads);
            } else if (labelOption(arg, value, options.writer.labels)) {
                continue;
            } else if (arg == "--band") {
                options.settings.bands.push_back(band(value));
            } else if (arg == "--band-allowance") {
                options.settings.bandAllowance = number(arg, value);
                if (options.settings.bandAllowance < 0 || options.settings.bandAllowance > 100) {
                    throw UsageError{"--band-allowance needs 0 to 100 mm, not \"" + value + "\"."};
                }
            } else if (arg == "--band-overlength") {
                options.settings.bandOverlength = number(arg, value);
                if (options.settings.bandOverlength < 0 ||
                    options.settings.bandOverlength > 10000) {
                    throw UsageError{"--band-overlength needs 0 to 10000 mm, not \"" + value +
                                     "\"."};
                }
            } else if (arg == "--cut-price") {
                options.cutPrice = number(arg, value);
                if (options.cutPrice < 0) {
                    throw UsageError{"--cut-price must not be negative, not \"" + value + "\"."};
                }
            } else if (const cutlist::PlanWriter* writer =
                           cutlist::planWriter(QString::fromStdString(arg.substr(2)))) {
                // An empty value can only come from the "--json=" form, as a separate word is
                // taken as it stands.
                if (value.empty()) {
                    throw UsageError{arg + " needs a file name."};
                }
                options.outputs.push_back({writer, QString::fromStdString(value)});
            } else {
                throw UsageError{"Unknown option " + arg + "."};
            }
        } else if (options.csv.empty()) {
            options.csv = arg;
        } else {
            throw UsageError{"Only one parts file, please: \"" + arg + "\" is one too many."};
        }
    }
    if (options.csv.empty()) {
        throw UsageError{"No parts file given."};
    }
    // Checked once every option is in, so the order of options on the command line does not
    // matter; the stock rows are not loaded yet and are checked again in main.
    if (auto error = cutlist::settingsError(options.settings)) {
        throw UsageError{*error};
    }
    if (auto error = cutlist::labelLayoutError(options.writer.labels)) {
        throw UsageError{*error};
    }
    return options;
}

// Prints one line per board on stdout, and each unplaced copy on stderr.
void printSummary(const cutlist::Plan& plan, bool bound) {
    for (const cutlist::BoardPlan& board : plan.boards) {
        std::printf(
            "%s %g mm: %zu %s of %g x %g, parts cover %.1f %%, use without offcut "
            "%.1f %%, cut length %.2f m\n",
            board.board.material.empty() ? "(no material)" : board.board.material.c_str(),
            board.board.thickness, board.sheets.size(),
            board.sheets.size() == 1 ? "sheet" : "sheets", board.sheetSize.length,
            board.sheetSize.width, board.coverPercent(), board.usePercent(),
            board.cutLength() / 1000);
        // A sheet whose size differs from the board's sheetSize came from another stock row.
        const auto otherSizes = std::count_if(board.sheets.begin(), board.sheets.end(),
                                              [&](const cutlist::Sheet& sheet) {
                                                  return sheet.length != board.sheetSize.length ||
                                                         sheet.width != board.sheetSize.width;
                                              });
        if (otherSizes > 0) {
            // %td matches the difference type that std::count_if returns.
            std::printf("  %td of the sheets are of other sizes from the stock\n", otherSizes);
        }
        // board.bound is printed only when the run was asked to prove bounds.
        if (bound) {
            std::printf("  at least %d %s needed: %s\n", board.bound,
                        board.bound == 1 ? "sheet is" : "sheets are",
                        cutlist::optimalityText(board).toStdString().c_str());
        }
    }
    for (const cutlist::Unplaced& part : plan.unplaced) {
        // noStock tells the two reasons apart: no stock of that board left, or too large for any
        // sheet.
        if (part.noStock) {
            std::fprintf(
                stderr, "detalex-cut: not placed, no stock of %s %g mm left: %s (%g x %g)\n",
                part.board.material.empty() ? "(no material)" : part.board.material.c_str(),
                part.board.thickness, part.label.c_str(), part.length, part.width);
        } else {
            std::fprintf(stderr, "detalex-cut: not placed, larger than the sheet: %s (%g x %g)\n",
                         part.label.c_str(), part.length, part.width);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<Options> options;
    try {
        options = parse(args);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "detalex-cut: %s\n\n%s", error.message.c_str(), usage().c_str());
        return kBadInput;
    }
    // An empty result means --help: the usage text goes to stdout with status 0.
    if (!options) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }

    // Everything is read and checked before anything is written.
    if (!options->stock.empty()) {
        try {
            // Stock read errors carry the row, as CsvError messages such as "Width on row 3" show.
            options->settings.stock = cutlist::readStockCsvFile(options->stock);
        } catch (const cutlist::CsvError& error) {
            std::fprintf(stderr, "detalex-cut: %s: %s\n", options->stock.c_str(), error.what());
            return kBadInput;
        }
        // Run again now that the stock rows are in settings, so bad rows, such as one too small
        // for the trim, are refused before any output exists.
        if (auto error = cutlist::settingsError(options->settings)) {
            std::fprintf(stderr, "detalex-cut: %s: %s\n", options->stock.c_str(), error->c_str());
            return kBadInput;
        }
    }
    cutlist::CutJob job;
    job.settings = options->settings;
    job.cutPrice = options->cutPrice;
    std::optional<cutlist::Plan> plan;
    // A sum of quantities over many rows, each up to 1000000, so long long.
    long long copies = 0;
    try {
        job.parts = cutlist::readPartsCsvFile(options->csv, options->settings.bands);
        const std::vector<cutlist::Part>& parts = job.parts;
        for (const cutlist::Part& part : parts) {
            copies += part.quantity;
        }
        // A parts file whose rows all have Qty 0 is bad input, not an empty plan.
        if (copies == 0) {
            std::fprintf(stderr, "detalex-cut: no parts in %s.\n", options->csv.c_str());
            return kBadInput;
        }
        // Progress on stderr once the run passes a second, then each second.
        const auto start = std::chrono::steady_clock::now();
        auto next = start + std::chrono::seconds(1);
        int sheets = 0;
        int bound = 0;
        cutlist::PackOptions packOptions = options->pack;
        // Records the sheet count and bound after each board, for the progress line to show.
        packOptions.boardDone = [&](int sheetsSoFar, int boundSoFar) {
            sheets = sheetsSoFar;
            bound = boundSoFar;
        };
        // The callback prints at most once a second after the first second and returns true on
        // every call.
        plan = cutlist::pack(parts, options->settings, packOptions, [&](int done, int total) {
            const auto now = std::chrono::steady_clock::now();
            if (!options->quiet && now >= next) {
                next = now + std::chrono::seconds(1);
                std::fprintf(stderr, "detalex-cut: %.0f s, step %d of %d, %d sheets so far",
                             std::chrono::duration<double>(now - start).count(), done, total,
                             sheets);
                if (options->pack.bound) {
                    std::fprintf(stderr, " (bound %d)", bound);
                }
                std::fputc('\n', stderr);
            }
            return true;
        });
    } catch (const cutlist::CsvError& error) {
        std::fprintf(stderr, "detalex-cut: %s: %s\n", options->csv.c_str(), error.what());
        return kBadInput;
    } catch (const cutlist::PackError& error) {
        std::fprintf(stderr, "detalex-cut: %s: %s\n", options->csv.c_str(), error.what());
        return kBadInput;
    }

    job.plan = std::move(*plan);
    try {
        // A QGuiApplication is made only when an output is asked for; without outputs the plan is
        // only summarised.
        if (!options->outputs.empty()) {
            // Drawing text needs the platform's fonts, not a screen.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            // Qt sees only the program name, not the tool's own options; qtArgc lives as long as
            // app because QGuiApplication keeps a reference to it.
            int qtArgc = 1;
            QGuiApplication app(qtArgc, argv);
            // Installed after the application object exists, before any writer runs.
            plurals::installPluralForms();
            for (const Output& output : options->outputs) {
                // Writers run in command-line order; the first ExportError leaves the loop and
                // exits with 1, so later outputs are not attempted.
                output.writer->write(job, options->writer, output.path);
            }
        }
    } catch (const cutlist::ExportError& error) {
        std::fprintf(stderr, "detalex-cut: %s\n", error.what());
        return kCannotWrite;
    }
    const cutlist::Plan* const finished = &job.plan;
    // The summary follows the writing, so a write failure exits without it.
    printSummary(*finished, options->pack.bound);
    // Every copy is either on a sheet or listed as left out; a copy that is
    // neither must not pass as a plan of the whole list.
    long long accounted = static_cast<long long>(finished->unplaced.size());
    for (const cutlist::BoardPlan& board : finished->boards) {
        for (const cutlist::Sheet& sheet : board.sheets) {
            accounted += static_cast<long long>(sheet.parts.size());
        }
    }
    // With 42 copies, 40 placed and 2 listed as unplaced, accounted is 42 and the check passes;
    // any gap exits with 3 even when unplaced is empty.
    if (accounted != copies) {
        std::fprintf(stderr, "detalex-cut: %lld of the %lld parts are missing from the plan.\n",
                     copies - accounted, copies);
        return kPartsLeftOut;
    }
    // All copies accounted for: status 3 still when some were left out, 0 only when every copy is
    // on a sheet.
    return finished->unplaced.empty() ? 0 : kPartsLeftOut;
}
