/*
 * Carries one drag from start to end. initDrag registers the source before the drag runs, because
 * the drop is handled while it blocks, and calls onDragFinished once the shared pointers are
 * cleared.
 */
#include "ui/landscape/DragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

namespace vornik {

DragSource *DragSource::sDragSource = nullptr;
QPixmap *DragSource::sDragPixmap = nullptr;
jovTools::jovPosition DragSource::sDragPosition_ios(-1.0f, -1.0f);
std::function<void(QWidget *, QPixmap *, const jovTools::jovPosition &)> DragSource::sRunDrag;

DragSource::DragSource() = default;

DragSource::~DragSource()
{
    if (sDragSource == this)
        sDragSource = nullptr;
}

void DragSource::initDrag(QWidget *widget, const jovTools::jovString &type, const std::vector<void *> &data)
{
    mDragDataType = type;
    mDragData = data;
    sDragSource = this;
    // initDrag owns this picture and deletes it on both paths.
    sDragPixmap = createDragPixmap();
    const jovTools::jovPosition hotspot = sDragPixmap ? getDragHotspot() : jovTools::jovPosition(0.0f, 0.0f);
    if (sRunDrag) {
        sRunDrag(widget, sDragPixmap, hotspot);
        delete sDragPixmap;
    } else {
        auto *drag = new QDrag(widget);
        // Qt starts no drag without mime data, so an empty object is set; the payload comes from
        // getDragData.
        drag->setMimeData(new QMimeData());
        if (sDragPixmap) {
            drag->setHotSpot(hotspot.toNativePoint());
            drag->setPixmap(*sDragPixmap);
            // The drag holds its own copy by now.
            delete sDragPixmap;
        }
        sDragPixmap = nullptr;
        drag->exec(Qt::MoveAction);
    }
    sDragPixmap = nullptr;
    // A drag that ended without a drop leaves nothing for a later drop.
    if (sDragSource == this)
        sDragSource = nullptr;
    onDragFinished();
}

} // namespace vornik
