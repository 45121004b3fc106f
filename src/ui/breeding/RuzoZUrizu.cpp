/*
 * Lets the user cross two individuals of one species and counts the offspring by trait state in a
 * bar graph. Two parent views each take one dropped individual; while crossing runs, one timer
 * puts children at the top of the offspring view and another moves them down, counting and
 * deleting those that reach the bottom. Crossing, moving, dropping and clearing are skipped while
 * the model is in a step. Floating tools are built from XML templates and tracked in static lists,
 * and a broadcast tells the drop-down to rebuild its choices from them.
 */
#include "ui/breeding/RuzoZUrizu.h"

#include "app/lab/LabParts.h"
#include "app/models/ModelManager.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"
#include "ui/graph/Graph.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QWidget>

#include <algorithm>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// Broadcast when a tool is named, created or deactivated. RuzoZUrizuCombo listens for it and
// rereads the active names.
const char *const kActivity = "RuzoZUrizuActivity";
// The bar renderer in a template's graph must carry this id, otherwise the counts are kept but no
// bars are set.
const char *const kBarRendererId = "BarGraphRenderer_MoM";

void announceActivity()
{
    jovTools::Broadcaster::Broadcast(kActivity, "ALL_MODELS", ListenerEventArgs(), jovTools::BROADCAST_ALL);
}

// The child of that name, added (empty) when there is none.
jovXMLElement *childOrNew(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = element->getFirstChild(name);
    if (!child) {
        child = new jovXMLElement(jovString(name));
        element->addElement(child);
    }
    return child;
}

jovXMLElement *textElement(const char *name, const jovString &value)
{
    return new jovXMLElement(jovString(name), value);
}

// Gives the last child of that name, or null when there is none.
jovXMLElement *lastChild(jovXMLElement *element, const char *name)
{
    const std::vector<jovXMLElement *> children = element->getChildren(jovString(name));
    return children.empty() ? nullptr : children.back();
}

} // namespace

// ---------------------------------------------------------------------------
// parent views

MateView::MateView(RuzoZUrizu *tool, DrawTool *drawTool, jovXMLElement *element)
    : Landscape(tool, drawTool, nullptr), mTool(tool)
{
    setForcedSelectMode(true);
    MateView::configureWithXML(element);
    setAllowTransplantLastIndiv(true);
}

MateView::~MateView() = default;

// Null until configureWithXML has made a site, and it stays null when the model is not a
// ConstructableModel.
ZylModel::SimulationSite *MateView::getMateSimulationSite() const
{
    return mSite ? mSite->getSimulationSite() : nullptr;
}

// Makes the view's own site and then writes into the element the entries that describe it, before
// handing the element to Landscape. The passed element is therefore changed. A null element does
// nothing, which MateOffspringView relies on while its base part is being built.
void MateView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // The model first: the site is made in it.
    ModelUser::configureWithXML(element);
    // The site is made once, so configuring again keeps it. Without a ScreenRect its bounds are
    // zero by zero.
    if (!mSite) {
        float width = 0.0f;
        float height = 0.0f;
        if (jovXMLElement *screen = element->getFirstChild("ScreenRect")) {
            width = screen->getChildValue("Width").toFloat();
            height = screen->getChildValue("Height").toFloat();
        }
        if (auto *model = dynamic_cast<ZylModel::ConstructableModel *>(getModel())) {
            jovRect bounds(0.0f, width, 0.0f, height);
            mSite = model->addSite(jovString(), bounds, true, -1);
        }
    }
    const jovString siteName = mSite ? mSite->getName() : jovString();
    childOrNew(element, "ViewId")->setValue(siteName + "_MateView");

    auto *scales = new jovXMLElement(jovString("DrawScales"));
    auto *scale = new jovXMLElement(jovString("DrawScale"));
    scale->addElement(textElement("Index", "0"));
    scale->addElement(textElement("Scale", "1.0"));
    scales->addElement(scale);
    element->addElement(scales);
    element->addElement(textElement("StartSite", siteName));
    auto *siteData = new jovXMLElement(jovString("SiteData"));
    siteData->addElement(textElement("Name", siteName));
    siteData->addElement(textElement("DrawScaleIndex", "0"));
    siteData->addElement(textElement("StartScaleIndex", "0"));
    // A clone is added because the original still belongs to the outer element.
    if (jovXMLElement *background = element->getFirstChild("BackgroundColor"))
        siteData->addElement(jovXMLElement::clone(background));
    element->addElement(siteData);

    Landscape::configureWithXML(element);
    // Taken after Landscape is configured, because it converts the view's pixel size to model
    // coordinates. Its lowest y is the line where offspring land, and its highest y is where
    // doCross places them.
    mModelRect = jovRect(convertToModel(jovRect(0.0f, float(width()), 0.0f, float(height()))), true);
}

// Returns a copy of the site's list, so callers can move or delete individuals while walking it.
// It is empty when the tool, its species or the site is missing.
std::vector<ZylModel::Individual *> MateView::speciesIndividuals()
{
    std::vector<ZylModel::Individual *> found;
    ZylModel::SimulationSite *site = getMateSimulationSite();
    ZylModel::Species *species = mTool ? mTool->getSpecies() : nullptr;
    if (!site || !species)
        return found;
    if (std::list<ZylModel::Individual *> *list = site->getIndividuals(species))
        found.assign(list->begin(), list->end());
    return found;
}

// There is a mate only while exactly one individual of the species is in the site: none or two
// both give null.
ZylModel::Individual *MateView::getMate()
{
    const std::vector<ZylModel::Individual *> found = speciesIndividuals();
    return found.size() == 1 ? found.front() : nullptr;
}

// Accepts a drag of exactly one individual of the tool's species, and only while this view has no
// mate yet.
bool MateView::acceptsDrag()
{
    DragSource *source = DragSource::sDragSource;
    // This check has to come before the cast below: the drag data are void pointers, and the type
    // name is the only thing that says they are individuals.
    if (!source || source->getDragDataType() != "individual")
        return false;
    const std::vector<void *> data = source->getDragData();
    if (data.size() != 1 || !data.front())
        return false;
    ZylModel::Species *species = mTool ? mTool->getSpecies() : nullptr;
    if (!species || getMate())
        return false;
    // Species are compared by pointer, so an individual of an equally named species in another
    // model is refused.
    return static_cast<ZylModel::Individual *>(data.front())->getSpecies() == species;
}

bool MateView::onDragEnter()
{
    // Crossing stops as soon as a drag enters, even one that is then refused. The button is raised
    // too, so that it agrees with the stopped timers.
    if (mTool) {
        mTool->stopTimers();
        if (Button *cross = mTool->getCrossButton())
            cross->setUpState(true);
    }
    // The landscape's answer for a move (its move handler asks its enter
    // handler, which would come back here).
    return acceptsDrag() && Landscape::onDragEnter();
}

bool MateView::onDragMove(jovPosition &p)
{
    if (mTool) {
        mTool->stopTimers();
        if (Button *cross = mTool->getCrossButton())
            cross->setUpState(true);
    }
    (void)p;
    return acceptsDrag() && Landscape::onDragEnter();
}

bool MateView::onDrop(jovPosition &p)
{
    // Nothing moves into the site while the model is in the middle of a step.
    if (!acceptsDrag() || (mTool && mTool->modelIsStepping()))
        return false;
    if (!Landscape::onDrop(p))
        return false;
    // acceptsDrag made sure there was no mate before the drop, so a mate found now is the
    // individual just dropped. It is moved from the drop point to the middle of the site.
    ZylModel::Individual *mate = getMate();
    ZylModel::SimulationSite *site = getMateSimulationSite();
    if (mate && site) {
        jovPosition centre = site->getLandscapeBounds().center();
        site->relocateIndividual(mate, centre);
        updateDoStepper();
    }
    return true;
}

// ---------------------------------------------------------------------------
// the offspring view

MateOffspringView::MateOffspringView(RuzoZUrizu *tool, DrawTool *drawTool, jovXMLElement *element)
    : MateView(tool, drawTool, nullptr)
{
    // The base constructor was given null and configured nothing, so the whole configuration
    // happens here, once.
    configureWithXML(element);
}

// Refuses every drag, since only crossing fills this view, but a drag passing over it still stops
// the crossing.
bool MateOffspringView::onDragEnter()
{
    if (mTool) {
        mTool->stopTimers();
        if (Button *cross = mTool->getCrossButton())
            cross->setUpState(true);
    }
    return false;
}

bool MateOffspringView::onDragMove(jovPosition &)
{
    return onDragEnter();
}

bool MateOffspringView::onDrop(jovPosition &)
{
    return false;
}

// Moves each child by dy and takes out those that reach the bottom. With the bottom at 0, a child
// at 0.8 moved by -1 gets y = -0.2, so it is counted and deleted; one at 5 goes to 4. The
// horizontal distance is ignored.
void MateOffspringView::moveOffspring(float, float dy)
{
    // A tick that falls into a model step is dropped, and the children stay where they are until
    // the next one.
    if (mTool && mTool->modelIsStepping())
        return;
    // Selections are cleared before individuals are deleted, so that none is left on a deleted
    // one.
    clearSelections();
    ZylModel::SimulationSite *site = getMateSimulationSite();
    const jovRect bounds = mModelRect;
    std::vector<ZylModel::Individual *> landed;
    // The list is empty when the tool or the site is missing, so the loop body can use both
    // without checking them.
    for (ZylModel::Individual *individual : speciesIndividuals()) {
        const jovPosition at = individual->getPosition();
        const float y = at.y + dy;
        if (y <= bounds.minPoint.y) {
            mTool->addIndividualToOffspringGraph(individual);
            landed.push_back(individual);
        } else {
            jovPosition to(at.x, y);
            site->relocateIndividual(individual, to);
        }
    }
    // Deleting comes last because the graph has to read the trait value from the living individual
    // first. One that the graph did not count is deleted as well.
    for (ZylModel::Individual *individual : landed)
        site->deleteIndividual(individual);
    refreshFromModel();
}

// ---------------------------------------------------------------------------
// the tool

std::vector<RuzoZUrizu *> RuzoZUrizu::sFloatingRuzoZUrizuVect;
// The names offered by the drop-down and checked for duplicates. Deactivating a tool removes its
// name at once, while the tool itself stays in the list of tools until it is destroyed.
std::vector<jovString> RuzoZUrizu::sActiveFloatingRuzoZUrizus;
// The key is "species-trait", the species alone, or empty for a general template. The map owns its
// elements, and lookups hand out clones.
std::map<jovString, std::unique_ptr<jovXMLElement>> RuzoZUrizu::sTemplateMap;

// Completes the template before using it: one bar for each state of a discrete trait is added to
// the last renderer of the graph. The panel base gets null, so that nothing is built from the
// template until the bars are in it.
RuzoZUrizu::RuzoZUrizu(jovTools::jovViewable *parent, DrawTool *drawTool, jovXMLElement *templateElement,
                       ZylModel::Species *species, ZylModel::Trait *trait)
    : InterfacePanel(parent, drawTool, nullptr), mSpecies(species), mTrait(trait)
{
    jovXMLElement *graph = templateElement ? templateElement->getFirstChild("Graph") : nullptr;
    jovXMLElement *renderer = nullptr;
    if (graph) {
        // A GraphRenderer is preferred; a BarGraphRenderer is looked for only when there is none.
        renderer = lastChild(graph, "GraphRenderer");
        if (!renderer)
            renderer = lastChild(graph, "BarGraphRenderer");
    }
    jovXMLElement *barSet = renderer ? renderer->getFirstChild("BarSet") : nullptr;
    auto *discrete = trait && trait->getTraitType() == 0 ? dynamic_cast<ZylModel::DiscreteTrait *>(trait) : nullptr;
    if (barSet && discrete && species) {
        // Bars are added in the order of getStates(), the same order that indexes mCounts, so both
        // must stay in step.
        for (const jovString &state : discrete->getStates()) {
            auto *bar = new jovXMLElement(jovString("Bar"));
            // For species "Fly", trait "Wing" and state "Short" the image is "Fly_Wing_Short". If
            // the draw tool has no such image, the bar is labelled "Short" instead.
            const jovString image = species->getName() + "_" + trait->getName() + "_" + state;
            if (drawTool && drawTool->getImage(image)) {
                bar->addElement(textElement("Image", image));
                bar->addElement(textElement("ImageOnBottom", "true"));
            } else {
                bar->addElement(textElement("Label", state));
            }
            bar->addElement(textElement("ShowValue", "true"));
            bar->addElement(textElement("ShowValueSigFigs", "0"));
            barSet->addElement(bar);
        }
    }
    configureWithXML(templateElement);
    clearOffspringGraph();
    mCrossTimer.connectToListener(this, "CrossTimerExpired");
    mMoveTimer.connectToListener(this, "MoveOffspringTimerExpired");
    // Looked up again in the tool's own model; a tool made without a species
    // keeps what its template named.
    if (species) {
        const jovString traitName = trait ? trait->getName() : jovString();
        // The species and trait passed in may belong to another model object, so they are replaced
        // by those of the same name in this tool's model. The species goes first because setting
        // it clears the trait, and the counts are then sized again for the trait found.
        setSpecies(species->getName());
        setTrait(traitName);
        clearOffspringGraph();
    }
}

// Stops the timers and takes the tool out of both static lists, so that the drop-down cannot reach
// a deleted tool. The name may already be gone through deactivateFloatingRuzoZUrizu, hence the
// search before erasing.
RuzoZUrizu::~RuzoZUrizu()
{
    mCrossTimer.stop();
    mMoveTimer.stop();
    sFloatingRuzoZUrizuVect.erase(std::remove(sFloatingRuzoZUrizuVect.begin(), sFloatingRuzoZUrizuVect.end(), this),
                                  sFloatingRuzoZUrizuVect.end());
    auto named = std::find(sActiveFloatingRuzoZUrizus.begin(), sActiveFloatingRuzoZUrizus.end(), mName);
    if (!mName.IsEmpty() && named != sActiveFloatingRuzoZUrizus.end())
        sActiveFloatingRuzoZUrizus.erase(named);
    // The window's destructor writes to its tool, so the window must forget this one. When the
    // window goes first, it has already set mWindow to null.
    if (mWindow && mWindow->getTool() == this)
        mWindow->setTool(nullptr);
}

void RuzoZUrizu::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // The model is set up before the mate views are made, and the panel builds the children that
    // are looked up by id further down.
    ModelUser::configureWithXML(element);
    InterfacePanel::configureWithXML(element);
    auto *drawTool = DrawTool::getDrawTool();
    int index = 0;
    for (jovXMLElement *child : element->getChildren(jovString("MateView"))) {
        // The first two mate views are the parents used for crossing. Further ones are created but
        // take no part in it.
        auto *view = new MateView(this, drawTool, child);
        if (index == 0)
            mFirstMateView = view;
        else if (index == 1)
            mSecondMateView = view;
        ++index;
    }
    for (jovXMLElement *child : element->getChildren(jovString("MateOffspringView")))
        mOffspringView = new MateOffspringView(this, drawTool, child);

    // A child that is missing or of another type leaves a null pointer here, and the code that
    // uses these members tests for it.
    mNameEdit = dynamic_cast<jovTools::jovTextEdit *>(getViewableChild("RuzoZUrizuName_MoM"));
    mCrossButton = dynamic_cast<Button *>(getViewableChild("CrossButton_MoM"));
    if (mCrossButton) {
        mCrossButton->setButtonDelegate(this);
        mCrossButton->setCanBeHot(false);
    }
    mOffspringGraph = dynamic_cast<Graph *>(getViewableChild("OffspringGraph_MoM"));
    mClearOffspringButton = dynamic_cast<Button *>(getViewableChild("ClearOffspringButton_MoM"));
    mCloseButton = dynamic_cast<Button *>(getViewableChild("CloseButton_MoM"));
    mDeleteButton = dynamic_cast<Button *>(getViewableChild("DeleteButton_MoM"));
    mRenameButton = dynamic_cast<Button *>(getViewableChild("RenameButton_MoM"));
    for (Button *button : {mClearOffspringButton, mCloseButton, mDeleteButton, mRenameButton})
        if (button)
            button->setButtonDelegate(this);

    // Species before trait: setSpecies clears the trait, and setTrait looks the name up in the
    // species.
    if (jovXMLElement *species = element->getFirstChild("Species"))
        setSpecies(species->getValue(false));
    if (jovXMLElement *trait = element->getFirstChild("Trait"))
        setTrait(trait->getValue(false));
    jovXMLElement *millis = element->getFirstChild("CrossMillis");
    mCrossInterval = millis ? int(millis->getIntValue(false)) : 1000;
    jovXMLElement *speedElement = element->getFirstChild("OffspringSpeed");
    const double speed = speedElement ? double(speedElement->getFloatValue(false)) : 20.0;
    const float height = mOffspringView ? mOffspringView->getModelRect().maxPoint.y
                                              - mOffspringView->getModelRect().minPoint.y
                                        : 0.0f;
    // The speed is in percent of the view's height per second, and 50 is the period in
    // milliseconds that startTimers gives the move timer; change both together. At speed 20, one
    // tick is 20 * 50 / 1000 = 1 percent, so a height of 100 gives a step of 1 and a fall of about
    // five seconds.
    mOffspringStep = height * float(speed * 50.0 / 1000.0) / 100.0f;
}

// Also drops the current trait, which belonged to the former species. Without a model the species
// becomes null.
void RuzoZUrizu::setSpecies(const jovString &name)
{
    ZylModel::VisibleModel *model = getModel();
    mSpecies = model ? model->getSpecies(name) : nullptr;
    mTrait = nullptr;
}

// Without a species the name is ignored and the trait stays as it was.
ZylModel::Trait *RuzoZUrizu::setTrait(const jovString &name)
{
    if (mSpecies)
        mTrait = mSpecies->getTrait(name);
    return mTrait;
}

// Type 0 marks a discrete trait, the only kind with a list of states to count. Other traits give
// null, which leaves the graph without counts.
ZylModel::Trait *RuzoZUrizu::getDiscreteTrait() const
{
    return mTrait && mTrait->getTraitType() == 0 ? mTrait : nullptr;
}

// Asked before individuals are added, moved or deleted, so that the tool leaves its sites alone
// during a step. Without a model the answer is false.
bool RuzoZUrizu::modelIsStepping() const
{
    ZylModel::VisibleModel *model = getModel();
    return model && model->isProcessingStep();
}

void RuzoZUrizu::setName(const jovString &name)
{
    if (mNameEdit)
        mNameEdit->setText(name);
    // The new name takes the old one's place in the list, which keeps the order of the drop-down.
    // On the first call there is no old name, and createRuzoZUrizuWindow adds the new one itself.
    if (!mName.IsEmpty()) {
        auto named = std::find(sActiveFloatingRuzoZUrizus.begin(), sActiveFloatingRuzoZUrizus.end(), mName);
        if (named != sActiveFloatingRuzoZUrizus.end())
            *named = name;
    }
    mName = name;
    if (mWindow && mWindow->getShelfItem())
        mWindow->getShelfItem()->setLabel(name);
    announceActivity();
}

void RuzoZUrizu::setCrossButtonUp()
{
    if (mCrossButton)
        mCrossButton->setUpState(true);
}

// Stops both the crossing and the fall, so children on their way down stay where they are and are
// not counted.
void RuzoZUrizu::stopTimers()
{
    mCrossTimer.stop();
    mMoveTimer.stop();
}

void RuzoZUrizu::startTimers()
{
    mCrossTimer.start(mCrossInterval, false);
    mMoveTimer.start(50, false);
    // The first child is made at once; the timer alone would bring it only after a full interval.
    doCross(1);
    if (mOffspringView) {
        mOffspringView->clearSelections();
        mOffspringView->updateViewable();
    }
}

// Crosses the two mates and spreads the children along the top edge of the offspring view. Returns
// false without crossing when a view, the species, a mate or the site is missing, or the model is
// in a step. The timers keep running then, so the next tick tries again.
bool RuzoZUrizu::doCross(int count)
{
    if (!mSpecies || !mFirstMateView || !mSecondMateView || !mOffspringView || modelIsStepping())
        return false;
    ZylModel::Individual *first = mFirstMateView->getMate();
    ZylModel::Individual *second = mSecondMateView->getMate();
    ZylModel::SimulationSite *site = mOffspringView->getMateSimulationSite();
    if (!first || !second || !site)
        return false;
    const jovRect bounds = mOffspringView->getModelRect();
    DrawTool *drawTool = DrawTool::getDrawTool();
    const char scale = char(mOffspringView->getCurrentDrawScaleIndex());
    for (ZylModel::Individual *child : site->crossIndividuals(first, second, count)) {
        // Made only to learn which image the child is drawn with at the current scale, since half
        // the image's width sets the margin at both sides.
        UIIndividual drawn(child, mOffspringView);
        drawn.cacheImageNamesForIndex(scale);
        const UIIndividual::ImageNames *names = drawn.getImageNames(scale, false);
        const jovString image = names && !names->empty() ? names->front() : jovString();
        // With an image 40 pixels wide in a view of 200, half is 20 and the centre is kept between
        // pixels 20 and 180. Without an image the margin is 0.
        const int half = image.IsEmpty() ? 0 : int(drawTool->getImageSize(image).x) / 2;
        const float leftLimit = mOffspringView->convertToModel(jovPosition(float(half), 0.0f)).x;
        const float rightLimit =
            mOffspringView->convertToModel(jovPosition(float(mOffspringView->width() - half), 0.0f)).x;
        float x = bounds.minPoint.x + (bounds.maxPoint.x - bounds.minPoint.x) * jovRandom::random01();
        x = std::min(x, rightLimit);
        // The left limit is applied last, so it wins when the image is wider than the view and the
        // limits cross.
        x = std::max(leftLimit, x);
        jovPosition top(x, bounds.maxPoint.y);
        site->relocateIndividual(child, top);
    }
    mOffspringView->refreshFromModel();
    return true;
}

// Puts the counts into the renderer before the graph is told that its data changed, then has the
// plot values worked out and the graph redrawn.
void RuzoZUrizu::showCounts()
{
    if (!mOffspringGraph)
        return;
    auto *bars = dynamic_cast<jovTools::jovBarRenderer *>(mOffspringGraph->getRendererById(kBarRendererId));
    if (bars)
        bars->setBarValues({mCounts}, {});
    mOffspringGraph->onDataSetRendererDataChanged();
    if (bars)
        bars->recalculatePlotValues();
    mOffspringGraph->updateViewable();
}

// Adds one to the count of the state equal to the individual's trait value. Returns false, with
// the counts unchanged, when the trait is not discrete or no state matches.
bool RuzoZUrizu::addIndividualToOffspringGraph(ZylModel::Individual *individual)
{
    auto *discrete = dynamic_cast<ZylModel::DiscreteTrait *>(getDiscreteTrait());
    if (!discrete || !individual)
        return false;
    const jovString value = individual->getTraitValueAsString(discrete->getName(), 0);
    const std::vector<jovString> states = discrete->getStates();
    for (size_t j = 0; j < states.size(); ++j) {
        if (value == states[j]) {
            // The counts are empty if they were last cleared without a discrete trait, so they are
            // extended before indexing.
            if (mCounts.size() < states.size())
                mCounts.resize(states.size(), 0.0f);
            mCounts[j] += 1.0f;
            showCounts();
            return true;
        }
    }
    return false;
}

void RuzoZUrizu::clearOffspringGraph()
{
    mCounts.clear();
    if (mOffspringGraph)
        mOffspringGraph->resetGraph();
    // One zero for each state. With states "red" and "white" the counts become {0, 0}; without a
    // discrete trait they stay empty.
    if (auto *discrete = dynamic_cast<ZylModel::DiscreteTrait *>(getDiscreteTrait())) {
        mCounts.assign(discrete->getStates().size(), 0.0f);
        if (mOffspringGraph)
            if (auto *bars =
                    dynamic_cast<jovTools::jovBarRenderer *>(mOffspringGraph->getRendererById(kBarRendererId)))
                bars->setBarValues({mCounts}, {});
    }
    if (mOffspringGraph)
        mOffspringGraph->updateViewable();
}

void RuzoZUrizu::clearOffspringView()
{
    if (!mOffspringView)
        return;
    mOffspringView->clearSelections();
    ZylModel::SimulationSite *site = mOffspringView->getMateSimulationSite();
    // During a model step the offspring are left in place and the view is only refreshed.
    if (site && mSpecies && !modelIsStepping()) {
        std::vector<ZylModel::Individual *> offspring;
        // Copied first, because deleting individuals can change the site's list while it is being
        // walked.
        if (std::list<ZylModel::Individual *> *list = site->getIndividuals(mSpecies))
            offspring.assign(list->begin(), list->end());
        for (ZylModel::Individual *individual : offspring)
            site->deleteIndividual(individual);
    }
    mOffspringView->refreshFromModel();
}

void RuzoZUrizu::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("crosstimerexpired")) {
        doCross(1);
        return;
    }
    if (event.isEvent("moveoffspringtimerexpired")) {
        // The step is negated because a fall goes towards smaller y in model coordinates.
        if (mOffspringView)
            mOffspringView->moveOffspring(0.0f, -mOffspringStep);
        return;
    }
    InterfacePanel::listen(event, source);
}

void RuzoZUrizu::onButtonClicked(Button *button)
{
    if (!button)
        return;
    if (button == mCrossButton) {
        // The button's state already includes this click: up means the user has just ended the
        // crossing, down that it should start. With a mate missing the button is raised again and
        // no timer starts.
        if (button->isUp()) {
            stopTimers();
        } else if (mFirstMateView && mSecondMateView && mFirstMateView->getMate() && mSecondMateView->getMate()) {
            startTimers();
        } else {
            button->setUpState(true);
        }
    } else if (button == mClearOffspringButton) {
        clearOffspringView();
        clearOffspringGraph();
        stopTimers();
        setCrossButtonUp();
    } else if (button == mCloseButton) {
        // Closing takes the tool out of neither list, so the drop-down still offers it by name and
        // can show its window again.
        stopTimers();
        setCrossButtonUp();
        jovTools::jovViewable *parent = getViewableParent();
        if (parent && parent->isViewableType("jovWindow") && parent->getWidget())
            parent->getWidget()->close();
    } else if (button == mDeleteButton) {
        stopTimers();
        setCrossButtonUp();
        if (jovTools::jovPrompt::askYesNoQuestion("Delete?", "Are you sure you want to delete this Ruzo-Z-Urizu?",
                                                  true, this))
            deactivateFloatingRuzoZUrizu(this);
    } else if (button == mRenameButton) {
        const jovString name = jovTools::jovPrompt::askForString("Rename Ruzo-Z-Urizu", "New name:",
                                                                  mNameEdit ? mNameEdit->getText() : mName);
        // An empty answer keeps the old name.
        if (!name.IsEmpty())
            setName(name);
    }
}

// ---------------------------------------------------------------------------
// the open tools and their templates

bool RuzoZUrizu::createRuzoZUrizuWindow(jovString name, const jovString &species, const jovString &trait,
                                        const jovString &modelId)
{
    if (name.IsEmpty()) {
        name = jovTools::jovPrompt::askForString("Specify Name", "Ruzo-Z-Urizu name:", "New Z-E-Z");
        if (name.IsEmpty())
            return false;
    }
    if (std::find(sActiveFloatingRuzoZUrizus.begin(), sActiveFloatingRuzoZUrizus.end(), name)
        != sActiveFloatingRuzoZUrizus.end()) {
        jovTools::jovPrompt::alert("Duplicate Name", jovString("A Ruzo-Z-Urizu with ID ") + name + " already exists.");
        return false;
    }
    // This is a copy owned here, so the constructor can add bars and site entries without changing
    // the stored template. It is freed on return.
    std::unique_ptr<jovXMLElement> templateElement(getRuzoZUrizuTemplate(species, trait));
    ModelManager *models = ModelManager::instance();
    ZylModel::VisibleModel *model = models ? models->getModel(modelId) : nullptr;
    ZylModel::Species *speciesFound = model ? model->getSpecies(species) : nullptr;
    if (!speciesFound) {
        jovTools::jovPrompt::alert("Species Not Defined", jovString("Species ") + species + " not defined.");
        return false;
    }
    ZylModel::Trait *traitFound = speciesFound->getTrait(trait);
    if (!traitFound) {
        jovTools::jovPrompt::alert("Trait Not Defined",
                                   jovString("Trait ") + trait + " not defined for species " + species + ".");
        return false;
    }
    if (!templateElement)
        return false;

    DrawTool *drawTool = DrawTool::getDrawTool();
    // The window comes first because it is the tool's parent.
    auto *window = new RuzoZUrizuWindow(MainFrame::getMainFrame(), drawTool);
    auto *tool = new RuzoZUrizu(window, drawTool, templateElement.get(), speciesFound, traitFound);
    tool->setName(name);
    tool->setWindow(window);
    window->setTool(tool);
    window->configureForShelf(templateElement.get());
    // setName ran before the tool knew its window, so it could not label the shelf item; that is
    // done here, after the window has been configured for the shelf.
    if (window->getShelfItem())
        window->getShelfItem()->setLabel(name);
    sFloatingRuzoZUrizuVect.push_back(tool);
    sActiveFloatingRuzoZUrizus.push_back(name);
    // setName announced the tool before its name was in the list, so the drop-down has to be told
    // again.
    announceActivity();
    const QRect frame = tool->frameGeometry();
    window->setRect(jovRect(0.0f, float(frame.width()), 0.0f, float(frame.height())));
    window->centerWindowOnParent();
    window->show();
    return true;
}

// Looks for a "RuzoZUrizu" element directly below the file's first element. The result is a clone
// because the document is local to this call; the caller owns it. A missing or unreadable file
// gives null.
jovXMLElement *RuzoZUrizu::readTemplateFile(const jovString &path)
{
    if (path.IsEmpty() || !jovTools::jovFileUtils::fileExists(path))
        return nullptr;
    jovTools::jovXMLDocument document;
    if (!document.loadDocument(path, true))
        return nullptr;
    jovXMLElement *first = document.getFirstNonCommentElement();
    jovXMLElement *tool = first ? first->getFirstChild("RuzoZUrizu") : nullptr;
    return tool ? jovXMLElement::clone(tool) : nullptr;
}

jovXMLElement *RuzoZUrizu::getRuzoZUrizuTemplate(const jovString &species, const jovString &trait)
{
    // Goes from the most specific key to the general one: for "Fly" and "Wing" it tries
    // "Fly-Wing", then "Fly", then the empty key. A template found here means that no file is
    // read.
    for (const jovString &key : {species + "-" + trait, species, jovString()}) {
        auto found = sTemplateMap.find(key);
        if (found != sTemplateMap.end() && found->second)
            return jovXMLElement::clone(found->second.get());
    }
    const jovString path =
        jovTools::jovDataHolder::replaceDataTagsWithData(jovTools::programkeys::text("ruzozurizu.template.path"));
    jovString file = VornikApp::getDownloadModuleDir(false) + "/" + path;
    // The download folder goes before the labs folder of the installation.
    if (!jovTools::jovFileUtils::fileExists(file))
        file = VornikApp::getBaseDir() + "/labs/" + path;
    return readTemplateFile(file);
}

void RuzoZUrizu::loadRuzoZUrizuTemplates(jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *child : element->getChildren(jovString("RuzoZUrizuTemplate"))) {
        std::unique_ptr<jovXMLElement> copy(jovXMLElement::clone(child));
        jovString key;
        if (jovXMLElement *species = copy->getFirstChild("Species")) {
            key = species->getValue(false);
            if (jovXMLElement *trait = copy->getFirstChild("Trait"))
                key = key + "-" + trait->getValue(false);
        }
        // A later template with the same key replaces the earlier one. A Trait without a Species
        // has no effect on the key, which then stays empty.
        sTemplateMap[key] = std::move(copy);
    }
}

void RuzoZUrizu::clearRuzoZUrizuTemplates()
{
    sTemplateMap.clear();
}

// Takes the tool out of use: its name leaves the list at once and the window is hidden and later
// destroyed. Returns false if the name is not listed, for instance on a second call.
bool RuzoZUrizu::deactivateFloatingRuzoZUrizu(RuzoZUrizu *tool)
{
    if (!tool)
        return false;
    auto named = std::find(sActiveFloatingRuzoZUrizus.begin(), sActiveFloatingRuzoZUrizus.end(), tool->getName());
    if (named == sActiveFloatingRuzoZUrizus.end())
        return false;
    sActiveFloatingRuzoZUrizus.erase(named);
    jovTools::jovViewable *parent = tool->getViewableParent();
    if (parent && parent->isViewableType("jovWindow") && parent->getWidget()) {
        parent->getWidget()->hide();
        // Deletion is put off until control is back in the event loop, because the call can come
        // from a click on the delete button inside this same window.
        parent->getWidget()->deleteLater();
    }
    announceActivity();
    return true;
}

// ---------------------------------------------------------------------------
// the window

RuzoZUrizuWindow::RuzoZUrizuWindow(jovTools::jovViewable *parent, DrawTool *drawTool)
    : FloatingWindow(parent, drawTool, nullptr)
{
}

RuzoZUrizuWindow::~RuzoZUrizuWindow()
{
    // The tool, a child widget, is deleted after this part of the window is
    // gone: it must not reach back.
    if (mTool)
        mTool->setWindow(nullptr);
}

void RuzoZUrizuWindow::onClose()
{
    FloatingWindow::onClose();
    // The rectangle is kept so that onShow can put the window back where it was closed. Before the
    // first close there is none to restore, which the flag records.
    mClosedOnce = true;
    mSavedRect = getRect();
}

void RuzoZUrizuWindow::onShow()
{
    if (mClosedOnce)
        setRect(mSavedRect);
    FloatingWindow::onShow();
}

// ---------------------------------------------------------------------------
// the drop-down

RuzoZUrizuCombo::RuzoZUrizuCombo(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                 jovXMLElement *element)
    : TextChoiceButton(parent, tool, static_cast<jovTools::jovChoiceButton *>(this), jovString())
{
    TextChoiceButton::configureWithXML(element);
    jovTools::Listener::registerListener(kActivity, this, "ALL_MODELS");
    // Fills the list right away, as tools may already exist and the next broadcast comes only with
    // a change.
    listen(ListenerEvent(kActivity), this);
}

RuzoZUrizuCombo::~RuzoZUrizuCombo() = default;

// Rebuilds the choices from nothing on each announcement. The first item is a caption, followed by
// the active names in their list order.
void RuzoZUrizuCombo::listen(ListenerEvent event, void *source)
{
    TextChoiceButton::listen(event, source);
    if (!event.isEvent(kActivity))
        return;
    clearChoiceItems();
    addItem(jovTools::jovChoiceButtonItem("Show Ruzo-Z-Urizu", "Show Ruzo-Z-Urizu"));
    for (const jovString &name : RuzoZUrizu::sActiveFloatingRuzoZUrizus)
        addItem(jovTools::jovChoiceButtonItem(name, name));
}

// Shows the window of the first tool whose name equals the chosen text. The caption normally
// matches no tool, so choosing it shows nothing.
void RuzoZUrizuCombo::onChoiceButtonAction(jovString buttonId, jovString)
{
    if (!buttonId.IsEmpty()) {
        jovTools::jovChoiceButtonItem *choice = getCurrentChoice();
        const jovString text = choice ? choice->text : jovString();
        for (RuzoZUrizu *tool : RuzoZUrizu::sFloatingRuzoZUrizuVect) {
            if (tool->getName() == text) {
                if (QWidget *window = tool->parentWidget())
                    window->show();
                break;
            }
        }
    }
    // Goes back to the caption, so the button does not keep showing the last choice.
    updateChoiceUI(0);
}

// ---------------------------------------------------------------------------
// installation

void installBreedingTools()
{
    // A tool made from an interface file gets no species or trait here, so it takes both from its
    // own element and no bars are added for states.
    InterfaceLoader::registerView("RuzoZUrizu", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovTools::jovViewable *>(
            new RuzoZUrizu(loader.getParent(), loader.getDrawTool(), element, nullptr, nullptr));
    });
    InterfaceLoader::registerView("RuzoZUrizuCombo", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovTools::jovViewable *>(new RuzoZUrizuCombo(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    // Each lab's root elements are searched for templates, which are added to the shared map.
    LabParts::add({laborder::BreedingTemplates, "breeding templates", true, {}, [](LabContext &lab) {
                       for (jovXMLElement *root : lab.roots)
                           RuzoZUrizu::loadRuzoZUrizuTemplates(root);
                   }});
    // The map is static, so its XML elements are released at quit instead of lasting until static
    // destruction.
    QuitReleases::add(quitorder::BreedingTemplates, "breeding templates",
                      [] { RuzoZUrizu::clearRuzoZUrizuTemplates(); });
}

// Withdraws the two view names. The loaded templates are left to the quit release.
void uninstallBreedingTools()
{
    InterfaceLoader::unregisterView("RuzoZUrizu");
    InterfaceLoader::unregisterView("RuzoZUrizuCombo");
}

} // namespace vornik
