/*
 * Shows a picture with rectangular regions and turns clicks and drops on them into lab actions.
 * Configuration fills the region list and announces the start site; after that the list changes
 * only through the site events handled in listen. Clicks, selection events and the start site all
 * end in the same pair of fields, a copied name and rectangle, which draw outlines. Because these
 * are copies and not an index or pointer into the list, erasing regions cannot leave them
 * dangling. Hit tests go by list order, so the order of the description matters.
 */
#include "ui/landscape/Map.h"

#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/Landscape.h"

namespace vornik {

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// The edge under the lower-case name, else under the capitalised one; 0.
float edge(const jovXMLElement *bounds, const char *lower, const char *upper)
{
    // The choice rests on whether the child exists, not on its value: a "minX" of 0 still wins
    // over a "MinX" of 5.
    jovXMLElement *element = bounds->getFirstChild(lower);
    if (!element)
        element = bounds->getFirstChild(upper);
    return element ? float(element->getFloatValue(false)) : 0.0f;
}

// Each name here needs its branch in listen, and a new branch there needs its name here to be
// registered.
const char *const kMapEvents[] = {"SiteRemoved", "SiteSelected", "SiteNameChanged"};

} // namespace

Map::Map(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool)
    : jovView(parent, tool, true), AbstractInterfacePanel(this, nullptr)
{
    addViewableType("InfoViewParent");
    addContextMenuOption("Copy View", this);
    addContextMenuOption("Print", this);
    setAcceptDrops(true);
}

Map::~Map() = default;

bool Map::readRegion(jovXMLElement *element, MapRegion *region)
{
    jovXMLElement *name = element ? element->getFirstChild("SiteName") : nullptr;
    jovXMLElement *bounds = element ? element->getFirstChild("ScreenBounds") : nullptr;
    // Both checks come before the first write, so on false the caller's region is untouched.
    if (!name || !bounds)
        return false;
    const float minX = edge(bounds, "minX", "MinX");
    const float minY = edge(bounds, "minY", "MinY");
    float maxX = edge(bounds, "maxX", "MaxX");
    float maxY = edge(bounds, "maxY", "MaxY");
    // A width counts from the near edge and replaces any far edge already read: minX 10, maxX 50
    // and Width 30 give a right edge of 40.
    if (jovXMLElement *width = bounds->getFirstChild("Width"))
        maxX = minX + float(width->getFloatValue(false));
    if (jovXMLElement *height = bounds->getFirstChild("Height"))
        maxY = minY + float(height->getFloatValue(false));
    region->siteName = name->getValue(false);
    // The arguments go axis by axis, both x edges and then both y edges, not corner by corner.
    region->rect = jovRect(minX, maxX, minY, maxY);
    return true;
}

void Map::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    AbstractInterfacePanel::configureWithXML(element);

    // Fetched after both base classes have read the description, since the model binding comes
    // from there. The same id limits the registrations and the start-site broadcast to this model.
    const jovString modelId = getBoundModelId();
    for (const char *event : kMapEvents)
        Listener::registerListener(event, this, modelId);

    mBackgroundImageName = element->getChildValue("BackgroundImage");
    jovXMLElement *screenRect = element->getFirstChild("ScreenRect");
    setRect(screenRect ? jovRect(screenRect) : jovRect());
    const jovString startSite = element->getChildValue("StartSite");

    mRegions.clear();
    // Element order is kept because getIndexOfRegionAtPoint and setActiveRegion both stop at the
    // first match.
    for (jovXMLElement *child : element->getChildren(jovString("MapRegion"))) {
        MapRegion region;
        if (readRegion(child, &region))
            mRegions.push_back(region);
    }

    // A missing start site selects none.
    if (!startSite.IsEmpty()) {
        // This has to follow the filling of mRegions, which setActiveRegion searches. The direct
        // call sets the outline without relying on the broadcast coming back through listen.
        jovTools::Broadcaster::Broadcast("SiteSelected", modelId, {{"Site", startSite}});
        setActiveRegion(startSite);
    }
    updateViewable();
}

void Map::setActiveRegion(const jovString &siteName)
{
    for (const MapRegion &region : mRegions) {
        if (region.siteName == siteName) {
            mActiveRegionName = region.siteName;
            mActiveRegionRect = region.rect;
            break;
        }
    }
    updateViewable();
}

int Map::getIndexOfRegionAtPoint(const jovPosition &point) const
{
    for (size_t i = 0; i < mRegions.size(); ++i) {
        const jovRect &rect = mRegions[i].rect;
        // All four edges count as inside, so neighbours share their border and the earlier one
        // gets it: with x ranges 0 to 10 and 10 to 20, a point at x 10 yields the first.
        if (point.x >= rect.minPoint.x && point.x <= rect.maxPoint.x && point.y >= rect.minPoint.y
            && point.y <= rect.maxPoint.y)
            return int(i);
    }
    return -1;
}

void Map::draw()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    if (!mBackgroundImageName.IsEmpty()) {
        // A failed draw is tried once more, but only when getImage can supply the picture.
        if (!tool->drawImage(jovPosition(float(width()) / 2.0f, float(height()) / 2.0f), mBackgroundImageName, this)
            && tool->getImage(mBackgroundImageName))
            tool->drawImage(jovPosition(float(width()) / 2.0f, float(height()) / 2.0f), mBackgroundImageName, this);
    }
    // The old thickness and colour are put back after the outline so that they do not leak into
    // later drawing with this tool; a negative old thickness is not restored.
    const int thickness = tool->setThickness(2.0f);
    const jovColor previous = tool->setForeground(jovColor(1.0f, 0.0f, 0.0f, 1.0f));
    tool->drawRect(mActiveRegionRect, 0.0f);
    tool->setForeground(previous);
    if (thickness >= 0)
        tool->setThickness(float(thickness));
}

void Map::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    if (event.isEvent("SiteRemoved")) {
        const jovString site = event.getArgumentValueForKey("Site");
        // Erasing yields the next position, so the iterator advances only past kept regions. Every
        // region with the name goes, not just the first.
        for (auto it = mRegions.begin(); it != mRegions.end();) {
            if (it->siteName == site)
                it = mRegions.erase(it);
            else
                ++it;
        }
    } else if (event.isEvent("SiteSelected")) {
        setActiveRegion(event.getArgumentValueForKey("Site"));
    } else if (event.isEvent("SiteNameChanged")) {
        const jovString oldName = event.getArgumentValueForKey("OldSite");
        const jovString newName = event.getArgumentValueForKey("NewSite");
        for (MapRegion &region : mRegions) {
            if (region.siteName == oldName)
                region.siteName = newName;
        }
    }
}

void Map::onMouseDown(jovPosition p, bool, bool, jovTools::jovView *)
{
    const int index = getIndexOfRegionAtPoint(p);
    if (index >= 0) {
        // A copy, so the name stays valid even if handling the action changes mRegions.
        const MapRegion region = mRegions[size_t(index)];
        mActiveRegionName = region.siteName;
        mActiveRegionRect = region.rect;
        performAction(ActionText("broadcastmessage").words("*eventid=SiteSelected").arg("Site", region.siteName));
    }
    updateViewable();
}

bool Map::onDragEnter()
{
    DragSource *source = DragSource::sDragSource;
    return source && dynamic_cast<Landscape *>(source) && source->getDragDataType() == "individual";
}

bool Map::onDragMove(jovPosition &)
{
    // The point is ignored: the drag is accepted between regions too, and onDrop decides whether a
    // region was hit.
    return onDragEnter();
}

bool Map::onDrop(jovPosition &p)
{
    DragSource *source = DragSource::sDragSource;
    // Cleared before any check, so every way out ends the drag; the local pointer serves the rest
    // of the method.
    DragSource::sDragSource = nullptr;
    const int index = getIndexOfRegionAtPoint(p);
    if (index < 0)
        return false;
    // Only individuals dragged out of a landscape are transplanted; a drop
    // after a finished or cancelled drag has no source and is refused.
    auto *landscape = dynamic_cast<Landscape *>(source);
    // The cast gives null for a null source as well, so this first test also guards the use of
    // source after it.
    if (!landscape || source->getDragDataType() != "individual")
        return false;
    performAction(ActionText("transplanttosite")
                      .arg("landscape", landscape->getViewId())
                      .arg("tosite", mRegions[size_t(index)].siteName)
                      .arg("map", getViewId()));
    return true;
}

} // namespace vornik
