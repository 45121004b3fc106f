// The landscape's construction, configuration, sites and selection.
#include "ui/landscape/Landscape.h"

#include "app/models/ModelManager.h"

#include "jovTools/base/jovContentProblem.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/site/SpatialObject.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/LandscapeRenderers.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/LandscapeSmartImage.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/InfoView.h"
#include "ui/shell/InterfaceLoader.h"

#include <QImage>

#include <algorithm>
#include <cmath>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

// The constructor stores each new landscape here, and the destructor resets it only when it still
// names the landscape being destroyed. Null is therefore a normal value.
Landscape *Landscape::sSelectedLandscape = nullptr;
// Copied into a landscape each time it is configured, so a later change does not reach landscapes
// already configured.
bool Landscape::sAllowTransplantLastIndivDefault = false;
jovString Landscape::sSpawnSpecies;
bool Landscape::sSpawnExterminateFirst = false;
// Keyed by the scale's index character. A landscape whose element has no "DrawScales" takes a copy
// of the whole map.
std::map<char, DrawScale> Landscape::sDefaultDrawScales;

namespace {

// The landscape's events, registered in this order with its model.
const char *const kLandscapeEvents[] = {
    "MouseModeChanged", "SiteSelected",         "SiteRemoved",         "SiteNameChanged",
    "IndividualEvent",  "ModelEvent",           "CustomActionConfiguration", "Transplantation",
    "SimulationReset",  "SimulationLoaded",     "SpeciesRemoved",      "DeselectUIIndividuals",
    "ConfigureNucleotideDrawing", "IndividualListChanged", "SpatialObjectDeleted",
};

// Gives the fallback for a null parent as well as for a missing child. Callers pass the present
// value as fallback when a missing element should leave a colour as it is.
jovColor landscapeColourOr(jovXMLElement *parent, const char *name, const jovColor &fallback)
{
    jovXMLElement *element = parent ? parent->getFirstChild(name) : nullptr;
    return element ? jovColor(element) : fallback;
}

} // namespace

// ---------------------------------------------------------------------------
// the small types

DrawScale::DrawScale(jovXMLElement *element)
{
    if (!element)
        return;
    // Only the first character counts: "12" gives index '1', the same map key as "1", and the
    // scale read later replaces the earlier one.
    const jovString text = element->getChildValue("Index");
    if (!text.IsEmpty())
        index = text.GetChar(0);
    // "ModelVisibility" is read only when "Visibility" is absent; with neither, the member's
    // default stays.
    if (jovXMLElement *visible = element->getFirstChild("Visibility"))
        visibility = float(visible->getFloatValue(false));
    else if (jovXMLElement *modelVisible = element->getFirstChild("ModelVisibility"))
        visibility = float(modelVisible->getFloatValue(false));
    name = element->getChildValue("Name");
    if (jovXMLElement *requested = element->getFirstChild("Scale"))
        scale = float(requested->getFloatValue(false));
}

// ---------------------------------------------------------------------------
// construction

Landscape::Landscape(jovTools::jovViewable *parent, DrawTool *, jovXMLElement *element)
    : jovView(parent, DrawTool::getDrawTool(), true), AbstractInterfacePanel(this, nullptr), ModelUser(nullptr),
      DoStepper(this)
{
    addViewableType("Landscape");
    addViewableType("InfoViewParent");
    setClickDragDelegate(this);
    addContextMenuOption("Copy View", this);
    addContextMenuOption("Print", this);
    addContextMenuOption("Enlarged View", this);

    // Each layer's renderer is held by a unique_ptr, so it is freed with the landscape. All of
    // them exist before configureWithXML below builds the layer list.
    mLayerRenderers[BackgroundLayer] = std::make_unique<LandscapeBackgroundRenderer>(this);
    mLayerRenderers[GridEnvironmentsLayer] = std::make_unique<LandscapeGridEnvironmentsRenderer>(this);
    mLayerRenderers[LandscapeImagesLayer] = std::make_unique<LandscapeImagesRenderer>(this);
    mLayerRenderers[RulerLayer] = std::make_unique<LandscapeRulerRenderer>(this);
    mLayerRenderers[IndividualsLayer] = std::make_unique<UIIndividualsRenderer>(this);
    mLayerRenderers[TitleLayer] = std::make_unique<LandscapeTitleRenderer>(this);
    mLayerRenderers[ObjectEnvironmentsLayer] = std::make_unique<LandscapeObjectEnvironmentsRenderer>(this);
    mLayerRenderers[EdgePointsLayer] = std::make_unique<LandscapeEdgePointsRenderer>(this);
    mLayerRenderers[DragRectLayer] = std::make_unique<LandscapeDragRectRenderer>(this);

    clearEdgePoints();
    setDrawTool(DrawTool::getDrawTool());
    setAcceptDrops(true);
    // Called from a constructor, this runs Landscape's own version even when a subclass overrides
    // it. With a null element it returns at once, so no event listener is registered and no site
    // is chosen.
    configureWithXML(element);
    sSelectedLandscape = this;
    showViewable(true);
    setMouseTracking(true);
}

Landscape::~Landscape()
{
    mClickedIndividual = nullptr;
    deleteDrawnIndividuals(false);
    // An adopted renderer may belong to someone else, so only those marked as owned are deleted;
    // for the others just the pointer is dropped.
    for (AdoptedRenderer &adopted : mAdoptedRenderers) {
        if (adopted.owned)
            delete adopted.renderer;
    }
    mAdoptedRenderers.clear();
    mLayers.clear();
    mEnvImage.reset();
    // A landscape made later may have taken this place; the test keeps that newer selection.
    if (sSelectedLandscape == this)
        sSelectedLandscape = nullptr;
    clearDrawConfigs();
}

// ---------------------------------------------------------------------------
// configuration

void Landscape::configureWithXML(jovXMLElement *element)
{
    // The order of the steps matters. The model user's configuration finds the model that the draw
    // order, environments, spawn spacing and sites look up afterwards, and the start site comes
    // last because setSite can only find configurations already stored.
    if (!element)
        return;
    jovView::configureWithXML(element);
    ModelUser::configureWithXML(element);
    // The id as written (the model user keeps only a model it found).
    const jovString modelId = modelIdOf(element);
    const ModelManager *registry = ModelManager::instance();
    // Set only when no model was found and the registry knows the written id as refused. A model
    // found, or no registry, gives false.
    mModelFileRefused = !getModel() && registry && registry->isRefusedModel(modelId);
    AbstractInterfacePanel::configureWithXML(element);
    InfoViewParent::configureWithXML(element);
    DoStepper::configureWithXML(getViewId(), element);

    for (jovXMLElement *child : element->getChildren(jovString("LandscapeSmartImage")))
        new LandscapeSmartImage(this, child);

    // Starts from the shared default on every configuration, so a value from an earlier element
    // does not linger when the new one is silent.
    mAllowTransplantLastIndiv = sAllowTransplantLastIndivDefault;
    if (jovXMLElement *allow = element->getFirstChild("AllowTransplantLastIndiv"))
        mAllowTransplantLastIndiv = allow->getBoolValue(false);

    // A "DrawScales" element replaces the defaults completely; the two are not merged. With
    // defaults '0' and '1' and an element that defines only '2', the landscape has just '2'.
    mDrawScales.clear();
    if (jovXMLElement *scales = element->getFirstChild("DrawScales")) {
        for (jovXMLElement *child : scales->getChildren(jovString("DrawScale"))) {
            const DrawScale scale(child);
            mDrawScales[scale.index] = scale;
        }
    } else {
        mDrawScales = sDefaultDrawScales;
    }
    // Reached when the element's list or the defaults are empty. After this the landscape has at
    // least one scale.
    if (mDrawScales.empty())
        mDrawScales['0'] = DrawScale();

    if (ZylModel::VisibleModel *model = getModel()) {
        // A species the model does not define is not drawn at all: in
        // development mode each such name is told with its file.
        std::vector<jovString> unknown;
        // The view's own order wins over the lab's. When neither exists, the draw order is left as
        // it was; while it is empty, getDrawGroup puts every species in group 0.
        const jovXMLElement *order = element->getFirstChild("SpeciesDrawOrder");
        if (order) {
            setSpeciesDrawOrder(order->getValue(false), &unknown);
        } else if (const DrawTool::SpeciesNames *names = DrawTool::getDrawTool()->getSpeciesDrawOrder(model)) {
            mSpeciesDrawOrder.clear();
            for (const jovString &name : *names) {
                // Each name of the lab's order gets a group of its own, and an unknown name leaves
                // an empty one. For A, X, B with X unknown the groups are {A}, {}, {B}, so B keeps
                // group number 2.
                mSpeciesDrawOrder.emplace_back();
                if (ZylModel::Species *species = model->getSpecies(name))
                    mSpeciesDrawOrder.back().push_back(species);
                else
                    unknown.push_back(name);
            }
        }
        if (!unknown.empty() && jovTools::programkeys::flag("dev.mode")) {
            // Finding the file walks the description: only for a message.
            jovString where;
            if (order) {
                where = "the SpeciesDrawOrder of view \"" + getViewId() + "\"";
                const jovString file = InterfaceLoader::descriptionFileOf(this, element);
                if (!file.IsEmpty())
                    where += " of " + file;
            } else {
                where = "the lab's SpeciesDrawOrder";
                const jovString file = DrawTool::getDrawTool()->getSpeciesDrawOrderFile(model);
                if (!file.IsEmpty())
                    where += " of " + file;
                where += " for view \"" + getViewId() + "\"";
            }
            // Without a registry the id as written in the element serves for the message.
            const jovString id = registry ? registry->getIdForModel(model) : modelId;
            for (const jovString &name : unknown)
                jovTools::reportContentProblem("Landscape: unknown species \"" + name + "\" in " + where +
                                               ", not drawn: model \"" + id + "\" has no species of this name");
        }
    }

    buildLayerList(element);
    loadEnvironmentDescriptions(element);
    // Drops the sites of an earlier configuration before the "SiteData" loop fills the map again.
    // The current site is forgotten too, since it points into that map.
    clearDrawConfigs();
    mTitle = jovString();

    if (jovXMLElement *canDelete = element->getFirstChild("CanDeleteIndividuals"))
        mCanDeleteIndividuals = canDelete->getBoolValue(false);
    if (jovXMLElement *multiple = element->getFirstChild("MultipleSelection"))
        mMultipleSelection = multiple->getBoolValue(false);
    if (jovXMLElement *spawn = element->getFirstChild("SpawnTool")) {
        readSpawnTool(spawn);
        readSpawnSpacing(spawn);
    }
    readRuler(element);

    for (jovXMLElement *child : element->getChildren(jovString("SiteData"))) {
        auto config = std::make_unique<LandscapeSiteConfig>(this, child);
        // A site the model lacks is never shown.
        if (!config->modelSite)
            continue;
        const jovString name = config->siteName;
        // The map owns the configuration. A second "SiteData" for the same site replaces the
        // first, which is deleted.
        mSiteConfigs[name] = std::move(config);
    }
    // Read after the entries inside "SpawnTool", so for a species given in both places the spacing
    // written directly under the landscape wins.
    readSpawnSpacing(element);
    mEdgeEnvironment = element->getChildValue("EdgeEnvironment");
    // An empty start site leaves the landscape without a current site; a name without a stored
    // configuration does the same, but goes through setSiteConfig.
    setSite(element->getChildValue("StartSite"));
}


// Each setting that is missing keeps its present value, because the present value is the fallback.
// This differs from readRuler, which goes back to the defaults first.
void Landscape::readSpawnTool(jovXMLElement *spawn)
{
    mSpawn.outlineColor = landscapeColourOr(spawn, "OutlineColor", mSpawn.outlineColor);
    if (jovXMLElement *thickness = spawn->getFirstChild("OutlineThickness"))
        mSpawn.outlineThickness = int(thickness->getIntValue(false));
    mSpawn.labelOutlineColor = landscapeColourOr(spawn, "LabelOutlineColor", mSpawn.labelOutlineColor);
    if (jovXMLElement *thickness = spawn->getFirstChild("LabelOutlineThickness"))
        mSpawn.labelOutlineThickness = int(thickness->getIntValue(false));
    mSpawn.labelBackgroundColor = landscapeColourOr(spawn, "LabelBackgroundColor", mSpawn.labelBackgroundColor);
    if (jovXMLElement *font = spawn->getFirstChild("LabelFont"))
        mSpawn.labelFont = font->getValue(false);
}

// Spacings are stored by species pointer, so they need the model to be known. An entry without
// "Species" or "Spacing", or with a species the model lacks, is skipped; a repeated species keeps
// the last value. Nothing is cleared here, which lets two elements be read one after the other.
void Landscape::readSpawnSpacing(jovXMLElement *element)
{
    ZylModel::VisibleModel *model = getModel();
    if (!model)
        return;
    for (jovXMLElement *spacing : element->getChildren(jovString("SpawnSpacing"))) {
        jovXMLElement *species = spacing->getFirstChild("Species");
        jovXMLElement *value = spacing->getFirstChild("Spacing");
        if (!species || !value)
            continue;
        if (ZylModel::Species *known = model->getSpecies(species->getValue(false)))
            mSpawnSpacing[known] = float(value->getFloatValue(false));
    }
}

// Reads two notations in turn: first the flat "Ruler..." children, with the defaults for those
// missing, then the children of a nested "Ruler" element, which override them. With
// "RulerThickness" 2 and a nested "LineThickness" 5 the line is 5 thick; without the nested value
// it is 2, and without both it is the default.
void Landscape::readRuler(jovXMLElement *element)
{
    const RulerStyle defaults;
    mRuler.units = element->getChildValue("RulerUnits");
    jovXMLElement *sigFigs = element->getFirstChild("RulerSigFigs");
    mRuler.sigFigs = sigFigs ? int(sigFigs->getIntValue(false)) : defaults.sigFigs;
    mRuler.lineColor = landscapeColourOr(element, "RulerColor", defaults.lineColor);
    jovXMLElement *thickness = element->getFirstChild("RulerThickness");
    mRuler.lineThickness = thickness ? int(thickness->getIntValue(false)) : defaults.lineThickness;
    mRuler.labelBorderColor = landscapeColourOr(element, "RulerLabelBorderColor", defaults.labelBorderColor);
    jovXMLElement *border = element->getFirstChild("RulerLabelBorderThickness");
    mRuler.labelBorderThickness = border ? int(border->getIntValue(false)) : defaults.labelBorderThickness;
    mRuler.labelFillColor = landscapeColourOr(element, "RulerLabelFillColor", defaults.labelFillColor);
    jovXMLElement *font = element->getFirstChild("RulerLabelFont");
    mRuler.labelFont = font ? font->getValue(false) : defaults.labelFont;

    jovXMLElement *ruler = element->getFirstChild("Ruler");
    if (!ruler)
        return;
    if (jovXMLElement *units = ruler->getFirstChild("Units"))
        mRuler.units = units->getValue(false);
    if (jovXMLElement *figures = ruler->getFirstChild("SigFigs"))
        mRuler.sigFigs = int(figures->getIntValue(false));
    // From here the fallback is the value just read from the flat children, not the default. The
    // nested names differ: "LabelOutline..." sets the label border and "LabelBackgroundColor" the
    // label fill.
    mRuler.lineColor = landscapeColourOr(ruler, "LineColor", mRuler.lineColor);
    if (jovXMLElement *line = ruler->getFirstChild("LineThickness"))
        mRuler.lineThickness = int(line->getIntValue(false));
    mRuler.labelBorderColor = landscapeColourOr(ruler, "LabelOutlineColor", mRuler.labelBorderColor);
    if (jovXMLElement *outline = ruler->getFirstChild("LabelOutlineThickness"))
        mRuler.labelBorderThickness = int(outline->getIntValue(false));
    mRuler.labelFillColor = landscapeColourOr(ruler, "LabelBackgroundColor", mRuler.labelFillColor);
    if (jovXMLElement *labelFont = ruler->getFirstChild("LabelFont"))
        mRuler.labelFont = labelFont->getValue(false);
}

// Commas separate groups and hyphens separate the species sharing one. "Grass, Sheep-Wolf" gives
// group 0 with Grass and group 1 with Sheep and Wolf. Names the model lacks are left out and, when
// the caller passes a list, appended to it; without a model every name counts as unknown.
void Landscape::setSpeciesDrawOrder(const jovString &text, std::vector<jovString> *unknown)
{
    mSpeciesDrawOrder.clear();
    ZylModel::VisibleModel *model = getModel();
    jovTools::jovStringParser groups(text, ',', jovString());
    for (int g = 0; g < groups.getWordCount(); ++g) {
        jovString group = groups.getWord(g);
        group.TrimSurroundingWhitespace();
        // The group is added before its names are looked up, so a group of unknown names stays as
        // an empty one and the numbers of later groups do not shift.
        mSpeciesDrawOrder.emplace_back();
        jovTools::jovStringParser names(group, '-', jovString());
        for (int n = 0; n < names.getWordCount(); ++n) {
            ZylModel::Species *species = model ? model->getSpecies(names.getWord(n)) : nullptr;
            if (species)
                mSpeciesDrawOrder.back().push_back(species);
            else if (unknown)
                unknown->push_back(names.getWord(n));
        }
    }
}

// Without any order every species is in group 0. Once an order exists, -1 marks a species it does
// not name, so a caller must test for it before using the result as an index. A species named in
// two groups belongs to the first.
int Landscape::getDrawGroup(ZylModel::Species *species) const
{
    if (mSpeciesDrawOrder.empty())
        return 0;
    for (size_t g = 0; g < mSpeciesDrawOrder.size(); ++g) {
        const std::vector<ZylModel::Species *> &group = mSpeciesDrawOrder[g];
        if (std::find(group.begin(), group.end(), species) != group.end())
            return int(g);
    }
    return -1;
}

// Rebuilds the environment descriptions from nothing, then registers the landscape's events. It
// relies on the model having been found already, both to look up the environments and for the
// model id of the registration.
void Landscape::loadEnvironmentDescriptions(jovXMLElement *element)
{
    mEnvironmentDescriptions.clear();
    mDescribedEnvironments.clear();
    ZylModel::VisibleModel *model = getModel();
    if (element && model) {
        for (jovXMLElement *environmentElement : element->getChildren(jovString("Environment"))) {
            jovXMLElement *nameElement = environmentElement->getFirstChild("Name");
            ZylModel::Environment *environment =
                nameElement ? model->getEnvironment(nameElement->getValue(false)) : nullptr;
            // An environment without a name, or one the model lacks, gets no description.
            if (!environment)
                continue;
            std::map<jovString, EnvironmentDescription> states;
            int position = 0;
            for (jovXMLElement *state : environmentElement->getChildren(jovString("State"))) {
                EnvironmentDescription description;
                description.color = landscapeColourOr(state, "Color", description.color);
                if (jovXMLElement *thickness = state->getFirstChild("Thickness"))
                    description.thickness = int(thickness->getIntValue(false));
                if (jovXMLElement *fill = state->getFirstChild("Fill"))
                    description.fill = fill->getBoolValue(false);
                description.imageName = state->getChildValue("Image");
                if (jovXMLElement *minimum = state->getFirstChild("MinQuantValue"))
                    description.minValue = float(minimum->getFloatValue(false));
                if (jovXMLElement *maximum = state->getFirstChild("MaxQuantValue"))
                    description.maxValue = float(maximum->getFloatValue(false));
                jovXMLElement *stateName = state->getFirstChild("Name");
                // A state without a name is filed under its position, counted from 0 over all
                // states, named ones included. "Wet" followed by an unnamed state gives the keys
                // "Wet" and "1".
                states[stateName ? stateName->getValue(false) : jovString::stringFromInt(position)] = description;
                ++position;
            }
            mEnvironmentDescriptions[nameElement->getValue(false)] = std::move(states);
            mDescribedEnvironments.push_back(environment);
        }
    }
    const jovString modelId = getModelId();
    // Runs even when the element or the model is null; only the descriptions depend on those.
    for (const char *event : kLandscapeEvents)
        Listener::registerListener(event, this, modelId);
}

// Type 0 looks up the object's discrete value as a state name; type 1 takes the first state whose
// range holds the quantity. Another type, an object of the wrong kind or a value without a match
// gives null. The pointer leads into the caller's map and is valid only while that entry exists.
EnvironmentDescription *Landscape::getEnvironmentDescription(int variableType,
                                                             std::map<jovString, EnvironmentDescription> &states,
                                                             ZylModel::SpatialObject *object)
{
    if (variableType == 0) {
        auto *discrete = dynamic_cast<ZylModel::DiscreteSpatialObject *>(object);
        if (!discrete)
            return nullptr;
        const auto it = states.find(discrete->getValue());
        return it == states.end() ? nullptr : &it->second;
    }
    if (variableType == 1) {
        auto *quantitative = dynamic_cast<ZylModel::QuantSpatialObject *>(object);
        if (!quantitative)
            return nullptr;
        const float value = quantitative->getValue();
        for (auto &entry : states) {
            // Both ends belong to the range. With ranges 0 to 10 and 10 to 20, the value 10 fits
            // both, and the state whose key comes first in the map is taken.
            if (entry.second.minValue <= value && value <= entry.second.maxValue)
                return &entry.second;
        }
    }
    return nullptr;
}

// Adds to the defaults already there; a scale with the same index is replaced. Landscapes
// configured earlier keep the copies they took.
void Landscape::LoadDefaultDrawScales(jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *child : element->getChildren(jovString("DrawScale"))) {
        const DrawScale scale(child);
        sDefaultDrawScales[scale.index] = scale;
    }
}

void Landscape::ClearDefaultDrawScales()
{
    sDefaultDrawScales.clear();
}

// ---------------------------------------------------------------------------
// sites

void Landscape::clearDrawConfigs()
{
    // The current configuration is owned by the map below, so the pointer is dropped before its
    // target is deleted.
    mCurrentConfig = nullptr;
    mSiteConfigs.clear();
}

// Asks for the model again, since one may have been set after the configuration recorded the
// refusal.
bool Landscape::lacksRefusedModel() const
{
    return mModelFileRefused && !getModel();
}

// The map keeps ownership: the pointer ends with clearDrawConfigs or when the same site is
// configured again.
LandscapeSiteConfig *Landscape::getSiteConfig(const jovString &name) const
{
    const auto it = mSiteConfigs.find(name);
    return it == mSiteConfigs.end() ? nullptr : it->second.get();
}

// An empty name only forgets the current site, without clearing the selection or repainting. An
// unknown name goes through setSiteConfig with null, which does both, but leaves the model's
// selected site alone. Only a configured site is passed on to the model and followed by a refresh.
void Landscape::setSite(const jovString &name)
{
    if (name.IsEmpty()) {
        if (mCurrentConfig)
            mMissingConfigAlerted = false;
        mCurrentConfig = nullptr;
        return;
    }
    LandscapeSiteConfig *config = getSiteConfig(name);
    setSiteConfig(config);
    if (!config)
        return;
    // The cast gives null for a missing model as well as for one of another kind; the site is then
    // shown without telling the model.
    if (auto *model = dynamic_cast<ZylModel::ConstructableModel *>(getModel()))
        model->setSelectedSite(name);
    refreshFromModel();
}

void Landscape::setSiteConfig(LandscapeSiteConfig *config)
{
    mCurrentConfig = config;
    mMissingConfigAlerted = false;
    if (config && config->modelSite) {
        const jovTools::jovRect bounds = config->modelSite->getLandscapeBounds();
        // Bounds 200 wide and 100 high give the ratio 2. With a height of zero the division is
        // skipped and the earlier ratio stays.
        if (bounds.height() > 0.0f)
            setAspectRatio(bounds.width() / bounds.height());
        if (jovTools::jovBackgroundRenderer *background = getBackgroundRenderer()) {
            background->setBackgroundColor(config->backgroundColor);
            background->setGradient(config->backgroundGradient.get());
        }
        calculateFocusBounds();
        // getIndividualsAtPoint uses this size as its first, coarse test, so the sizes of the
        // former site must not carry over. It grows again as individuals are drawn. The tool is
        // shared, so the reset and the growth concern every landscape that uses it.
        DrawTool::getDrawTool()->resetLargestIndividualImage();
        calculateView();
        // The grid picture of the site is there from the start, not only
        // after the first change of an environment.
        redrawEnvLayerImage();
    }
    // Done for a null configuration too, so a landscape that loses its site also loses its
    // selection and is repainted.
    clearSelections();
    updateViewableNow();
}

jovString Landscape::getCurSiteName() const
{
    return mCurrentConfig ? mCurrentConfig->siteName : jovString();
}

// Without a shown site the rectangle is empty, so a caller that divides by its width or height
// must test for zero first.
jovTools::jovRect Landscape::getSiteBounds() const
{
    if (!mCurrentConfig || !mCurrentConfig->modelSite)
        return jovTools::jovRect(0.0f, 0.0f, 0.0f, 0.0f);
    return mCurrentConfig->modelSite->getLandscapeBounds();
}

ZylModel::SimulationSite *Landscape::shownSimulationSite() const
{
    return mCurrentConfig && mCurrentConfig->modelSite ? mCurrentConfig->modelSite->getSimulationSite() : nullptr;
}

// Without a model the answer is false: it means that a model exists and is between steps.
bool Landscape::modelIsIdle() const
{
    ZylModel::VisibleModel *model = getModel();
    return model && !model->isProcessingStep();
}

// ---------------------------------------------------------------------------
// drawn individuals and the selection

UIIndividual *Landscape::getProxyFor(ZylModel::Individual *individual) const
{
    // The index is rebuilt at the first lookup after it was marked stale, which costs one pass
    // over the individuals; later lookups use the map alone. Code that changes mIndividuals must
    // therefore set the stale mark, or lookups may miss proxies or return deleted ones.
    if (mIndividualIndexStale) {
        mIndividualIndex.clear();
        mIndividualIndex.reserve(mIndividuals.size());
        // Should two proxies stand for the same individual, emplace keeps the first.
        for (UIIndividual *proxy : mIndividuals)
            mIndividualIndex.emplace(proxy->mIndividual, proxy);
        mIndividualIndexStale = false;
    }
    const auto it = mIndividualIndex.find(individual);
    return it == mIndividualIndex.end() ? nullptr : it->second;
}

void Landscape::setClickedIndividual(UIIndividual *individual)
{
    mClickedIndividual = individual;
}

// Deletes the proxies and empties every list that refers to them. With keepClicked the clicked
// proxy survives, but only mClickedIndividual still leads to it: it no longer takes part in hit
// tests, counts or selections.
void Landscape::deleteDrawnIndividuals(bool keepClicked)
{
    for (UIIndividual *individual : mIndividuals) {
        if (keepClicked && individual == mClickedIndividual)
            continue;
        delete individual;
    }
    if (!keepClicked)
        mClickedIndividual = nullptr;
    mIndividuals.clear();
    mIndividualIndex.clear();
    // The empty index matches the empty list, so there is nothing to rebuild.
    mIndividualIndexStale = false;
    mIndividualsByGroup.clear();
}

std::vector<UIIndividual *> Landscape::getSelectedIndividuals() const
{
    std::vector<UIIndividual *> selected;
    for (UIIndividual *individual : mIndividuals) {
        if (individual->mSelected)
            selected.push_back(individual);
    }
    return selected;
}

int Landscape::countSelIndivs() const
{
    int count = 0;
    for (UIIndividual *individual : mIndividuals)
        count += individual->mSelected ? 1 : 0;
    return count;
}

// Candidates are cleared as well, because the drawing tool shows a candidate with its selected
// picture.
void Landscape::clearSelections()
{
    for (UIIndividual *individual : mIndividuals) {
        individual->mSelected = false;
        individual->mSelectionCandidate = false;
    }
    updateViewable();
}

void Landscape::DeselectIndividualsInAllLandscapes()
{
    jovTools::Broadcaster::Broadcast("DeselectUIIndividuals", "ALL_MODELS");
}

// Goes through the groups, and the individuals in each, from last to first, so what is drawn later
// is found first. With topOnly the search ends at the first hit. Without a current site the result
// is empty.
std::vector<UIIndividual *> Landscape::getIndividualsAtPoint(const jovPosition &point, bool topOnly) const
{
    std::vector<UIIndividual *> hits;
    if (!mCurrentConfig)
        return hits;
    DrawTool *tool = DrawTool::getDrawTool();
    const jovPosition box = tool->getLargestIndividualImage();
    const char scale = mCurrentConfig->currentScaleIndex;
    for (auto group = mIndividualsByGroup.rbegin(); group != mIndividualsByGroup.rend(); ++group) {
        for (auto it = group->rbegin(); it != group->rend(); ++it) {
            UIIndividual *individual = *it;
            // A cheap test before the picture is consulted. With a largest image 40 wide, an
            // individual more than 20 away from the point horizontally is passed over. Before
            // anything has been drawn the box is zero, and only an individual exactly at the point
            // gets through.
            if (std::fabs(point.x - individual->mViewPosition.x) > box.x / 2.0f
                || std::fabs(point.y - individual->mViewPosition.y) > box.y / 2.0f)
                continue;
            const UIIndividual::ImageNames *names = individual->getImageNames(scale, false);
            if (!names || names->empty())
                continue;
            // Only the first layer, the species picture in its normal form, is tested; overlay
            // layers do not extend the area that can be hit.
            if (!jovTools::jovGraphicsTool::hitTest(point, tool->getStoredImage(names->front()),
                                                    individual->mViewPosition))
                continue;
            hits.push_back(individual);
            if (topOnly)
                return hits;
        }
    }
    return hits;
}

UIIndividual *Landscape::getTopIndividualAtPoint(const jovPosition &point) const
{
    const std::vector<UIIndividual *> hits = getIndividualsAtPoint(point, true);
    return hits.empty() ? nullptr : hits.front();
}

// The individual on top at the point only chooses the species; the count covers the whole
// landscape. With three sheep and two wolves, a point on a sheep selects all three and returns 3.
// When nothing is hit, the result is 0 and both the selection and the species argument stay
// untouched.
int Landscape::performCensus(const jovPosition &point, ZylModel::Species *&species)
{
    UIIndividual *top = getTopIndividualAtPoint(point);
    if (!top)
        return 0;
    clearSelections();
    int count = 0;
    for (UIIndividual *individual : mIndividuals) {
        if (individual->mSpecies == top->mSpecies) {
            individual->mSelected = true;
            ++count;
        }
    }
    species = top->mSpecies;
    return count;
}

// Returns 1 for a null or no longer living proxy and 0 otherwise. The proxy itself is not deleted:
// it stays in mIndividuals with mAlive false, so a second call for it returns 1.
int Landscape::deleteIndividual(UIIndividual *individual)
{
    if (!individual || !individual->mAlive)
        return 1;
    ZylModel::VisibleModel *model = getModel();
    if (model && model->isProcessingStep()) {
        // While the model is working on a step its site is not touched; the proxy is only marked.
        individual->mDeleted = true;
    } else if (ZylModel::SimulationSite *site = shownSimulationSite()) {
        site->deleteIndividual(individual->mIndividual);
    }
    individual->mAlive = false;
    return 0;
}

// During a step this returns 2 and changes nothing, whereas deleteIndividual would mark its proxy.
// Otherwise the result is 0 even if some entries were null or already dead, since the single
// results are not passed on.
int Landscape::deleteIndividuals(const std::vector<UIIndividual *> &individuals)
{
    ZylModel::VisibleModel *model = getModel();
    if (model && model->isProcessingStep())
        return 2;
    for (UIIndividual *individual : individuals)
        deleteIndividual(individual);
    return 0;
}

// ---------------------------------------------------------------------------
// info views

jovTools::jovViewable *Landscape::createInfoView(const jovPosition &point, const jovString &templateId)
{
    // The additional first argument selects the other overload, so this does not call itself.
    return createInfoView(this, point, templateId);
}

// ---------------------------------------------------------------------------
// the model commands' view of the landscape

ZylModel::VisibleModel *Landscape::CommandAccess::getModel()
{
    // The qualified name calls ModelUser's own version directly, without virtual dispatch.
    return mLandscape->ModelUser::getModel();
}

jovString Landscape::CommandAccess::getModelId()
{
    return mLandscape->ModelUser::getModelId();
}

// The position is that of the last mouse press, but the search uses the individuals as they are
// now. If they have moved or been replaced since, the result may differ from what was pressed; it
// is null when nothing is there.
ZylModel::Individual *Landscape::CommandAccess::getTopIndividualAtLastMouseDown()
{
    UIIndividual *top = mLandscape->getTopIndividualAtPoint(mLandscape->getMouseDownPosition());
    return top ? top->mIndividual : nullptr;
}

int Landscape::CommandAccess::countSelectedIndividuals()
{
    return mLandscape->countSelIndivs();
}

jovString Landscape::CommandAccess::getSiteName()
{
    return mLandscape->getCurSiteName();
}

} // namespace vornik
