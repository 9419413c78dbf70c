#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "Drawing.h"

namespace cadhost {

// An open drawing of the host: its number on the bus, the engine's drawing and
// the handles erased while it was open. Every edit goes through here so that
// the views hear of it.
class Document : public QObject {
    Q_OBJECT
public:
    Document(int id, std::unique_ptr<cad::Drawing> drawing);
    ~Document() override;

    [[nodiscard]] int id() const { return mId; }
    [[nodiscard]] QString path() const { return mDrawing->path(); }
    // The file name without its folder.
    [[nodiscard]] QString name() const;
    [[nodiscard]] bool isModified() const { return mDrawing->isModified(); }
    [[nodiscard]] cad::Drawing& drawing() { return *mDrawing; }
    [[nodiscard]] const cad::Drawing& drawing() const { return *mDrawing; }

    // Whether the handle named an entity that was erased in this session.
    [[nodiscard]] bool wasErased(const QString& handle) const;

    // Edits; each returns an error text (empty on success) and leaves the
    // drawing unchanged on error.
    [[nodiscard]] QString setColor(cad::Entity& entity, int color);
    [[nodiscard]] QString setXData(cad::Entity& entity, const std::vector<int>& codes,
                                   const std::vector<QVariant>& values);
    void erase(cad::Entity& entity);

    // Writes the drawing; throws cad::SaveError and keeps it modified on
    // failure. By default a file that another program changed since it was
    // read is not replaced (SaveError::Reason::ChangedOnDisk).
    void save(cad::Drawing::IfChangedOnDisk ifChanged = cad::Drawing::IfChangedOnDisk::Refuse);
    void saveAs(const QString& path);
    // Reads the drawing anew from its file, dropping the changes made here;
    // throws cad::LoadError and keeps the drawing as it was on failure.
    void reload();

    // Asks the views to draw the drawing anew.
    void regen();

    // The one instance of a part inside a block that the views show
    // highlighted, by its path from a model-space reference down; empty when
    // none. It changes nothing in the drawing. Colouring the reference that
    // holds it, erasing that reference or reloading the drawing clears it.
    [[nodiscard]] const QStringList& highlightedInstance() const { return mHighlighted; }
    void setHighlightedInstance(const QStringList& path);

signals:
    // The drawing changed: colour, XDATA, an erased entity, or its file name.
    void changed();
    void regenerated();
    void highlightedInstanceChanged();

private:
    int mId;
    std::unique_ptr<cad::Drawing> mDrawing;
    QSet<QString> mErased;
    QStringList mHighlighted;

    // Clears the highlighted instance when it lies inside the reference.
    void dropHighlightIn(const cad::Entity& reference);
};

}  // namespace cadhost
