#pragma once
// The breeding tool (the "Ruzo-Z-Urizu" of its texts): two parent views, each
// taking one individual dragged in from a landscape, an offspring view into
// which the offspring of a cross drop one at a time from the top edge, and a
// bar graph counting the offspring by the state of one discrete trait as they
// leave the offspring view through its bottom edge. Each of the three views
// shows a holding site of its own that the view adds to the model (a cooler
// site: it holds individuals but never simulates). The model does the
// genetics; the tool places, moves, counts and removes the offspring.
//
// Template element ("RuzoZUrizu"), besides the panel's layout and children
// (the name edit "RuzoZUrizuName_MoM", the buttons "CrossButton_MoM",
// "ClearOffspringButton_MoM", "CloseButton_MoM", "DeleteButton_MoM",
// "RenameButton_MoM" and the lab graph "OffspringGraph_MoM" whose bar renderer
// has the id "BarGraphRenderer_MoM"):
//   "MateView"          one per parent view (the first two are used)
//   "MateOffspringView" the offspring view (the last one is used)
//   "Species", "Trait"  the species bred and the discrete trait counted
//   "CrossMillis"       milliseconds between crosses (1000)
//   "OffspringSpeed"    percent of the offspring view's height fallen per
//                       second (20)
//
// Tools opened by createRuzoZUrizuWindow live in floating windows of their
// own (RuzoZUrizuWindow), are listed under unique names, and can be brought
// back through the drop-down RuzoZUrizuCombo. Templates come from the lab's
// interface description ("RuzoZUrizuTemplate" children of its roots) or from
// the shared template file.
//
// A tool without a species or trait shows no bars, accepts no parent and
// breeds nothing. Nothing in the tool's sites changes while the model is
// processing a step: a cross or move tick is skipped, a drop refused.
// Main thread only.

#include "data/ModelUser.h"
#include "jovTools/events/jovTimer.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/landscape/Landscape.h"
#include "ui/shell/FloatingWindow.h"
#include "ui/shell/InterfacePanel.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovTextEdit;
class jovXMLElement;
} // namespace jovTools
namespace ZylModel {
class Individual;
class ModelSite;
class SimulationSite;
class Species;
class Trait;
} // namespace ZylModel

namespace vornik {

class DrawTool;
class Graph;
class RuzoZUrizu;
class RuzoZUrizuWindow;

// A parent view: a landscape of a holding site of its own that takes one
// individual of the tool's species by drag and drop.
class MateView : public Landscape
{
public:
    // Forced select mode; the only individual of the view may be dragged away.
    MateView(RuzoZUrizu *tool, DrawTool *drawTool, jovTools::jovXMLElement *element);
    ~MateView() override;

    // Makes the view's site on the first call, completes the element with the
    // site's view id, draw scale, start site and site data, then configures
    // the landscape. Nothing for a null element.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    bool onDragEnter() override;
    bool onDragMove(jovTools::jovPosition &p) override;
    bool onDrop(jovTools::jovPosition &p) override;

    // The one individual of the tool's species in the view's site; null when
    // there is none, several, or the tool has no species.
    ZylModel::Individual *getMate();
    ZylModel::ModelSite *getMateSite() const { return mSite; }
    // The running site behind the view's site; null without one.
    ZylModel::SimulationSite *getMateSimulationSite() const;
    // The client rectangle in model coordinates (normalised).
    const jovTools::jovRect &getModelRect() const { return mModelRect; }
    RuzoZUrizu *getTool() const { return mTool; }

protected:
    // Whether the drag in progress may end here.
    bool acceptsDrag();
    // The individuals of the tool's species in the site (empty without one).
    std::vector<ZylModel::Individual *> speciesIndividuals();

    ZylModel::ModelSite *mSite = nullptr;
    RuzoZUrizu *mTool;
    jovTools::jovRect mModelRect;
};

// The offspring view: offspring are placed on its top edge and fall; nothing
// can be dropped into it.
class MateOffspringView : public MateView
{
public:
    MateOffspringView(RuzoZUrizu *tool, DrawTool *drawTool, jovTools::jovXMLElement *element);

    // Stop the tool's breeding and refuse.
    bool onDragEnter() override;
    bool onDragMove(jovTools::jovPosition &p) override;
    bool onDrop(jovTools::jovPosition &p) override;

    // One move tick: every offspring falls by dy (negative: down); one that
    // reaches the bottom edge is counted and deleted. dx is not used.
    void moveOffspring(float dx, float dy);
};

class RuzoZUrizu : public InterfacePanel, public ButtonDelegate, public ModelUser
{
public:
    // A tool on the parent from the template (completed with one bar per
    // state of a discrete trait); a species given is looked up again by name
    // in the tool's own model, with the trait, replacing what the template
    // named. Without a species the template's "Species" and "Trait" hold.
    RuzoZUrizu(jovTools::jovViewable *parent, DrawTool *drawTool, jovTools::jovXMLElement *templateElement,
               ZylModel::Species *species, ZylModel::Trait *trait);
    // Leaves the list of open tools and the list of names.
    ~RuzoZUrizu() override;

    RuzoZUrizu(const RuzoZUrizu &) = delete;
    RuzoZUrizu &operator=(const RuzoZUrizu &) = delete;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    // "crosstimerexpired": one cross; "moveoffspringtimerexpired": one move
    // tick of the offspring view.
    void listen(ListenerEvent event, void *source) override;
    void onButtonClicked(Button *button) override;

    // Species := the model's species of that name (null when unknown); the
    // trait is forgotten.
    void setSpecies(const jovTools::jovString &name);
    // With a species: trait := its trait of that name. Returns the trait.
    ZylModel::Trait *setTrait(const jovTools::jovString &name);
    // Shows the name, renames the entry in the list of names, relabels the
    // window's shelf item and announces "RuzoZUrizuActivity".
    void setName(const jovTools::jovString &name);
    // Crosses the two parents for count offspring placed along the top edge
    // of the offspring view; false when a parent is missing, the model is
    // stepping or the tool has no species.
    bool doCross(int count);
    // Starts both timers, crosses once at once.
    void startTimers();
    void stopTimers();
    // Counts one offspring by its trait state; false when not counted.
    bool addIndividualToOffspringGraph(ZylModel::Individual *individual);
    void clearOffspringGraph();
    void clearOffspringView();

    ZylModel::Species *getSpecies() const { return mSpecies; }
    ZylModel::Trait *getTrait() const { return mTrait; }
    // The trait when it is discrete, else null.
    ZylModel::Trait *getDiscreteTrait() const;
    const jovTools::jovString &getName() const { return mName; }
    RuzoZUrizuWindow *getWindow() const { return mWindow; }
    void setWindow(RuzoZUrizuWindow *window) { mWindow = window; }
    MateView *getFirstMateView() const { return mFirstMateView; }
    MateView *getSecondMateView() const { return mSecondMateView; }
    MateOffspringView *getOffspringView() const { return mOffspringView; }
    Graph *getOffspringGraph() const { return mOffspringGraph; }
    Button *getCrossButton() const { return mCrossButton; }
    const std::vector<float> &getCounts() const { return mCounts; }
    int getCrossInterval() const { return mCrossInterval; }
    float getOffspringStep() const { return mOffspringStep; }
    jovTools::jovTimer &crossTimer() { return mCrossTimer; }
    jovTools::jovTimer &moveTimer() { return mMoveTimer; }
    // Whether the model is in the middle of a step (the tool's sites are
    // then left alone).
    bool modelIsStepping() const;

    // ---- the open tools and their templates ----

    // Opens a tool named name (asked for when empty) for the species and
    // trait of the model in its own window; true when one was opened.
    static bool createRuzoZUrizuWindow(jovTools::jovString name, const jovTools::jovString &species,
                                       const jovTools::jovString &trait, const jovTools::jovString &modelId);
    // A new copy (caller owns) of the template for the pair: species-trait,
    // then species, then the one with neither, then the template file; null
    // when none.
    static jovTools::jovXMLElement *getRuzoZUrizuTemplate(const jovTools::jovString &species,
                                                          const jovTools::jovString &trait);
    // Stores a copy of each "RuzoZUrizuTemplate" child, keyed by its own
    // "Species" and "Trait"; a later one replaces one of the same key.
    static void loadRuzoZUrizuTemplates(jovTools::jovXMLElement *element);
    static void clearRuzoZUrizuTemplates();
    // Takes the tool's name out of the list of names and deletes its window
    // later; false (nothing done) when the name is not listed.
    static bool deactivateFloatingRuzoZUrizu(RuzoZUrizu *tool);
    // The first child "RuzoZUrizu" of the file's first element that is not a
    // comment, copied (caller owns); null for a missing or unreadable file
    // or one without that child.
    static jovTools::jovXMLElement *readTemplateFile(const jovTools::jovString &path);

    static std::vector<RuzoZUrizu *> sFloatingRuzoZUrizuVect;
    static std::vector<jovTools::jovString> sActiveFloatingRuzoZUrizus;
    static std::map<jovTools::jovString, std::unique_ptr<jovTools::jovXMLElement>> sTemplateMap;

private:
    // Sends the counts to the bar renderer and redraws the graph.
    void showCounts();
    void setCrossButtonUp();

    jovTools::jovTextEdit *mNameEdit = nullptr;
    MateView *mFirstMateView = nullptr;
    MateView *mSecondMateView = nullptr;
    Button *mCrossButton = nullptr;
    Button *mClearOffspringButton = nullptr;
    Button *mCloseButton = nullptr;
    Button *mDeleteButton = nullptr;
    Button *mRenameButton = nullptr;
    MateOffspringView *mOffspringView = nullptr;
    Graph *mOffspringGraph = nullptr;
    ZylModel::Species *mSpecies = nullptr;
    ZylModel::Trait *mTrait = nullptr;
    jovTools::jovString mName;
    RuzoZUrizuWindow *mWindow = nullptr;
    std::vector<float> mCounts;
    jovTools::jovTimer mCrossTimer;
    jovTools::jovTimer mMoveTimer;
    int mCrossInterval = 1000;
    float mOffspringStep = 0.0f;
};

// The floating window of one tool; a closed window comes back where it was.
class RuzoZUrizuWindow : public FloatingWindow
{
public:
    RuzoZUrizuWindow(jovTools::jovViewable *parent, DrawTool *drawTool);
    ~RuzoZUrizuWindow() override;

    void onShow() override;
    void onClose() override;

    RuzoZUrizu *getTool() const { return mTool; }
    void setTool(RuzoZUrizu *tool) { mTool = tool; }
    const jovTools::jovRect &getSavedRect() const { return mSavedRect; }

private:
    RuzoZUrizu *mTool = nullptr;
    jovTools::jovRect mSavedRect;
    bool mClosedOnce = false;
};

// The drop-down listing the open tools: "Show Ruzo-Z-Urizu", then one entry
// per name; choosing a name shows that tool's window. It is its own
// choice-button delegate.
class RuzoZUrizuCombo : public TextChoiceButton
{
public:
    RuzoZUrizuCombo(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                    jovTools::jovXMLElement *element);
    ~RuzoZUrizuCombo() override;

    void listen(ListenerEvent event, void *source) override;
    void onChoiceButtonAction(jovTools::jovString buttonId, jovTools::jovString itemText) override;
};

// Registers the "RuzoZUrizu" and "RuzoZUrizuCombo" elements with the
// interface loader, the lab part "breeding templates" and the quit release
// of the templates.
void installBreedingTools();
void uninstallBreedingTools();

} // namespace vornik
