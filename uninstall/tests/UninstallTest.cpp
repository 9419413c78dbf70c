#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RegFileText.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPrompt = "Do you want uninstall Detalex 1.0 ?  (Y/N)\n";
const std::string kAborted = kPrompt + "Uninstall aborted\nPress \"Enter\"\n";
const std::string kCompleted = kPrompt + "Uninstall completed succesfully.\nPress \"Enter\"\n";

const std::vector<std::string> kListed = {
    "file_id.diz", "license.txt",    "readme.txt",         "Detalex",       "help.doc", "help.hlp",
    "help.GID",    "System/msg.lng", "System/setting.ini", "System/spec.db"};

const std::string kHead = "REGEDIT4\n\n";
const std::string kBefore = "[HKEY_LOCAL_MACHINE\\Software\\Before]\n\"A\"=\"a\"\n\n";
const std::string kAfter =
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other]\r\n"
    "\"ProgramPath\"=\"/opt/other\"\r\n";
const std::string kRecordHeader =
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Detalex_1.0]\n";

// True when `text` is `prefix`, then `count` characters from `allowed`
// (a range of counts), then `suffix`.
bool matchesWithRun(const std::string& text, const std::string& prefix, const std::string& allowed,
                    std::size_t minCount, std::size_t maxCount, const std::string& suffix) {
    if (!text.starts_with(prefix) || !text.ends_with(suffix) ||
        text.size() < prefix.size() + suffix.size()) {
        return false;
    }
    const std::string run = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return run.size() >= minCount && run.size() <= maxCount &&
           run.find_first_not_of(allowed) == std::string::npos;
}

// The error report for a class and a text, with any code address.
void expectReport(const std::string& err, const std::string& className, const std::string& text) {
    EXPECT_TRUE(matchesWithRun(err, "Exception " + className + " in module uninstall at ",
                               "0123456789ABCDEF", 8, 16, ".\n" + text + "\n\n"))
        << err;
}

class UninstallTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = mFolder.path();
        mProgram = mRoot / "Detalex 1.0";
        mRegistry = mRoot / "etc" / "hklm.reg";
        mTmp = mRoot / "tmp";
        fs::create_directories(mTmp);
        // The folder view is opened by a program that notes what it was given.
        mOpener = mRoot / "opener";
        writeText(mOpener,
                  "#!/bin/sh\nprintf '%s' \"$1\" > '" + (mRoot / "opened").string() + "'\n");
        fs::permissions(mOpener, fs::perms::owner_all);
    }

    static void installCopy(const fs::path& folder) {
        for (const std::string& name : kListed) {
            writeText(folder / name, name + "\n");
        }
        writeText(folder / "uninstall", "the uninstaller\n");
    }
    // A registry file with the record between two other keys.
    void writeRecord(const std::string& valueLines) {
        writeText(mRegistry, kHead + kBefore + kRecordHeader + valueLines + "\n" + kAfter);
    }
    void writeProgramPath(const std::string& folder) {
        writeRecord(registry::formatValue({"ProgramPath", registry::ValueType::String, folder, 0}));
    }
    [[nodiscard]] std::string withoutRecord() const { return kHead + kBefore + kAfter; }

    [[nodiscard]] std::map<std::string, std::optional<std::string>> environment() const {
        return {{"DETALEX_HKLM", mRegistry.string()},
                {"DETALEX_OPEN", mOpener.string()},
                {"TMPDIR", mTmp.string()}};
    }
    ChildProcess::Result run(const std::string& input, const fs::path& folder = {}) {
        ChildProcess child({UNINSTALL_BINARY}, environment(), folder.string());
        child.write(input);
        return child.finish();
    }

    [[nodiscard]] std::vector<fs::path> scripts() const {
        return {fs::directory_iterator(mTmp), fs::directory_iterator()};
    }
    // The clean-up script runs on its own after the uninstaller ended.
    [[nodiscard]] static bool waitUntilGone(const fs::path& path) {
        for (int i = 0; i < 200 && fs::exists(fs::symlink_status(path)); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        return !fs::exists(fs::symlink_status(path));
    }
    [[nodiscard]] bool waitUntilNoScripts() const {
        for (int i = 0; i < 200 && !scripts().empty(); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        return scripts().empty();
    }
    void expectCopyIntact(const fs::path& folder) const {
        for (const std::string& name : kListed) {
            EXPECT_TRUE(fs::exists(folder / name)) << name;
        }
        EXPECT_TRUE(fs::exists(folder / "uninstall"));
    }

    TemporaryFolder mFolder;
    fs::path mRoot;
    fs::path mProgram;
    fs::path mRegistry;
    fs::path mTmp;
    fs::path mOpener;
};

TEST_F(UninstallTest, AnythingButYAborts) {
    installCopy(mProgram);
    writeProgramPath(mProgram.string());
    const std::string registryBefore = readText(mRegistry);
    for (const std::string input : {"yes\n", " y\n", "\n", "n\n", "y \n", "yY\n", ""}) {
        SCOPED_TRACE(input);
        const ChildProcess::Result result = run(input + "\n");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, kAborted);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(readText(mRegistry), registryBefore);
    expectCopyIntact(mProgram);
    EXPECT_TRUE(scripts().empty());
    EXPECT_FALSE(fs::exists(mRoot / "opened"));
}

TEST_F(UninstallTest, HelpPrintsOneLineAndTouchesNothing) {
    installCopy(mProgram);
    writeProgramPath(mProgram.string());
    const std::string registryBefore = readText(mRegistry);
    for (const std::string option : {"--help", "-h"}) {
        ChildProcess child({UNINSTALL_BINARY, option}, environment());
        // A "y" waiting on the input must not be read as an answer.
        child.write("y\n\n");
        const ChildProcess::Result result = child.finish();
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_EQ(result.out.rfind("usage: uninstall", 0), 0u) << result.out;
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(readText(mRegistry), registryBefore);
    expectCopyIntact(mProgram);
    EXPECT_TRUE(scripts().empty());
}

TEST_F(UninstallTest, YRemovesTheCopy) {
    for (const std::string answer : {"y", "Y"}) {
        SCOPED_TRACE(answer);
        installCopy(mProgram);
        writeProgramPath(mProgram.string());
        fs::remove(mRoot / "opened");

        const ChildProcess::Result result = run(answer + "\n\n");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, kCompleted);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(readText(mRegistry), withoutRecord());
        for (const std::string& name : kListed) {
            EXPECT_FALSE(fs::exists(mProgram / name)) << name;
        }
        EXPECT_FALSE(fs::exists(mProgram / "System"));
        ASSERT_TRUE(waitUntilGone(mProgram)) << "the clean-up script left the program folder";
        EXPECT_TRUE(waitUntilNoScripts());
        for (int i = 0; i < 100 && !fs::exists(mRoot / "opened"); ++i) {
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(readText(mRoot / "opened"), mProgram.string());
    }
}

TEST_F(UninstallTest, WithoutARecordNothingIsRemoved) {
    installCopy(mProgram);
    const std::vector<std::string> registries = {
        "",  // no registry file at all
        kHead + kBefore + kAfter,
        kHead + kBefore +
            "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
            "Uninstall\\Detalex_1.0x]\n\"ProgramPath\"=\"" +
            mProgram.string() + "\"\n",
        "not a registry file\n" + kRecordHeader + "\"ProgramPath\"=\"" + mProgram.string() + "\"\n",
    };
    for (const std::string& text : registries) {
        SCOPED_TRACE(text);
        fs::remove(mRegistry);
        if (!text.empty()) {
            writeText(mRegistry, text);
        }
        const ChildProcess::Result result = run("y\n\n");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, kPrompt);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(fs::exists(mRegistry) ? readText(mRegistry) : "", text);
    }
    expectCopyIntact(mProgram);
    EXPECT_TRUE(scripts().empty());
}

TEST_F(UninstallTest, RecordWithoutAProgramFolderIsDeletedAlone) {
    installCopy(mProgram);
    // Another value only, an empty ProgramPath, and a subkey that goes with the record.
    for (const std::string& lines : std::vector<std::string>{
             "\"DisplayName\"=\"Detalex\"\n", "\"ProgramPath\"=\"\"\n",
             "\"ProgramPath\"=hex(2):00\n",
             "\n" + kRecordHeader.substr(0, kRecordHeader.size() - 2) + "\\Sub]\n\"S\"=\"s\"\n"}) {
        SCOPED_TRACE(lines);
        writeRecord(lines);
        const ChildProcess::Result result = run("y\n\n");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, kPrompt);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(readText(mRegistry), withoutRecord());
    }
    expectCopyIntact(mProgram);
    EXPECT_TRUE(scripts().empty());
}

TEST_F(UninstallTest, UnusableProgramPathStopsAndKeepsTheRecord) {
    installCopy(mProgram);
    struct Case {
        std::string lines;
        std::string text;
    };
    const Case cases[] = {
        {"\"ProgramPath\"=dword:00000001\n", "Invalid data type for 'ProgramPath'"},
        {"\"ProgramPath\"=hex:2f,00\n", "Invalid data type for 'ProgramPath'"},
        // Relative to the current folder, which holds a copy.
        {"\"ProgramPath\"=\"Detalex 1.0\"\n",
         "Invalid program folder 'Detalex 1.0' for 'ProgramPath'"},
        {"\"ProgramPath\"=\"/\"\n", "Invalid program folder '/' for 'ProgramPath'"},
        {"\"ProgramPath\"=\"" + mRoot.string() + "/../../..\"\n",
         "Invalid program folder '" + mRoot.string() + "/../../..' for 'ProgramPath'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        writeRecord(c.lines);
        const std::string registryBefore = readText(mRegistry);
        const ChildProcess::Result result = run("y\n\n", mRoot);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, kPrompt);
        expectReport(result.err, "ERegistryException", c.text + ".");
        EXPECT_EQ(readText(mRegistry), registryBefore);
    }
    expectCopyIntact(mProgram);
    EXPECT_TRUE(scripts().empty());
}

TEST_F(UninstallTest, MissingListedFilesArePassedOver) {
    installCopy(mProgram);
    for (const char* name : {"file_id.diz", "Detalex", "help.GID", "System/setting.ini"}) {
        fs::remove(mProgram / name);
    }
    // A folder where a file is expected is passed over too.
    fs::remove(mProgram / "help.doc");
    fs::create_directory(mProgram / "help.doc");
    writeProgramPath(mProgram.string());
    const ChildProcess::Result result = run("y\n\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, kCompleted);
    EXPECT_FALSE(fs::exists(mProgram / "System"));
    EXPECT_TRUE(waitUntilGone(mProgram / "uninstall"));
    EXPECT_TRUE(waitUntilNoScripts());
    std::vector<fs::path> left(fs::directory_iterator(mProgram), fs::directory_iterator{});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filename(), "help.doc");
}

TEST_F(UninstallTest, DataFolderThatCannotBeRemovedStopsTheUninstaller) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> spoil;
        std::string text;
    };
    const Case cases[] = {
        {"user's file in the data folder",
         [](const fs::path& p) { writeText(p / "System" / "parts-2024.db", "mine\n"); },
         "I/O error 145."},
        {"no data folder", [](const fs::path& p) { fs::remove_all(p / "System"); },
         "File not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mProgram);
        installCopy(mProgram);
        c.spoil(mProgram);
        writeProgramPath(mProgram.string());

        ChildProcess::Result result = run("y\n\n");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, kPrompt);
        expectReport(result.err, "EInOutError", c.text);
        EXPECT_EQ(readText(mRegistry), withoutRecord());
        for (const std::string& name : kListed) {
            EXPECT_FALSE(fs::exists(mProgram / name)) << name;
        }
        EXPECT_TRUE(fs::exists(mProgram / "uninstall"));
        EXPECT_TRUE(scripts().empty());

        // The record is gone, so a second run does nothing.
        result = run("y\n\n");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, kPrompt);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(fs::exists(mProgram / "uninstall"));
    }
    EXPECT_FALSE(fs::exists(mRoot / "opened"));
}

TEST_F(UninstallTest, ScriptThatCannotBeWrittenStopsTheUninstaller) {
    installCopy(mProgram);
    writeProgramPath(mProgram.string());
    auto env = environment();
    env["TMPDIR"] = (mRoot / "no such folder").string();
    ChildProcess child({UNINSTALL_BINARY}, env);
    child.write("y\n\n");
    const ChildProcess::Result result = child.finish();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, kPrompt);
    expectReport(result.err, "EInOutError", "File not found.");
    EXPECT_EQ(readText(mRegistry), withoutRecord());
    EXPECT_FALSE(fs::exists(mProgram / "System"));
    EXPECT_TRUE(fs::exists(mProgram / "uninstall"));
    EXPECT_FALSE(fs::exists(mRoot / "opened"));
}

TEST_F(UninstallTest, ConsoleThatCannotBeWrittenStopsTheUninstaller) {
    installCopy(mProgram);
    writeProgramPath(mProgram.string());
    const std::string registryBefore = readText(mRegistry);
    // A console nobody reads: the first prompt cannot be written.
    ChildProcess child({UNINSTALL_BINARY}, environment(), {}, ChildProcess::Output::Unwritable);
    child.write("y\n\n");
    const ChildProcess::Result result = child.finish();
    EXPECT_EQ(result.exitCode, 1);
    expectReport(result.err, "EInOutError", "I/O error " + std::to_string(EPIPE) + ".");
    EXPECT_EQ(readText(mRegistry), registryBefore);
    expectCopyIntact(mProgram);
}

TEST_F(UninstallTest, UserFilesKeepTheProgramFolder) {
    installCopy(mProgram);
    writeText(mProgram / "my notes.txt", "mine\n");
    writeProgramPath(mProgram.string());
    const ChildProcess::Result result = run("y\n\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, kCompleted);
    EXPECT_TRUE(waitUntilGone(mProgram / "uninstall"));
    EXPECT_TRUE(waitUntilNoScripts()) << "the clean-up script did not delete itself";
    std::vector<fs::path> left(fs::directory_iterator(mProgram), fs::directory_iterator{});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filename(), "my notes.txt");
}

TEST_F(UninstallTest, CleanupScriptWaitsForTheUninstallerThenRemovesFolderAndItself) {
    installCopy(mProgram);
    writeProgramPath(mProgram.string());
    ChildProcess child({UNINSTALL_BINARY}, environment());
    child.write("y\n");
    ASSERT_TRUE(child.waitForOutput(kCompleted, 10s));

    // The script is written before the last prompt and started after it.
    const std::vector<fs::path> written = scripts();
    ASSERT_EQ(written.size(), 1u);
    const fs::path script = written[0];
    EXPECT_TRUE(matchesWithRun(script.filename().string(), "detalex-uninstall-",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 6,
                               6, ".sh"))
        << script;
    struct stat info {};
    ASSERT_EQ(::lstat(script.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    const std::string program = mProgram.string();
    const std::string pid = std::to_string(child.pid());
    EXPECT_EQ(readText(script),
              "#!/bin/sh\n"
              "# Finishes removing Detalex 1.0 once its uninstaller has ended.\n"
              "tries=0\n"
              "while kill -0 " +
                  pid + " 2>/dev/null || ! rm -f -- '" + program +
                  "/uninstall' 2>/dev/null || [ -e '" + program +
                  "/uninstall' ]; do\n"
                  "    tries=$((tries + 1))\n"
                  "    [ \"$tries\" -lt 300 ] || break\n"
                  "    sleep 0.1 2>/dev/null || sleep 1\n"
                  "done\n"
                  "rmdir -- '" +
                  program +
                  "' 2>/dev/null\n"
                  "rm -f -- '" +
                  script.string() + "'\n");

    // Started now by hand, the script waits while the uninstaller still runs.
    ChildProcess early({"/bin/sh", script.string()}, {});
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(fs::exists(mProgram / "uninstall"));
    EXPECT_TRUE(fs::exists(script));

    child.write("\n");
    const ChildProcess::Result result = child.finish();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(early.finish(15s).exitCode, 0);
    EXPECT_TRUE(waitUntilGone(mProgram));
    EXPECT_TRUE(waitUntilGone(script));
}

TEST_F(UninstallTest, HostileProgramPathRunsNothingAndTouchesNothingElse) {
    const std::string firstLine = "it's \"here\" $(touch PWNED1) `touch PWNED2` ${IFS}";
    const fs::path hostile = mRoot / (firstLine + "\n$(touch PWNED3);touch PWNED4 #");
    installCopy(hostile);
    // A copy under the name up to the line break must stay.
    const fs::path decoy = mRoot / firstLine;
    installCopy(decoy);
    writeProgramPath(hostile.string());

    const ChildProcess::Result result = run("y\n\n", mRoot);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, kCompleted);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(waitUntilGone(hostile));
    EXPECT_TRUE(waitUntilNoScripts());
    for (int i = 0; i < 100 && !fs::exists(mRoot / "opened"); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(readText(mRoot / "opened"), hostile.string());
    expectCopyIntact(decoy);
    for (const fs::path& folder : {mRoot, fs::current_path(), mTmp}) {
        for (const char* mark : {"PWNED1", "PWNED2", "PWNED3", "PWNED4"}) {
            EXPECT_FALSE(fs::exists(folder / mark)) << folder / mark;
        }
    }
}

}  // namespace
