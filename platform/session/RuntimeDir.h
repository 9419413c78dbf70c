#pragma once

#include <string>

namespace session {

// Points XDG_RUNTIME_DIR at a private folder of the user (TMPDIR or /tmp, then
// "runtime-UID", mode 0700, made when missing) when the login left it unset,
// as it is under su, in containers and on a bare X server. Qt would fall back
// to such a folder too, with a warning on every start. An unusable folder (not
// the user's own, or open to others) is left alone, so that Qt's warning then
// tells of a real problem. Returns the folder set, or "" when nothing was done.
std::string ensureRuntimeDir();

}  // namespace session
