#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "RuntimeDir.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path root;
    Scratch() {
        char pattern[] = "/tmp/runtime-test-XXXXXX";
        root = ::mkdtemp(pattern);
        ::setenv("TMPDIR", root.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~Scratch() {
        std::error_code ignored;
        fs::permissions(root / ("runtime-" + std::to_string(::getuid())), fs::perms::owner_all,
                        ignored);
        fs::remove_all(root, ignored);
    }
    [[nodiscard]] fs::path runtime() const {
        return root / ("runtime-" + std::to_string(::getuid()));
    }
};

TEST(RuntimeDir, APrivateFolderIsMadeWhenNoneIsSet) {
    Scratch scratch;
    EXPECT_EQ(session::ensureRuntimeDir(), scratch.runtime().string());
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), scratch.runtime().string());
    struct stat info {};
    ASSERT_EQ(::stat(scratch.runtime().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Set once, it stays as it is.
    EXPECT_EQ(session::ensureRuntimeDir(), "");
}

TEST(RuntimeDir, AFolderOpenToOthersIsNotUsed) {
    Scratch scratch;
    fs::create_directory(scratch.runtime());
    ::chmod(scratch.runtime().c_str(), 0777);
    EXPECT_EQ(session::ensureRuntimeDir(), "");
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

TEST(RuntimeDir, ASetFolderIsKept) {
    Scratch scratch;
    ::setenv("XDG_RUNTIME_DIR", "/run/user/elsewhere", 1);
    EXPECT_EQ(session::ensureRuntimeDir(), "");
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), "/run/user/elsewhere");
}

}  // namespace
