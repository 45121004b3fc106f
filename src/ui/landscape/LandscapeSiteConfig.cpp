/*
 * Turns the description of one site into the settings the landscape draws with. The constructor
 * does all the reading in one pass and fills gaps from the landscape's model, draw-scale table and
 * background renderer, so these must be in place beforehand. Afterwards the object is plain data,
 * apart from the raw item pointers it has to delete.
 */
#include "ui/landscape/LandscapeSiteConfig.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/ModelSite.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/Landscape.h"

#include <algorithm>

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

LandscapeSiteConfig::LandscapeSiteConfig(Landscape *landscape, jovXMLElement *element)
{
    // Without an element or a landscape the members keep their defaults, so no draw scale is
    // allowed.
    if (!element || !landscape)
        return;
    siteName = element->getChildValue("Name");
    ZylModel::VisibleModel *model = landscape->getModel();
    modelSite = model ? model->getModelSite(siteName) : nullptr;
    // Reading goes on without a model site; only the focus below depends on it.
    if (!modelSite && !landscape->lacksRefusedModel())
        jovTools::jovPrompt::alert("Site not defined",
                                   jovString("Landscape::configureWithXML() - Site does not exist with name: ")
                                       + siteName + " for model: " + (model ? model->getModelName() : jovString()));

    if (jovXMLElement *colour = element->getFirstChild("BackgroundColor"))
        backgroundColor = jovTools::jovColor(colour);
    if (jovXMLElement *gradient = element->getFirstChild("BackgroundGradient"))
        backgroundGradient = std::make_unique<jovTools::jovGradient>(landscape, gradient);
    units = element->getChildValue("Units");

    for (jovXMLElement *index : element->getChildren(jovString("DrawScaleIndex"))) {
        const jovString text = index->getValue(false);
        // Empty entries are skipped and longer ones cut to one character: "12" allows '1'.
        if (!text.IsEmpty())
            allowedScales.push_back(text.GetChar(0));
    }
    if (allowedScales.empty()) {
        for (const auto &entry : landscape->getDrawScales())
            allowedScales.push_back(entry.first);
    }
    const jovString start = element->getChildValue("StartScaleIndex");
    if (!start.IsEmpty())
        currentScaleIndex = start.GetChar(0);
    else
        currentScaleIndex = allowedScales.empty() ? '0' : allowedScales.front();

    if (modelSite)
        focus = modelSite->getLandscapeBounds().centerF();
    if (jovTools::jovBackgroundRenderer *background = landscape->getBackgroundRenderer())
        textAndImageItems = background->createTextAndImageInfoObjects(element);
}

// Defined here because the header only forward declares jovGradient, which must be complete when
// its unique_ptr deletes it.
LandscapeSiteConfig::~LandscapeSiteConfig()
{
    clearTextAndImageInfo();
}

void LandscapeSiteConfig::clearTextAndImageInfo()
{
    for (jovTools::jovTextImageInfo *item : textAndImageItems)
        delete item;
    // Drops the dangling pointers, so a later call or the destructor deletes nothing twice.
    textAndImageItems.clear();
}

bool LandscapeSiteConfig::allowsDrawScale(char index) const
{
    return std::find(allowedScales.begin(), allowedScales.end(), index) != allowedScales.end();
}

} // namespace vornik
