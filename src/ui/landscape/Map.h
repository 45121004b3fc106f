#pragma once
// The map: a picture of the lab's world with one rectangular region per
// simulation site. Clicking a region selects its site for the whole lab
// (the landscapes then show it); the selected site is outlined in red;
// individuals dragged out of a landscape can be dropped on a region to
// transplant them to its site. The map follows its model's site events:
// a removed site loses its region, a renamed site's region takes the new
// name, a site selected elsewhere becomes the outlined one.
//
// Description ("Map" element; values are child elements), after the view's
// own keys, the model binding, the panel layout and the "Listener":
//   "BackgroundImage"  name of the picture drawn centred in the view
//   "ScreenRect"       the view's rectangle
//   "StartSite"        the site selected when the map is configured
//   "MapRegion"        any number, in order: "SiteName" and "ScreenBounds"
//                      ("minX"/"MinX", "minY"/"MinY", "maxX"/"MaxX",
//                      "maxY"/"MaxY", the lower-case name read first;
//                      "Width" and "Height" override the far edges)
// A region without "SiteName" or "ScreenBounds" is skipped; a missing
// start site selects none. Main thread only.

#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovView.h"
#include "ui/shell/InfoViewParent.h"

#include <vector>

namespace vornik {

struct MapRegion
{
    jovTools::jovString siteName;
    jovTools::jovRect rect;
};

class Map : public jovTools::jovView, public AbstractInterfacePanel, public InfoViewParent
{
    Q_OBJECT

public:
    // A visible, empty map under the parent; configureWithXML fills it.
    Map(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool);
    ~Map() override;

    Map(const Map &) = delete;
    Map &operator=(const Map &) = delete;

    // The view, the panel, the templates, the events, the picture, the
    // regions (replacing the earlier ones); then the start site is
    // broadcast as selected and outlined. Nothing for a null element.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // The first region of the site (exact name) becomes the outlined one;
    // an unknown site leaves the outline as it was. Redraws.
    void setActiveRegion(const jovTools::jovString &siteName);
    // The first region, in order, holding the point (edges included); -1.
    int getIndexOfRegionAtPoint(const jovTools::jovPosition &point) const;

    // The picture centred, the outlined region in red.
    void draw() override;
    // "SiteRemoved", "SiteSelected", "SiteNameChanged" of the map's model.
    void listen(ListenerEvent event, void *source) override;
    // A click on a region selects its site for the lab.
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    // Accepted while individuals are dragged out of a landscape.
    bool onDragEnter() override;
    bool onDragMove(jovTools::jovPosition &p) override;
    // Ends the drag; a drop on a region transplants the dragged individuals
    // to its site (false, and nothing else, outside every region).
    bool onDrop(jovTools::jovPosition &p) override;

    const std::vector<MapRegion> &getRegions() const { return mRegions; }
    const jovTools::jovString &getBackgroundImageName() const { return mBackgroundImageName; }
    const jovTools::jovString &getActiveRegionName() const { return mActiveRegionName; }
    const jovTools::jovRect &getActiveRegionRect() const { return mActiveRegionRect; }

    // The region of a "MapRegion" element; false (nothing filled) without
    // "SiteName" or "ScreenBounds".
    static bool readRegion(jovTools::jovXMLElement *element, MapRegion *region);

private:
    jovTools::jovString mBackgroundImageName;
    std::vector<MapRegion> mRegions;
    jovTools::jovString mActiveRegionName;
    jovTools::jovRect mActiveRegionRect;
};

} // namespace vornik
