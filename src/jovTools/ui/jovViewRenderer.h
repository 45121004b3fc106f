#pragma once
// A view renderer is one drawing unit inside a view: it paints itself with
// the view's drawing tool when the view paints. Every renderer has an id (one
// registry for the whole run), an enabled switch, type bits by which other
// code recognises what kind of renderer it holds, the view it belongs to and
// the drawing tool it paints with. A renderer group is a renderer made of an
// ordered list of renderers drawn together; every view is one. The one
// installed factory turns the "Renderer" elements of a view's description
// into renderers.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace jovTools {

class jovGraphicsTool;
class jovView;
class jovXMLElement;

// The kinds of renderer; a renderer carries the bits of all its classes.
enum jovRendererType {
    RENDERER_GRAPH = 1,
    RENDERER_DATA_SET = 2,
    RENDERER_SCATTER = 4,
    RENDERER_LINE = 8,
    RENDERER_INTERACTIVE = 16,
    RENDERER_GROUP = 32,
    RENDERER_FUNCTION = 64,
    RENDERER_BACKGROUND = 128,
    RENDERER_ACTION = 256,
    RENDERER_BAR = 512
};

class jovViewRenderer
{
public:
    // Keeps the view (not owned) and reads the element (may be null).
    jovViewRenderer(jovView *ownerView, jovXMLElement *element);
    // Leaves the registry when its entry names this renderer.
    virtual ~jovViewRenderer();

    jovViewRenderer(const jovViewRenderer &) = delete;
    jovViewRenderer &operator=(const jovViewRenderer &) = delete;

    // Paints the renderer with its drawing tool.
    virtual void draw() = 0;
    virtual void setEnabled(bool enabled);
    virtual void setRenderDrawTool(jovGraphicsTool *tool);

    // "RendererId" (else "Id"): the id when not empty. "Enabled": disabled
    // when it begins with "f" or "F"; enabled by anything else and when absent.
    void configureWithXML(jovXMLElement *element);
    // Files the renderer under the id, taking its old id's entry out.
    void setRendererId(const jovString &id);
    // Gives the renderer the id without filing it in the registry.
    void setRendererIdText(const jovString &id) { mId = id; }
    const jovString &getRendererId() const { return mId; }

    bool isEnabled() const { return mEnabled; }
    jovGraphicsTool *getRenderDrawTool() const { return mDrawTool; }
    jovView *getOwnerView() const { return mOwnerView; }

    // True when the type word has any of the given bits.
    bool isRendererType(int type) const { return (mRendererType & type) != 0; }
    void addRendererType(int type) { mRendererType |= type; }
    int getRendererType() const { return mRendererType; }

    // The renderer filed under exactly the id; null when none.
    static jovViewRenderer *getRendererWithId(const jovString &id);

private:
    jovString mId;
    jovView *mOwnerView;
    bool mEnabled = true;
    jovGraphicsTool *mDrawTool = nullptr;
    int mRendererType = 0;

    // Renderer id -> renderer, not owning; lives for the whole run.
    static std::map<jovString, jovViewRenderer *> &sIdRendererMap();
};

class jovViewRendererGroup : public jovViewRenderer
{
public:
    jovViewRendererGroup(jovView *ownerView, jovXMLElement *element);
    // Deletes every member in order.
    ~jovViewRendererGroup() override;

    // Draws the enabled members in order; a member added while drawing is
    // drawn in the same pass. The group's own switch is its holder's business.
    void draw() override;
    // The group's switch and every member's.
    void setEnabled(bool enabled) override;
    // The group's tool and every member's.
    void setRenderDrawTool(jovGraphicsTool *tool) override;

    // Appends and owns the renderer; null and members are ignored.
    void addRenderer(jovViewRenderer *renderer);
    // Takes the renderer out without deleting it (the caller owns it again);
    // false when it is not a member.
    bool removeRenderer(jovViewRenderer *renderer);
    const std::vector<jovViewRenderer *> &getRenderers() const { return mRenderers; }

    // For each "Renderer" child of a view's element, the renderer the
    // installed factory makes from its first child element, added to the
    // group; elements it makes nothing of add nothing.
    void addRenderersFromXML(jovXMLElement *viewElement);

private:
    std::vector<jovViewRenderer *> mRenderers;
};

class jovViewRendererFactory
{
public:
    // Deletes the factory installed before and installs this one.
    jovViewRendererFactory();
    virtual ~jovViewRendererFactory();

    jovViewRendererFactory(const jovViewRendererFactory &) = delete;
    jovViewRendererFactory &operator=(const jovViewRendererFactory &) = delete;

    // The renderer for the element in the view; null when the element names
    // no renderer.
    virtual jovViewRenderer *makeRenderer(jovView *view, jovXMLElement *element) = 0;

    // What the installed factory makes; null without one.
    static jovViewRenderer *createViewRenderer(jovView *view, jovXMLElement *element);
    // Deletes the installed factory.
    static void deleteFactory();
    static jovViewRendererFactory *installedFactory() { return sRenFactory; }

private:
    static jovViewRendererFactory *sRenFactory;
};

} // namespace jovTools
