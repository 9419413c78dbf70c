#include "TestHooks.h"

#include <QByteArray>
#include <csignal>

#include "BatchReads.h"
#include "SaveProbe.h"

namespace cadhost::test {

namespace {

const char* stepName(cad::SaveStep step) {
    switch (step) {
        case cad::SaveStep::TemporaryHalfWritten:
            return "temporary-half-written";
        case cad::SaveStep::TemporaryWritten:
            return "temporary-written";
        case cad::SaveStep::BackupHalfCopied:
            return "backup-half-copied";
        case cad::SaveStep::BackupMade:
            return "backup-made";
        case cad::SaveStep::BackupReplaced:
            return "backup-replaced";
        case cad::SaveStep::DrawingReplaced:
            return "drawing-replaced";
    }
    return "";
}

// Stops the whole process at the chosen step, the way a debugger's
// breakpoint would; the test then kills it there.
class EnvironmentProbe : public cad::SaveProbe {
public:
    void reached(cad::SaveStep step) override {
        if (qgetenv("CADHOST_TEST_STOP_AT") == stepName(step)) {
            std::raise(SIGSTOP);
        }
    }
    [[nodiscard]] bool withoutHardLinks() const override {
        return qgetenv("CADHOST_TEST_WITHOUT_HARD_LINKS") == "1";
    }
    [[nodiscard]] bool backupReadFails() const override {
        return qgetenv("CADHOST_TEST_BACKUP_READ_FAILS") == "1";
    }
};

}  // namespace

void installTestHooks() {
    static EnvironmentProbe probe;
    cad::setSaveProbe(&probe);
    if (qgetenv("CADHOST_TEST_WITHOUT_BATCH_READS") == "1") {
        setBatchReadsOffered(false);
    }
    if (qgetenv("CADHOST_TEST_WITHOUT_READ_COLUMNS") == "1") {
        setColumnReadsOffered(false);
    }
}

}  // namespace cadhost::test
