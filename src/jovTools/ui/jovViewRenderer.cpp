/*
 * Files renderers under their ids and lets a group pass drawing, switching and tool changes on to
 * the members it owns. From a view's XML, addRenderersFromXML asks the installed factory for one
 * renderer per element and hands the result to addRenderer. The id registry and the installed
 * factory are static and have no lock, so they must be used from one thread.
 */
#include "jovTools/ui/jovViewRenderer.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace jovTools {

// ---------------------------------------------------------------------------
// jovViewRenderer

std::map<jovString, jovViewRenderer *> &jovViewRenderer::sIdRendererMap()
{
    // Made on first use, so a renderer built during static initialisation already finds it.
    static std::map<jovString, jovViewRenderer *> map;
    return map;
}

jovViewRenderer::jovViewRenderer(jovView *ownerView, jovXMLElement *element) : mOwnerView(ownerView)
{
    // During construction setEnabled reaches this class's version, not a subclass's, so reading
    // "Enabled" here sets just the renderer's own switch.
    configureWithXML(element);
}

jovViewRenderer::~jovViewRenderer()
{
    if (mId.IsEmpty())
        return;
    auto &map = sIdRendererMap();
    auto it = map.find(mId);
    // The id may have been filed again by another renderer, or set without filing; such an entry
    // is not ours to remove.
    if (it != map.end() && it->second == this)
        map.erase(it);
}

void jovViewRenderer::setEnabled(bool enabled)
{
    mEnabled = enabled;
}

void jovViewRenderer::setRenderDrawTool(jovGraphicsTool *tool)
{
    mDrawTool = tool;
}

void jovViewRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovXMLElement *idElement = element->getFirstChild("RendererId", "", "", false, false);
    if (!idElement)
        idElement = element->getFirstChild("Id", "", "", false, false);
    if (idElement && !idElement->getValue(false).IsEmpty())
        setRendererId(idElement->getValue(false));
    jovXMLElement *enabled = element->getFirstChild("Enabled", "", "", false, false);
    setEnabled(!enabled || enabled->getValue(false).ToLower().GetChar(0) != 'f');
}

void jovViewRenderer::setRendererId(const jovString &id)
{
    auto &map = sIdRendererMap();
    if (!mId.IsEmpty())
        map.erase(mId);
    // The newest renderer wins: one filed earlier under this id can no longer be found by it.
    map[id] = this;
    mId = id;
}

jovViewRenderer *jovViewRenderer::getRendererWithId(const jovString &id)
{
    auto &map = sIdRendererMap();
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// jovViewRendererGroup

jovViewRendererGroup::jovViewRendererGroup(jovView *ownerView, jovXMLElement *element)
    : jovViewRenderer(ownerView, element)
{
    addRendererType(RENDERER_GROUP);
}

jovViewRendererGroup::~jovViewRendererGroup()
{
    // Taken out first, so that a member's destructor never meets itself in the list.
    std::vector<jovViewRenderer *> members;
    members.swap(mRenderers);
    for (jovViewRenderer *member : members)
        delete member;
}

void jovViewRendererGroup::draw()
{
    // By index, re-reading the length: members added while drawing are drawn too.
    for (size_t i = 0; i < mRenderers.size(); ++i) {
        jovViewRenderer *member = mRenderers[i];
        if (member->isEnabled())
            member->draw();
    }
}

void jovViewRendererGroup::setEnabled(bool enabled)
{
    jovViewRenderer::setEnabled(enabled);
    // Members added later do not take over the group's switch or tool, so set these after the
    // group is filled.
    for (size_t i = 0; i < mRenderers.size(); ++i)
        mRenderers[i]->setEnabled(enabled);
}

void jovViewRendererGroup::setRenderDrawTool(jovGraphicsTool *tool)
{
    jovViewRenderer::setRenderDrawTool(tool);
    for (size_t i = 0; i < mRenderers.size(); ++i)
        mRenderers[i]->setRenderDrawTool(tool);
}

void jovViewRendererGroup::addRenderer(jovViewRenderer *renderer)
{
    // A second entry for the same renderer would be drawn twice and, worse, deleted twice in the
    // destructor.
    if (!renderer || std::find(mRenderers.begin(), mRenderers.end(), renderer) != mRenderers.end())
        return;
    mRenderers.push_back(renderer);
}

bool jovViewRendererGroup::removeRenderer(jovViewRenderer *renderer)
{
    auto it = std::find(mRenderers.begin(), mRenderers.end(), renderer);
    if (it == mRenderers.end())
        return false;
    mRenderers.erase(it);
    return true;
}

void jovViewRendererGroup::addRenderersFromXML(jovXMLElement *viewElement)
{
    if (!viewElement)
        return;
    for (jovXMLElement *renderer : viewElement->getChildren(jovString("Renderer"))) {
        // Its first element, comments aside.
        for (jovXMLElement *child : renderer->getAllChildren()) {
            // A comment appears as a child whose name starts with "!--". The first child that is
            // none settles the renderer, and the break below leaves out its later siblings.
            if (child->getName().StartsWith(jovString("!--")))
                continue;
            addRenderer(jovViewRendererFactory::createViewRenderer(getOwnerView(), child));
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// jovViewRendererFactory

jovViewRendererFactory *jovViewRendererFactory::sRenFactory = nullptr;

jovViewRendererFactory::jovViewRendererFactory()
{
    // The old factory's destructor clears sRenFactory before this one takes its place. An
    // installed factory must come from new, since it is deleted here or in deleteFactory.
    delete sRenFactory;
    sRenFactory = this;
}

jovViewRendererFactory::~jovViewRendererFactory()
{
    // Destroying a factory that is not the installed one leaves the installed one in place.
    if (sRenFactory == this)
        sRenFactory = nullptr;
}

jovViewRenderer *jovViewRendererFactory::createViewRenderer(jovView *view, jovXMLElement *element)
{
    return sRenFactory ? sRenFactory->makeRenderer(view, element) : nullptr;
}

void jovViewRendererFactory::deleteFactory()
{
    jovViewRendererFactory *factory = sRenFactory;
    // Cleared before the delete, so nothing run by the factory's destructor can ask it for a
    // renderer.
    sRenFactory = nullptr;
    delete factory;
}

} // namespace jovTools
