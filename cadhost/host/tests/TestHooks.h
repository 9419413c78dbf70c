#pragma once

namespace cadhost::test {

// Only the test build of the host calls this: it lets the environment stop a
// save at a step (CADHOST_TEST_STOP_AT=backup-made, ...) and give it faults of
// the file system (CADHOST_TEST_WITHOUT_HARD_LINKS=1,
// CADHOST_TEST_BACKUP_READ_FAILS=1), and leave ReadItems and ReadColumns out
// as an older host would (CADHOST_TEST_WITHOUT_BATCH_READS=1), or only
// ReadColumns (CADHOST_TEST_WITHOUT_READ_COLUMNS=1).
void installTestHooks();

}  // namespace cadhost::test
