#pragma once

#include <QString>

// The text for a key of the message catalogue System/msg.lng (section
// "common"), or the empty text. The file is read afresh at every call, so an
// edited catalogue takes effect at once. Never fails, shows nothing.
[[nodiscard]] QString LangText(const QString& key);
