/*
 * Looks a key up in msg.lng under the installed data folder, and gives empty text when that file
 * is missing.
 */
#include "LangText.h"

#include <QFileInfo>

#include "AppPaths.h"
#include "Profile.h"

QString LangText(const QString& key) {
    const QString path = installedDataFolder() + QStringLiteral("msg.lng");
    if (!QFileInfo::exists(path)) {
        return {};
    }
    return profile::readString(path, QStringLiteral("common"), key, QString());
}
