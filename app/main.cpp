// Start-up and end of the parts-list program.
#include <cstdio>
#include <string_view>

#include "Application.h"
#include "RuntimeDir.h"
#include "Startup.h"
#include "u_nspec.h"

namespace {

// Qt's own options (-platform, -style...) pass through; only --help is ours.
bool askedForHelp(int argc, char** argv) {
    // Starts at 1 to skip the program's path; the flag counts at any position, so it is found even
    // when it follows Qt's options.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is answered before the runtime folder or the application exist, so printing the usage
    // creates no folder and opens no window.
    if (askedForHelp(argc, argv)) {
        std::fputs(
            "usage: Detalex [--help]\n"
            "Makes a furniture parts list from the drawing open in the drawing host\n"
            "(cadhost): File > Connect to AutoCad reads its parts. The list and the\n"
            "settings are kept in the System folder beside the program, or in the\n"
            "user's data folder when that one cannot be written to.\n",
            stdout);
        return 0;
    }
    session::ensureRuntimeDir();
    Application application(argc, argv);
    // The program object lives until exec returns, so its window stays valid for the whole event
    // loop.
    const Program program;
    program.window().show();
    return Application::exec();
}
