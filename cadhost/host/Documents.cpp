#include "Documents.h"

#include <QFileInfo>
#include <algorithm>

#include "DrawingFile.h"

namespace cadhost {

namespace {

QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

}  // namespace

Document* Documents::open(const QString& path) {
    const QString wanted = canonical(path);
    for (const auto& document : mDocuments) {
        if (canonical(document->path()) == wanted) {
            // activate() reorders the list, so the pointer is taken first.
            Document* found = document.get();
            activate(found);
            return found;
        }
    }
    const QString file = QFileInfo(path).absoluteFilePath();
    // Before anything else of this drawing is read or written: what a killed
    // save of it left behind goes.
    cad::removeStaleSaveFiles(file);
    auto drawing = cad::Drawing::load(file);
    mDocuments.push_back(std::make_unique<Document>(mNextId++, std::move(drawing)));
    Document* document = mDocuments.back().get();
    emit opened(document);
    emit activeChanged(document);
    return document;
}

std::unique_ptr<Document> Documents::take(Document* document) {
    auto it = std::find_if(mDocuments.begin(), mDocuments.end(),
                           [document](const auto& d) { return d.get() == document; });
    if (it == mDocuments.end()) {
        return nullptr;
    }
    emit aboutToClose(document);
    const bool wasActive = std::next(it) == mDocuments.end();
    mClosedNames.insert(document->id(), document->name());
    std::unique_ptr<Document> taken = std::move(*it);
    mDocuments.erase(it);
    if (wasActive) {
        emit activeChanged(active());
    }
    return taken;
}

Document* Documents::find(int id) const {
    for (const auto& document : mDocuments) {
        if (document->id() == id) {
            return document.get();
        }
    }
    return nullptr;
}

Document* Documents::active() const {
    return mDocuments.empty() ? nullptr : mDocuments.back().get();
}

void Documents::activate(Document* document) {
    auto it = std::find_if(mDocuments.begin(), mDocuments.end(),
                           [document](const auto& d) { return d.get() == document; });
    if (it == mDocuments.end() || std::next(it) == mDocuments.end()) {
        return;
    }
    std::rotate(it, std::next(it), mDocuments.end());
    emit activeChanged(document);
}

std::vector<Document*> Documents::all() const {
    std::vector<Document*> result;
    for (const auto& document : mDocuments) {
        result.push_back(document.get());
    }
    return result;
}

}  // namespace cadhost
