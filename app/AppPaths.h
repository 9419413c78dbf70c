#pragma once

#include <QString>

#include <functional>

// Every file the program reads or writes at run time lies beside its own
// executable, never relative to the current directory, with one exception:
// an installed copy whose System folder the user cannot write to keeps the
// parts table and the settings in the user's own data folder instead.

// The folder of the running executable, with a trailing separator.
[[nodiscard]] QString programFolder();
// The program folder followed by "System/": the message catalogue, and the
// parts table and settings as installed.
[[nodiscard]] QString installedDataFolder();
// The data folder that holds spec.db and setting.ini, with a trailing
// separator: the installed one when the user can write to it (or when it is
// missing), otherwise the user's application data folder, into which the
// installed spec.db and setting.ini are copied the first time. Decided once
// per program folder.
[[nodiscard]] QString dataFolder();
// Whether dataFolder() is the user's folder instead of the installed one.
[[nodiscard]] bool dataFolderMoved();

// A test or a tool may place the program elsewhere; empty restores the default.
void setProgramFolderForTesting(const QString& folder);
// A test may decide which folders count as writable; empty restores the probe
// that creates a file in the folder.
void setWritableProbeForTesting(std::function<bool(const QString& folder)> probe);
