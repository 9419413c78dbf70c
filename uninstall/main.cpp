#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "Console.h"
#include "StopError.h"
#include "Uninstaller.h"

namespace {

void writeToStandardError(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Asking for help shows what the program does and touches nothing.
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs("usage: uninstall   (asks, then removes Detalex and its program folder)\n",
                   stdout);
        return 0;
    }
    // A closed console then fails a write with EPIPE, which is reported like
    // any other console failure instead of ending the program unannounced.
    ::signal(SIGPIPE, SIG_IGN);
    uninstall::Console console(STDIN_FILENO, STDOUT_FILENO);
    try {
        return uninstall::runUninstaller(console);
    } catch (const uninstall::StopError& e) {
        writeToStandardError(uninstall::errorReport(e, uninstall::moduleName()));
    } catch (const std::exception& e) {
        writeToStandardError(
            uninstall::errorReport({"Exception", e.what(), nullptr}, uninstall::moduleName()));
    }
    return 1;
}
