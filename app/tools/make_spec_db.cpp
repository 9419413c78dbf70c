// Writes the empty parts table file that the program ships:
//   make_spec_db OUTPUT/spec.db
#include <QCoreApplication>
#include <QString>

#include <cstdio>

#include "DatasetError.h"
#include "PartStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    try {
        PartStore::createFile(QString::fromLocal8Bit(argv[1]));
    } catch (const dataset::DatasetError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
