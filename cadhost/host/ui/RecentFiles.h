#pragma once

#include <QString>
#include <QStringList>

namespace cadhost {

// The drawings opened last, newest first, kept in the host's own settings
// (QSettings' standard place for the organisation "Detalex" and the
// application "cadhost"), so that they outlast the run.
class RecentFiles {
public:
    static constexpr int kKept = 8;

    [[nodiscard]] static QStringList list();
    // Puts the file first (as an absolute path), once, and keeps the newest kKept.
    static void add(const QString& path);
    static void remove(const QString& path);
    static void clear();
};

}  // namespace cadhost
