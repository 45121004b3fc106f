// The landscape's layers: the ordered list of renderers it paints, and the
// layers whose drawing is the landscape's own (the site's pictures and labels,
// the individuals by draw group, the title and the edge mark).
#include "ui/landscape/Landscape.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/UIIndividual.h"

#include <QMetaObject>

#include <algorithm>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// The layers a "DrawLayerOrdering" child may name, by element name.
struct NamedLayer
{
    const char *name;
    Landscape::Layer layer;
};
// The background has no entry, so a "DrawLayerOrdering" cannot move it.
const NamedLayer kNamedLayers[] = {
    {"GridEnvironments", Landscape::GridEnvironmentsLayer},
    {"LandscapeImages", Landscape::LandscapeImagesLayer},
    {"Ruler", Landscape::RulerLayer},
    {"Individuals", Landscape::IndividualsLayer},
    {"Title", Landscape::TitleLayer},
    {"ObjectEnvironments", Landscape::ObjectEnvironmentsLayer},
    {"EdgePoints", Landscape::EdgePointsLayer},
    {"DragRect", Landscape::DragRectLayer},
};

} // namespace

// Rebuilds the paint order from the element. The layers in mLayerRenderers belong to the landscape
// and are only referred to here; renderers taken over by id are also recorded in
// mAdoptedRenderers, with a note of who must delete them.
void Landscape::buildLayerList(jovXMLElement *element)
{
    // Renderers adopted by an earlier configuration go back to nobody: they
    // were taken out of this view's group, so they are deleted here.
    for (AdoptedRenderer &adopted : mAdoptedRenderers) {
        // One that was only borrowed still belongs to another view and must not be deleted here.
        if (adopted.owned)
            delete adopted.renderer;
    }
    mAdoptedRenderers.clear();
    mLayers.clear();

    auto append = [this](jovTools::jovViewRenderer *renderer) {
        // Each renderer is drawn (and deleted) once, however often it is named.
        if (std::find(mLayers.begin(), mLayers.end(), renderer) == mLayers.end())
            mLayers.push_back(renderer);
    };
    // Goes in first and so is painted first, beneath all the other layers.
    append(mLayerRenderers[BackgroundLayer].get());

    jovXMLElement *ordering = element ? element->getFirstChild("DrawLayerOrdering") : nullptr;
    if (!ordering) {
        // Without an ordering this fixed sequence applies. Later entries paint over earlier ones,
        // so individuals cover images and environments, and the drag rectangle comes out on top.
        for (Layer layer : {LandscapeImagesLayer, GridEnvironmentsLayer, ObjectEnvironmentsLayer, TitleLayer,
                            IndividualsLayer, RulerLayer, EdgePointsLayer, DragRectLayer})
            append(mLayerRenderers[layer].get());
        return;
    }

    // Remembers which built-in layers the ordering placed, for the three tools' layers handled
    // after the loop.
    bool named[LayerCount] = {};
    for (jovXMLElement *child : ordering->getAllChildren()) {
        const jovString name = child->getName();
        bool known = false;
        for (const NamedLayer &entry : kNamedLayers) {
            if (name == entry.name) {
                append(mLayerRenderers[entry.layer].get());
                named[entry.layer] = true;
                known = true;
                break;
            }
        }
        // Unknown element names are passed over. Only "Renderer" goes on, and its value is the id
        // of the renderer to adopt.
        if (known || name != "Renderer")
            continue;
        jovTools::jovViewRenderer *renderer = jovTools::jovViewRenderer::getRendererWithId(child->getValue(false));
        // The duplicate test has to come before the adoption: a renderer listed twice would
        // otherwise get a second record and be deleted twice at the next rebuild.
        if (!renderer || std::find(mLayers.begin(), mLayers.end(), renderer) != mLayers.end())
            continue;
        // A renderer of this view's own group becomes the landscape's; one of
        // another view stays that view's and is drawn only while it lives.
        const bool owned = removeRenderer(renderer);
        // An owned renderer has no other view to watch. For a borrowed one the QPointer turns null
        // by itself when the owning view is destroyed.
        QObject *ownerView = owned ? nullptr : static_cast<QWidget *>(renderer->getOwnerView());
        renderer->setRenderDrawTool(getDrawTool());
        mAdoptedRenderers.push_back(AdoptedRenderer{renderer, owned, QPointer<QObject>(ownerView)});
        mLayers.push_back(renderer);
    }
    // Ruler, edge mark and drag rectangle are added on top when the ordering leaves them out, so
    // the mouse tools keep their feedback. Other layers left out are not painted at all.
    for (Layer layer : {RulerLayer, EdgePointsLayer, DragRectLayer}) {
        if (!named[layer])
            append(mLayerRenderers[layer].get());
    }
}

void Landscape::draw()
{
    if (!mCurrentConfig) {
        // The background only; the alert is shown once, after this paint.
        mLayerRenderers[BackgroundLayer]->draw();
        if (!mMissingConfigAlerted) {
            // Set before the call is queued, so further paints do not queue more alerts. The
            // queued connection runs the alert from the event loop, because a dialog opened inside
            // a paint could cause another paint.
            mMissingConfigAlerted = true;
            QMetaObject::invokeMethod(this, "showMissingConfigAlert", Qt::QueuedConnection);
        }
        return;
    }
    for (jovTools::jovViewRenderer *renderer : mLayers) {
        if (!renderer->isEnabled())
            continue;
        bool drawable = true;
        for (const AdoptedRenderer &adopted : mAdoptedRenderers) {
            if (adopted.renderer == renderer && !adopted.owned && !adopted.owner) {
                drawable = false;
                break;
            }
        }
        if (drawable)
            renderer->draw();
    }
}

void Landscape::showMissingConfigAlert()
{
    // Asked again because the call was queued: a configuration may have arrived since. A landscape
    // whose model was refused stays silent too.
    if (mCurrentConfig || lacksRefusedModel())
        return;
    jovTools::jovPrompt::alert(jovString("Landscape: ") + getViewId() + " has NULL draw config!", jovString());
}

// Item positions are kept in model units and converted at each paint, so pictures and labels move
// with the site when it is panned or zoomed.
void Landscape::drawLandscapeImages()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!mCurrentConfig || !tool)
        return;
    for (jovTools::jovTextImageInfo *item : mCurrentConfig->textAndImageItems) {
        const jovPosition at = convertToClient(item->getScreenPosition());
        // The same text field serves both kinds: for an image it is handed over as the picture to
        // draw, otherwise it is the label itself.
        if (item->image)
            tool->drawImage(at, item->text, this, true, 0.0f);
        else
            tool->drawText(item->text, at, item->fontName, jovTools::jovAlignCenter, jovTools::jovAlignCenter,
                           !item->horizontal);
    }
}

// Groups are painted in list order, so a later group covers an earlier one. mViewPosition is used
// as it stands, which is why each change of view has to call refreshIndividuals before painting.
void Landscape::drawIndividuals()
{
    if (!mCurrentConfig)
        return;
    DrawTool *tool = DrawTool::getDrawTool();
    const float w = float(width());
    const float h = float(height());
    const char scale = mCurrentConfig->currentScaleIndex;
    for (const std::vector<UIIndividual *> &group : mIndividualsByGroup) {
        for (UIIndividual *individual : group) {
            if (!individual->mAlive || individual->mDeleted)
                continue;
            const jovPosition &at = individual->mViewPosition;
            // The test looks at the position alone and not at the size of the picture; the view's
            // border itself still counts as inside.
            if (at.x < 0.0f || at.x > w || at.y < 0.0f || at.y > h)
                continue;
            tool->drawIndividual(individual, scale);
        }
    }
}

void Landscape::drawTitle()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (mTitle.IsEmpty() || !tool)
        return;
    tool->drawText(mTitle, jovPosition(5.0f, 0.0f), getFontName(), jovTools::jovAlignLeft, jovTools::jovAlignTop);
}

void Landscape::drawEdgePoints()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    // Two equal points mean that there is no mark; clearEdgePoints relies on this by setting both
    // to the origin.
    if (mEdgePoint1 == mEdgePoint2 || !tool)
        return;
    const jovPosition a = convertToClient(mEdgePoint1);
    const jovPosition b = convertToClient(mEdgePoint2);
    // The points are in model units, and one pixel is added on each side so that a straight edge
    // still has an area to fill. View points (40, 20) and (40, 60) give a bar from x 39 to 41 and
    // y 19 to 61.
    const jovRect mark(std::min(a.x, b.x) - 1.0f, std::max(a.x, b.x) + 1.0f, std::min(a.y, b.y) - 1.0f,
                       std::max(a.y, b.y) + 1.0f);
    const jovColor previous = tool->setForeground(jovColor(1.0f, 0.0f, 0.0f, 1.0f));
    tool->fillRect(mark, 0.0f);
    // The tool is shared with the other layers, so its earlier colour is put back.
    tool->setForeground(previous);
}

void Landscape::clearEdgePoints()
{
    mEdgePoint1 = jovPosition(0.0f, 0.0f);
    mEdgePoint2 = jovPosition(0.0f, 0.0f);
}

// Both points are in model units. Call this after the view has settled, since calculateView clears
// the mark.
void Landscape::setEdgePoints(const jovPosition &first, const jovPosition &second)
{
    mEdgePoint1 = first;
    mEdgePoint2 = second;
}

} // namespace vornik
