#pragma once

namespace cadhost {

// Installs the host's English texts into the running application, so that
// texts with a count read "1 entity" and "2 entities". Once is enough; a
// second call does nothing.
void installTranslations();

}  // namespace cadhost
