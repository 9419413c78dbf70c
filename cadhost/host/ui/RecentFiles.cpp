/*
 * Keeps the recent-files list as a string list under one key of the host's user settings. Every
 * call reads or writes it afresh, so each change reaches settings at once and no copy is held in
 * memory.
 */
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace cadhost {

namespace {

const QString kKey = QStringLiteral("recentFiles");

std::unique_ptr<QSettings> hostSettings() {
    // A fresh QSettings object per call; it writes its changes back when it is destroyed at the
    // end of the calling statement.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Detalex"), QStringLiteral("cadhost"));
}

void store(const QStringList& files) {
    hostSettings()->setValue(kKey, files);
}

}  // namespace

QStringList RecentFiles::list() {
    QStringList files = hostSettings()->value(kKey).toStringList();
    // Empty entries are dropped and the list is cut to kKept, so a stored list with more entries
    // still yields at most kKept.
    files.removeAll(QString());
    return files.mid(0, kKept);
}

void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = list();
    // Removing the path first keeps each file once: adding c to [a, b, c] gives [c, a, b].
    files.removeAll(absolute);
    files.prepend(absolute);
    store(files.mid(0, kKept));
}

void RecentFiles::remove(const QString& path) {
    QStringList files = list();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    store(files);
}

void RecentFiles::clear() {
    store({});
}

}  // namespace cadhost
