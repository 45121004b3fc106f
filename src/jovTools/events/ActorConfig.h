#pragma once
// The settings of one actor in one scene: where it stands, whether it shows,
// and for page views which page it shows and how. A scene's configuration of
// an actor is merged along the scene's template chain, later settings over
// earlier ones.

#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"

namespace jovTools {

class jovXMLElement;

class ActorConfig
{
public:
    // Rect all 0, texts empty, visible, visibility set, page reloads.
    ActorConfig();
    // Reads an "Actor" element: "Rect" (else "ScreenRect"), "Page",
    // "ReloadHtml", "OnLoadJavascript", "Model", "Visible". Null gives the
    // defaults except that visibility counts as not set.
    explicit ActorConfig(jovXMLElement *element);

    // Merges a later configuration into this one: its rect always; page,
    // model and script when not empty there; visibility when set there; a
    // reload flag of false sticks.
    void combineWithConfig(const ActorConfig &other);

    jovRect rect;
    jovString model;
    jovString page;
    bool reloadHtml = true;
    jovString onLoadJavascript;
    bool visible = true;
    bool visibleSet = true;
};

} // namespace jovTools
