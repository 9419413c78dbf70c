#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <optional>

namespace {

const QString kSystem = QStringLiteral("System/");
// The files of the data folder that the program writes.
const QString kWrittenFiles[] = {QStringLiteral("spec.db"), QStringLiteral("setting.ini")};

QString& folderOverride() {
    static QString folder;
    return folder;
}

std::function<bool(const QString&)>& probeOverride() {
    static std::function<bool(const QString&)> probe;
    return probe;
}

// The data folder as decided for the program folder it was decided for.
struct DataPlace {
    QString programFolder;
    QString folder;
    bool moved = false;
};

std::optional<DataPlace>& decided() {
    static std::optional<DataPlace> place;
    return place;
}

QString withSeparator(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// Whether files can be made in the folder: permission bits do not tell it
// for root, for a read-only mount or for an access list, a created file does.
bool canCreateFilesIn(const QString& folder) {
    if (probeOverride()) {
        return probeOverride()(folder);
    }
    QTemporaryFile probe(folder + QStringLiteral(".write-probe-XXXXXX"));
    return probe.open();
}

bool writable(const QString& installed) {
    if (!canCreateFilesIn(installed)) {
        return false;
    }
    for (const QString& name : kWrittenFiles) {
        const QFileInfo file(installed + name);
        if (file.exists() && !file.isWritable()) {
            return false;
        }
    }
    return true;
}

DataPlace decide(const QString& program) {
    const QString installed = program + kSystem;
    // A copy without its System folder is broken rather than read-only: the
    // files are looked for where they belong, and their errors name them.
    if (!QFileInfo(installed).isDir() || writable(installed)) {
        return {program, installed, false};
    }
    const QString own =
        withSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QDir().mkpath(own);
    for (const QString& name : kWrittenFiles) {
        if (!QFileInfo::exists(own + name) && QFileInfo::exists(installed + name) &&
            QFile::copy(installed + name, own + name)) {
            QFile::setPermissions(
                own + name, QFile::permissions(own + name) | QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    return {program, own, true};
}

const DataPlace& place() {
    const QString program = programFolder();
    if (!decided() || decided()->programFolder != program) {
        decided() = decide(program);
    }
    return *decided();
}

}  // namespace

QString programFolder() {
    if (!folderOverride().isEmpty()) {
        return withSeparator(folderOverride());
    }
    return withSeparator(QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

QString installedDataFolder() {
    return programFolder() + kSystem;
}

QString dataFolder() {
    return place().folder;
}

bool dataFolderMoved() {
    return place().moved;
}

void setProgramFolderForTesting(const QString& folder) {
    folderOverride() = folder;
    decided().reset();
}

void setWritableProbeForTesting(std::function<bool(const QString& folder)> probe) {
    probeOverride() = std::move(probe);
    decided().reset();
}
