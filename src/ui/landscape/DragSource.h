#pragma once
// A view that can start a drag inside the application. The payload does not
// travel through the platform: the source registers itself while the drag
// lasts and the view that takes the drop asks it for its data.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

class QPixmap;
class QWidget;

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class UIIndividual;

class DragSource
{
public:
    DragSource();
    virtual ~DragSource();

    DragSource(const DragSource &) = delete;
    DragSource &operator=(const DragSource &) = delete;

    // Starts a drag of the data from the widget and returns when it was
    // dropped or cancelled; the registration is cleared then, so a later drop
    // never reads a finished drag.
    void initDrag(QWidget *widget, const jovTools::jovString &type, const std::vector<void *> &data);

    virtual QPixmap *createDragPixmap() = 0;
    virtual jovTools::jovString getDragDataType() const { return mDragDataType; }
    virtual std::vector<void *> getDragData() const { return mDragData; }
    virtual jovTools::jovPosition getDragHotspot() = 0;
    virtual ZylModel::VisibleModel *getDragModel() = 0;
    virtual void onDragFinished() = 0;
    // Copies of the dragged individuals' proxies (the caller owns them).
    virtual std::vector<UIIndividual *> getDragIndividuals() = 0;
    virtual std::vector<UIIndividual *> giveUpDragIndividuals() { return {}; }
    virtual jovTools::jovString getDragSourceSite() { return jovTools::jovString(); }
    virtual jovTools::jovPosition getDragMousePosition() = 0;

    // The source of the drag in progress; the view that takes the drop sets
    // it to null.
    static DragSource *sDragSource;
    // The drag picture while the drag is being set up.
    static QPixmap *sDragPixmap;
    // The shared drag pointer position; (-1, -1) as nothing sets it.
    static jovTools::jovPosition sDragPosition_ios;
    // Runs the platform's drag (blocking until drop or cancel) for the
    // widget with the picture and its hotspot. Tests replace it; empty
    // restores the platform's drag.
    static std::function<void(QWidget *widget, QPixmap *pixmap, const jovTools::jovPosition &hotspot)> sRunDrag;

private:
    jovTools::jovString mDragDataType;
    std::vector<void *> mDragData;
};

} // namespace vornik
