#include "ui/landscape/DrawTool.h"

#include "app/models/ModelManager.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/TraitCode.h"

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

DrawTool *DrawTool::sDrawTool = nullptr;

DrawTool::DrawTool(bool isGlobal) : jovGraphicsTool(isGlobal) {}

DrawTool::~DrawTool()
{
    if (sDrawTool == this)
        sDrawTool = nullptr;
    // A magnifier's tool going away hands the global place back to the lab's.
    if (sGraphicsTool == this && sDrawTool)
        sGraphicsTool = sDrawTool;
}

DrawTool *DrawTool::getDrawTool()
{
    return sDrawTool ? sDrawTool : init();
}

DrawTool *DrawTool::init()
{
    if (!sDrawTool)
        sDrawTool = new DrawTool();
    sDrawTool->clearImages();
    sDrawTool->clearTraitCodes();
    return sDrawTool;
}

void DrawTool::release()
{
    DrawTool *tool = sDrawTool;
    sDrawTool = nullptr;
    delete tool;
}

void DrawTool::clearTraitCodes()
{
    mTraitCodes.clear();
}

void DrawTool::clearSpeciesDrawOrders()
{
    mSpeciesDrawOrders.clear();
}

void DrawTool::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *order : element->getChildren(jovString("SpeciesDrawOrder"))) {
        ZylModel::VisibleModel *model = nullptr;
        if (jovXMLElement *modelId = order->getFirstChild("ModelId")) {
            ModelManager *models = ModelManager::instance();
            model = models ? models->getModel(modelId->getValue(false)) : nullptr;
            if (!model)
                continue;
        }
        SpeciesNames names;
        for (jovXMLElement *species : order->getChildren(jovString("Species")))
            names.push_back(species->getValue(false));
        mSpeciesDrawOrders[model] = std::move(names);
    }
}

const DrawTool::SpeciesNames *DrawTool::getSpeciesDrawOrder(ZylModel::VisibleModel *model) const
{
    auto it = mSpeciesDrawOrders.find(model);
    if (it == mSpeciesDrawOrders.end())
        it = mSpeciesDrawOrders.find(nullptr);
    return it == mSpeciesDrawOrders.end() ? nullptr : &it->second;
}

DrawTool::SpeciesTraitCodes *DrawTool::getTraitCodes(ZylModel::VisibleModel *model)
{
    auto it = mTraitCodes.find(model);
    return it == mTraitCodes.end() ? nullptr : it->second.get();
}

void DrawTool::addTraitCode(ZylModel::VisibleModel *model, const jovString &species, std::unique_ptr<TraitCode> code)
{
    if (!code)
        return;
    std::unique_ptr<SpeciesTraitCodes> &codes = mTraitCodes[model];
    if (!codes)
        codes = std::make_unique<SpeciesTraitCodes>();
    (*codes)[species].push_back(std::move(code));
}

} // namespace vornik
