/*
 * Connects the landscape views to seams that other subsystems call without knowing the Landscape
 * class. Installing registers view factories and lab parts, then puts two objects in front of the
 * command views and the data holder services installed earlier. Those objects answer through a
 * view id or through Landscape::sSelectedLandscape, the static that a mouse press sets, and what
 * they do not override falls through to the earlier services. Uninstalling unregisters the two
 * view names, then takes each object out of its seam before deleting it.
 */
#include "ui/landscape/LandscapeConnection.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "app/lab/LabParts.h"
#include "app/models/ModelCommandViews.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/organism/SpeciesImp.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/Map.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/InterfaceLoader.h"

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// The result is null both when the viewable found is of another class and when there is none, so
// callers need a single null test.
Landscape *landscapeWithId(const jovString &viewId)
{
    return dynamic_cast<Landscape *>(jovViewable::getViewableForId(viewId));
}

// The individual last clicked in the last pressed landscape.
UIIndividual *clickedIndividual()
{
    // Null until a landscape has been pressed, and again after the "landscape selection" lab part
    // has reset it.
    Landscape *landscape = Landscape::sSelectedLandscape;
    return landscape ? landscape->getClickedIndividual() : nullptr;
}

// Holds no state of its own; each call looks the landscape up again, so a view destroyed in
// between is not remembered here.
class LandscapeCommandViews : public ModelCommandViews
{
public:
    LandscapeAccess *findLandscape(const jovString &viewId) override
    {
        Landscape *landscape = landscapeWithId(viewId);
        // An id that names no Landscape may still be known to the views installed before, so the
        // question is passed on instead of being answered with null.
        return landscape ? landscape->commandAccess() : ModelCommandViews::findLandscape(viewId);
    }
    void deselectIndividualsInAllLandscapes() override
    {
        // Both calls are needed: the first clears the Landscape views, the second lets the views
        // installed before clear theirs.
        Landscape::DeselectIndividualsInAllLandscapes();
        ModelCommandViews::deselectIndividualsInAllLandscapes();
    }
    // Everything else goes on to the views installed before.
};

// The methods about a clicked individual share one contract: false means there is nothing to
// report and the output is left untouched, true means it was written.
class LandscapeFunctionServices : public DataHolderFunctionServices
{
public:
    bool landscapeHasSelections(const jovString &viewId) override
    {
        Landscape *landscape = landscapeWithId(viewId);
        return landscape && landscape->countSelIndivs() > 0;
    }
    bool clickedIndividualImagePath(char drawScale, jovString *path) override
    {
        UIIndividual *individual = clickedIndividual();
        if (!individual)
            return false;
        // A drawScale of 0 stands for the scale now shown, so index 0 cannot be asked for by
        // number. The selected landscape needs no null test here, because clickedIndividual()
        // returned an individual and it only does so through that landscape.
        const char scale = drawScale ? drawScale : char(Landscape::sSelectedLandscape->getCurrentDrawScaleIndex());
        // Names are composed once per scale; another scale is composed here.
        if (!individual->getImageNames(scale, false))
            individual->cacheImageNamesForIndex(scale);
        // Read again because the names may have been composed just above; they can still be absent
        // or empty, and then there is no picture to name.
        const UIIndividual::ImageNames *names = individual->getImageNames(scale, false);
        if (!names || names->empty())
            return false;
        DrawTool *tool = DrawTool::getDrawTool();
        jovString found = tool->getImagePathForImage(names->front());
        // If no path is known yet, the image itself is requested and, if that yields one, the path
        // is asked for a second time.
        if (found.IsEmpty() && tool->getImage(names->front()))
            found = tool->getImagePathForImage(names->front());
        *path = found;
        // True even if the path stayed empty: the individual has an image name, but no path was
        // found for it.
        return true;
    }
    bool clickedIndividualDiscreteTrait(const jovString &trait, jovString *value) override
    {
        UIIndividual *individual = clickedIndividual();
        if (!individual || !individual->mIndividual)
            return false;
        *value = individual->mIndividual->getDiscreteTraitValue(trait);
        return true;
    }
    bool clickedIndividualQuantTrait(const jovString &trait, float *value) override
    {
        UIIndividual *individual = clickedIndividual();
        if (!individual || !individual->mIndividual)
            return false;
        *value = individual->mIndividual->getQuantTraitValue(trait);
        return true;
    }
    bool clickedIndividualEnergy(float *value) override
    {
        UIIndividual *individual = clickedIndividual();
        // Each step passes null on, so no clicked individual, a species that is not a SpeciesImp
        // and a species without an energy trait all end in the one test below.
        auto *species = individual ? dynamic_cast<ZylModel::SpeciesImp *>(individual->mSpecies) : nullptr;
        ZylModel::Trait *energy = species ? species->getEnergyTrait() : nullptr;
        if (!energy || !individual->mIndividual)
            return false;
        *value = individual->mIndividual->getQuantTraitValue(energy);
        return true;
    }
    bool clickedIndividualSpeciesName(jovString *name) override
    {
        UIIndividual *individual = clickedIndividual();
        if (!individual)
            return false;
        *name = individual->mSpeciesName;
        return true;
    }
    bool clickedIndividualCensus(int *count) override
    {
        Landscape *landscape = Landscape::sSelectedLandscape;
        if (!landscape || !clickedIndividual())
            return false;
        // performCensus fills this in through its parameter; only the count is wanted here. The
        // census is taken where the mouse went down, not where the pointer is now.
        ZylModel::Species *species = nullptr;
        *count = landscape->performCensus(landscape->getMouseDownPosition(), species);
        return true;
    }

    // Everything else is another subsystem's: it goes on to the services
    // installed before.
};

// Both objects are owned by this file: created by the first install, deleted by uninstall, null in
// between.
LandscapeCommandViews *sCommandViews = nullptr;
LandscapeFunctionServices *sFunctionServices = nullptr;

} // namespace

void installLandscapeView()
{
    // The factories return a jovViewable pointer. Landscape reads its element in the constructor,
    // while Map is built first and then configured from the element.
    InterfaceLoader::registerView("Landscape", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new Landscape(loader.getParent(), loader.getDrawTool(), element));
    });
    InterfaceLoader::registerView("Map", [](InterfaceLoader &loader, jovXMLElement *element) {
        auto *map = new Map(loader.getParent(), loader.getDrawTool());
        map->configureWithXML(element);
        return static_cast<jovViewable *>(map);
    });

    // Forgetting the selected landscape also makes the clicked individual queries above answer
    // false until the next press.
    LabParts::add({laborder::LandscapeSelection, "landscape selection", true, {},
                   [](LabContext &) { Landscape::sSelectedLandscape = nullptr; }});
    LabParts::add({laborder::TransplantDefault, "transplant default", true, {}, [](LabContext &lab) {
                       Landscape::sAllowTransplantLastIndivDefault = labcontent::allowTransplantLastIndiv(lab);
                   }});
    // Clearing is a separate function because loading runs once per root: a clear inside the loop
    // would throw away the scales of the roots before it. Null roots are skipped.
    LabParts::add({laborder::DrawScales, "draw scales", true, [](LabContext &) { Landscape::ClearDefaultDrawScales(); },
                   [](LabContext &lab) {
                       for (jovXMLElement *root : lab.roots) {
                           if (root)
                               Landscape::LoadDefaultDrawScales(root->getFirstChild("DrawScales"));
                       }
                   }});

    // In front of whatever was installed before, which answers the rest.
    if (!sCommandViews)
        sCommandViews = new LandscapeCommandViews;
    // A second call of installLandscapeView reuses the existing object but still passes it to
    // install again.
    ModelCommandViews::install(sCommandViews);
    if (!sFunctionServices)
        sFunctionServices = new LandscapeFunctionServices;
    DataHolderFunctionServices::install(sFunctionServices);
}

void uninstallLandscapeView()
{
    InterfaceLoader::unregisterView("Landscape");
    InterfaceLoader::unregisterView("Map");
    if (sCommandViews) {
        // The object leaves the seam before it is deleted, otherwise the seam would keep a pointer
        // to freed memory. Setting the static to null lets a later install create a new one.
        ModelCommandViews::uninstall(sCommandViews);
        delete sCommandViews;
        sCommandViews = nullptr;
    }
    if (sFunctionServices) {
        DataHolderFunctionServices::uninstall(sFunctionServices);
        delete sFunctionServices;
        sFunctionServices = nullptr;
    }
}

} // namespace vornik
