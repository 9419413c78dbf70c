#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "LoadError.h"

namespace cad {

// What tells one version of a file on disk from another: a program that
// writes the file changes its size or modification time, or replaces it.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

struct FileContents {
    std::string bytes;
    FileStamp stamp;
};

// Reads a whole drawing file. Throws LoadError naming the path for what is
// not a regular file (a folder, a device, a pipe), a file too large to hold,
// and a file that changes while it is read.
[[nodiscard]] FileContents readDrawingFile(const QString& path);

// The file a path names once symbolic links are followed; a save writes
// there, so that the link stays a link. A path that does not exist (yet)
// comes back absolute.
[[nodiscard]] QString resolveLinks(const QString& path);

// Writes bytes as the file at path (links followed) so that a kill at any
// moment leaves the whole old or the whole new file under its name, and the
// previous file as NAME.bak: the old backup stays until the new one replaces
// it in one step. With expected set, the file must still be the version that
// was read; otherwise SaveError with Reason::ChangedOnDisk. A file without
// write permission, a folder or a device is refused. Returns the new file's
// stamp; throws SaveError naming the file and the cause.
[[nodiscard]] FileStamp writeDrawingFile(const QString& path, std::string_view bytes,
                                         const std::optional<FileStamp>& expected);

// Removes the temporary files that saves of this drawing left behind when
// they were interrupted (killed, power lost). Files of a save that is still
// running in another process are left alone.
void removeStaleSaveFiles(const QString& path);

}  // namespace cad
