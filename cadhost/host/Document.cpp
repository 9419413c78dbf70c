#include "Document.h"

#include <QFileInfo>

namespace cadhost {

Document::Document(int id, std::unique_ptr<cad::Drawing> drawing)
    : mId(id), mDrawing(std::move(drawing)) {}

Document::~Document() = default;

QString Document::name() const {
    return QFileInfo(mDrawing->path()).fileName();
}

bool Document::wasErased(const QString& handle) const {
    return mErased.contains(handle.toUpper());
}

QString Document::setColor(cad::Entity& entity, int color) {
    QString error = entity.setColor(color);
    if (error.isEmpty()) {
        dropHighlightIn(entity);
        emit changed();
    }
    return error;
}

QString Document::setXData(cad::Entity& entity, const std::vector<int>& codes,
                           const std::vector<QVariant>& values) {
    QString error = entity.setXData(codes, values);
    if (error.isEmpty()) {
        emit changed();
    }
    return error;
}

void Document::erase(cad::Entity& entity) {
    dropHighlightIn(entity);
    mErased.insert(entity.handle().toUpper());
    entity.erase();
    emit changed();
}

void Document::save(cad::Drawing::IfChangedOnDisk ifChanged) {
    mDrawing->save(ifChanged);
    emit changed();
}

void Document::reload() {
    std::unique_ptr<cad::Drawing> fresh = cad::Drawing::load(mDrawing->path());
    // The views hear of the new drawing before the old one's entities go.
    std::swap(mDrawing, fresh);
    mErased.clear();
    setHighlightedInstance({});
    emit changed();
    emit regenerated();
}

void Document::saveAs(const QString& path) {
    mDrawing->saveAs(path);
    emit changed();
}

void Document::regen() {
    emit regenerated();
}

void Document::setHighlightedInstance(const QStringList& path) {
    if (path != mHighlighted) {
        mHighlighted = path;
        emit highlightedInstanceChanged();
    }
}

void Document::dropHighlightIn(const cad::Entity& reference) {
    if (!mHighlighted.isEmpty() &&
        mHighlighted.front().section(u':', 0, 0).toUpper() == reference.handle()) {
        setHighlightedInstance({});
    }
}

}  // namespace cadhost
