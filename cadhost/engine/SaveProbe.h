#pragma once

namespace cad {

// The steps of a save, in order. Between two steps the files on disk are in a
// known state: the drawing and NAME.bak are each a whole version.
enum class SaveStep {
    TemporaryHalfWritten,  // half of the new content is in the temporary file
    TemporaryWritten,      // the new content is whole and synced, beside the drawing
    BackupHalfCopied,      // only without hard links: half of the backup copy is written
    BackupMade,            // the new backup exists under a temporary name
    BackupReplaced,        // NAME.bak is the new backup (the drawing as it was)
    DrawingReplaced,       // the drawing is the new content
};

// Watches saves step by step. Only a test build of the host sets one, to stop
// the program at a step and kill it there, or to give the save the file
// system faults it must survive; the program itself never does.
class SaveProbe {
public:
    virtual ~SaveProbe() = default;
    virtual void reached(SaveStep step) = 0;
    // Behave as on a file system without hard links: the backup is copied.
    [[nodiscard]] virtual bool withoutHardLinks() const { return false; }
    // Reading the drawing for the backup copy fails (as on a bad disk).
    [[nodiscard]] virtual bool backupReadFails() const { return false; }
};

// Installs the probe for every later save; nullptr removes it.
void setSaveProbe(SaveProbe* probe);

}  // namespace cad
