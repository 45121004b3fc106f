#pragma once
// The landscape: the lab's view of one site of a model at a time. It shows
// the site's background, pictures and labels, the grid environments (drawn
// once into an image), the object environments, a title, the individuals
// living there (each a picture composed by the lab drawing tool), an edge
// mark, and the ruler and drag rectangles of the mouse tools, as an ordered
// list of layers. It follows the model after every step (a do-stepper) and on
// the model's events, and zooms through its draw scales.
//
// Coordinates: model coordinates have y growing upwards; view coordinates are
// pixels of the client area with y growing downwards; every conversion goes
// through convertToClient and convertToModel. The part of the site shown is
// worked out from the focus (the model point at the view's centre) and the
// draw scale (model units per view pixel), kept inside bounds that stop the
// view from leaving the site.
//
// Description ("Landscape" element; values are child elements), after the
// view's own keys, the panel layout and the do-stepper's:
//   "LandscapeSmartImage"  any number: smart images placed in model coordinates
//   "AllowTransplantLastIndiv"  boolean (the lab's default)
//   "DrawScales"           "DrawScale" children (the lab's defaults; none: '0')
//   "SpeciesDrawOrder"     "A-B, C": groups drawn in order, species in a group
//                          by "-" (the drawing tool's order for the model)
//   "DrawLayerOrdering"    children naming the layers in drawing order (see
//                          buildLayerList)
//   "Environment"          any number: "Name" and "State" children ("Name",
//                          "Color", "Thickness", "Fill", "Image",
//                          "MinQuantValue", "MaxQuantValue")
//   "CanDeleteIndividuals", "MultipleSelection"  booleans (true)
//   "SpawnTool", "SpawnSpacing"  the spawn tool's style and spacing
//   "RulerUnits", "RulerSigFigs", "RulerColor", "RulerThickness",
//   "RulerLabelBorderColor", "RulerLabelBorderThickness",
//   "RulerLabelFillColor", "RulerLabelFont", and "Ruler" overriding them
//   "SiteData"             any number: LandscapeSiteConfig
//   "EdgeEnvironment"      the environment the edge tool measures
//   "StartSite"            the site shown first (none: no site)
//   "InfoViewTemplate"     pop-up info-view templates, by "TemplateId"
//
// The landscape changes the model only while it is not stepping: each change
// asks the model first and refuses while a step runs (deletions wait for the
// next refresh). Main thread only.

#include "app/models/ModelCommandViews.h"
#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovClickDragger.h"
#include "jovTools/ui/jovView.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/LandscapeTypes.h"
#include "ui/shell/InfoViewParent.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QImage;

namespace jovTools {
class jovViewRenderer;
class jovXMLElement;
} // namespace jovTools
namespace ZylModel {
class Environment;
class Individual;
class SimulationSite;
class Species;
class VisibleModel;
} // namespace ZylModel

namespace vornik {

class DrawTool;
class LandscapeSiteConfig;
class UIIndividual;

class Landscape : public jovTools::jovView,
                  public AbstractInterfacePanel,
                  public InfoViewParent,
                  public jovTools::jovClickDragDelegate,
                  public ModelUser,
                  public DoStepper,
                  public DragSource
{
    Q_OBJECT

public:
    // The layers, in the order the landscape makes them.
    enum Layer {
        BackgroundLayer,
        GridEnvironmentsLayer,
        LandscapeImagesLayer,
        RulerLayer,
        IndividualsLayer,
        TitleLayer,
        ObjectEnvironmentsLayer,
        EdgePointsLayer,
        DragRectLayer,
        LayerCount
    };

    // Builds and configures the landscape from the element (may be null) as
    // a child of the parent. It paints with the lab drawing tool whatever
    // tool is given, and becomes the selected landscape.
    Landscape(jovTools::jovViewable *parent, DrawTool *tool, jovTools::jovXMLElement *element);
    ~Landscape() override;

    Landscape(const Landscape &) = delete;
    Landscape &operator=(const Landscape &) = delete;

    // ---- configuration ----

    // The whole landscape element, in the order of the description table;
    // nothing for a null element. Shows the "StartSite" at the end.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Reads the "Environment" children and registers for the landscape's
    // events with its model.
    void loadEnvironmentDescriptions(jovTools::jovXMLElement *element);
    // "Lion-Zebra, Grass": groups split at ",", trimmed, species of a group
    // split at "-"; names the model lacks are left out (a group may stay
    // empty), and listed in unknown when it is given.
    void setSpeciesDrawOrder(const jovTools::jovString &text,
                             std::vector<jovTools::jovString> *unknown = nullptr);
    // Deletes every site configuration; no site is shown afterwards.
    void clearDrawConfigs();
    LandscapeSiteConfig *getSiteConfig(const jovTools::jovString &name) const;
    // Shows the named site (nothing for the empty name): its configuration
    // becomes current and, when there is one, the model's selected site and
    // the landscape follows the model.
    void setSite(const jovTools::jovString &name);
    // Makes the configuration current (null: no site) and recomputes the
    // geometry; the selection is cleared and the view repainted.
    void setSiteConfig(LandscapeSiteConfig *config);
    LandscapeSiteConfig *getCurrentSiteConfig() const { return mCurrentConfig; }
    // The shown site's name; empty while none is shown.
    jovTools::jovString getCurSiteName() const;
    // Without a model because the lab's model file was refused (and said so
    // when it was read): the landscape's own alerts of a missing site or
    // configuration would only repeat that.
    bool lacksRefusedModel() const;
    // The description applying to an environment object: for a discrete
    // type the one of its state, for a quantitative one the first (by name)
    // whose range holds its value; null for none.
    EnvironmentDescription *getEnvironmentDescription(int variableType,
                                                      std::map<jovTools::jovString, EnvironmentDescription> &states,
                                                      ZylModel::SpatialObject *object);
    std::map<jovTools::jovString, std::map<jovTools::jovString, EnvironmentDescription>> &
    getEnvironmentDescriptions()
    {
        return mEnvironmentDescriptions;
    }
    const std::vector<ZylModel::Environment *> &getDescribedEnvironments() const { return mDescribedEnvironments; }
    const std::map<char, DrawScale> &getDrawScales() const { return mDrawScales; }
    const std::vector<std::vector<ZylModel::Species *>> &getSpeciesDrawOrder() const { return mSpeciesDrawOrder; }
    // The position (from 0) of the first group holding the species; 0 without
    // groups, -1 when no group holds it.
    int getDrawGroup(ZylModel::Species *species) const;

    // The lab's default draw scales: every "DrawScale" of the element filed
    // by index (nothing is cleared first; null changes nothing).
    static void LoadDefaultDrawScales(jovTools::jovXMLElement *element);
    static void ClearDefaultDrawScales();
    static const std::map<char, DrawScale> &getDefaultDrawScales() { return sDefaultDrawScales; }

    // ---- geometry ----

    jovTools::jovPosition convertToClient(const jovTools::jovPosition &modelPoint) const;
    jovTools::jovRect convertToClient(const jovTools::jovRect &modelRect) const;
    jovTools::jovPosition convertToModel(const jovTools::jovPosition &viewPoint) const;
    jovTools::jovRect convertToModel(const jovTools::jovRect &viewRect) const;
    // The draw scale (model units per pixel) of the current character,
    // stored in the site configuration. Only while a site is shown.
    float calculateDrawScale();
    void calculateFocusBounds();
    // Clamps the focus and recomputes the view rectangle; nothing without a
    // site, or while the view or the site has no area.
    void calculateView();
    // Switches to an allowed draw-scale character; with a point (model
    // coordinates) the point ends at the view's edge or centre the anchors
    // name.
    void setDrawScale(char index, const jovTools::jovPosition *point, Qt::AnchorPoint horizontal,
                      Qt::AnchorPoint vertical);
    // setDrawScale of the character `step` codes away from the current one.
    void zoom(int step, const jovTools::jovPosition *point, Qt::AnchorPoint horizontal, Qt::AnchorPoint vertical);
    // (-1, -1) and 0 while no site is shown.
    jovTools::jovPosition getCurrentFocus() const;
    int getCurrentDrawScaleIndex() const;
    const jovTools::jovRect &getViewRect() const { return mViewRect; }
    const jovTools::jovRect &getFocusBounds() const { return mFocusBounds; }
    // The site's rectangle in model coordinates; an empty one without a site.
    jovTools::jovRect getSiteBounds() const;

    void setRect(jovTools::jovRect rect) override;
    void onResize() override;
    void onStartClickDrag() override;
    // Pans by the pointer's move, each axis only while it stays in bounds.
    void onClickDrag(int x, int y, int dx, int dy) override;
    void onEndClickDrag() override;

    // ---- layers ----

    void draw() override;
    // The renderers drawn in order (the background first).
    const std::vector<jovTools::jovViewRenderer *> &getLayerList() const { return mLayers; }
    jovTools::jovViewRenderer *getLayerRenderer(Layer layer) const { return mLayerRenderers[layer].get(); }
    void drawLandscapeImages();
    void drawIndividuals();
    void drawTitle();
    void drawEdgePoints();
    // The ruler and the drag rectangle belong to the mouse tools.
    virtual void drawRuler();
    virtual void drawDragRect();
    void clearEdgePoints();
    // Model coordinates; the mark shows while they differ.
    void setEdgePoints(const jovTools::jovPosition &first, const jovTools::jovPosition &second);
    void setTitle(const jovTools::jovString &title) { mTitle = title; }
    const jovTools::jovString &getTitle() const { return mTitle; }

    // ---- following the model ----

    void listen(ListenerEvent event, void *source) override;
    // Completes waiting deletions, rebuilds the drawn individuals and
    // environment objects and repaints.
    void refreshFromModel();
    void refreshIndividuals();
    void refreshEnvironmentSpatialObjects();
    void updateDoStepper() override;
    void redrawDoStepper() override;
    // The image of the grid environments for the current scale; false when
    // there is none to make.
    bool createEnvLayerImage();
    void redrawEnvLayerImage();
    void drawGridEnvironments();
    // With no point draws every described object; with a point draws nothing
    // and copies the last object under it into hit (when given).
    void drawObjectEnvironments(const jovTools::jovPosition *point, UISpatialObject *hit);
    // Performs the custom model events for the clicked individual: 0 done
    // (also when no individual is clicked: then nothing is done), 2 refused
    // while the model steps.
    int doCustomModelEvents();
    void changeSiteName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    void resetRuler();
    const QImage *getEnvLayerImage() const { return mEnvImage.get(); }
    int getEnvImageTimestep() const { return mEnvImageTimestep; }

    // Paints the discrete states of a grid of rows x columns into the image:
    // row 0 at the bottom; a state with a picture tiles it over its cell, one
    // without fills the cell in its colour, an undescribed state stays clear.
    static void drawDiscreteGrid(jovTools::jovGraphicsTool *tool, QImage *image, int rows, int columns,
                                 const std::function<jovTools::jovString(int row, int column)> &stateAt,
                                 const std::map<jovTools::jovString, EnvironmentDescription> &states);

    // ---- drawn individuals and the selection ----

    const std::vector<UIIndividual *> &getDrawnIndividuals() const { return mIndividuals; }
    const std::vector<std::vector<UIIndividual *>> &getIndividualsByDrawGroup() const { return mIndividualsByGroup; }
    UIIndividual *getProxyFor(ZylModel::Individual *individual) const;
    UIIndividual *getClickedIndividual() const { return mClickedIndividual; }
    // Makes one of the drawn individuals the clicked one (null: none).
    void setClickedIndividual(UIIndividual *individual);
    std::vector<UIIndividual *> getSelectedIndividuals() const;
    int countSelIndivs() const;
    void clearSelections();
    // Every landscape clears its selection.
    static void DeselectIndividualsInAllLandscapes();
    // Individuals whose picture has a visible pixel at the view point, the
    // topmost first.
    std::vector<UIIndividual *> getIndividualsAtPoint(const jovTools::jovPosition &point, bool topOnly) const;
    UIIndividual *getTopIndividualAtPoint(const jovTools::jovPosition &point) const;
    // Selects every drawn individual of the species of the one at the point;
    // their number (0 when none is there) and the species.
    int performCensus(const jovTools::jovPosition &point, ZylModel::Species *&species);
    // Deletes the individual from the shown site; while the model steps the
    // deletion waits for the next refresh. 1 when it is not alive, else 0.
    int deleteIndividual(UIIndividual *individual);
    // 2 while the model steps, else 0.
    int deleteIndividuals(const std::vector<UIIndividual *> &individuals);
    // Where the mouse was last pressed (view coordinates).
    const jovTools::jovPosition &getMouseDownPosition() const { return mMouseDownPosition; }
    void setMouseDownPosition(const jovTools::jovPosition &point) { mMouseDownPosition = point; }

    // ---- mouse tools ----

    // The mode of a mouse event: "select" while select mode is forced, else
    // the application's mouse mode.
    jovTools::jovString getMouseMode() const;
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseDrag(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseUp(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onDoubleClick(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onPressAndHold(jovTools::jovPosition p, jovTools::jovView *view) override;
    // Also publishes the pointer in model units ("MouseModelX" ...).
    void setMouseDataHolders(jovTools::jovPosition p, int kind, bool shift, bool control) override;
    // Ends an interaction: no drag, not pressed, a drag may start again.
    void resetDrag();
    bool isMousePressed() const { return mPressed; }
    const jovTools::jovPosition &getDragStart() const { return mDragStart; }
    const jovTools::jovPosition &getDragPosition() const { return mDragPosition; }
    const jovTools::jovPosition &getRulerStart() const { return mRulerStart; }
    const jovTools::jovPosition &getRulerEnd() const { return mRulerEnd; }
    int getSpawnCount() const { return mSpawnCount; }
    // The number drawn beside the spawn tool's rectangle.
    void setSpawnCount(int count) { mSpawnCount = count; }
    bool getDragAndDropStartPending() const { return mDragAndDropStartPending; }
    void setForcedSelectMode(bool on) { mForcedSelectMode = on; }
    // The rubber band's candidates (only for the select, trash and custom
    // tools): under 3 pixels of drag only the top individual at the start.
    void calculateSelCandidates();
    // Whether the individual's picture box overlaps the drag rectangle.
    bool individualInSelRect(UIIndividual *individual);
    void mergeSelCandidatesIntoSelIndivs();
    // Fills the view rectangle with new individuals of the spawn species, one
    // per cell (or only counts them); the count, 0 when nothing can be made,
    // 2 while the model steps.
    int populateSelectionRect(const jovTools::jovPosition &start, const jovTools::jovPosition &end, bool countOnly);
    // The extent and state of the contiguous area of every environment under
    // the point, appended in the model's order. An environment the site has
    // no grid for gives 0 and 0 under the state of the entry before it.
    void measureEnvironment(const jovTools::jovPosition &point, std::vector<int> &widths, std::vector<int> &heights,
                            std::vector<jovTools::jovString> &states);
    // Selects the individual (null: the clicked one) and opens its info
    // window: 0 done, 1 no individual, 2 refused while the model steps.
    int editIndividual(UIIndividual *individual);
    // The ruler's label box for a text of the size: centred under the end
    // when the end lies below the start, else above it (before it is moved
    // into the view).
    jovTools::jovRect rulerLabelRect(const jovTools::jovPosition &textSize) const;
    // Starts dragging the selection away; the drag and drop replaces it.
    virtual void startSelectionDrag();

    // ---- drag and drop ----

    // The selection drawn where it lies, on a transparent picture the size of
    // the view; an empty picture when no individual lies at the drag start.
    QPixmap *createDragPixmap() override;
    jovTools::jovPosition getDragHotspot() override { return mDragStart; }
    ZylModel::VisibleModel *getDragModel() override;
    void onDragFinished() override { resetDrag(); }
    std::vector<UIIndividual *> getDragIndividuals() override;
    jovTools::jovString getDragSourceSite() override { return getCurSiteName(); }
    jovTools::jovPosition getDragMousePosition() override { return sDragPosition_ios; }
    // A drag from this landscape, or of individuals from another source.
    bool onDragEnter() override;
    bool onDragMove(jovTools::jovPosition &p) override;
    // Moves the selection within this landscape, or asks for the dragged
    // individuals to be transplanted to the shown site.
    bool onDrop(jovTools::jovPosition &p) override;
    // Moves the selected individuals from the shown site to the named one;
    // with a drop point (model coordinates) and a clicked individual the
    // group keeps its shape around the point. Refused while the model steps,
    // with fewer than minimum selected, or when it would empty the site.
    bool transplantToSite(const jovTools::jovString &destination, const jovTools::jovPosition *drop, int minimum);

    // ---- settings read by the tools ----

    bool isNucleotideDisplayOn() const { return mNucleotideDisplay; }
    ZylModel::Species *getNucleotideSpecies() const { return mNucleotideSpecies; }
    int getNucleotideIndex() const { return mNucleotideIndex; }
    const jovTools::jovString &getSequenceName() const { return mSequenceName; }
    bool getSelectionRectMode() const { return mSelectionRectMode; }
    const jovTools::jovString &getCustomModelEvents() const { return mCustomModelEvents; }
    bool getCustomEventsNeedRunningModel() const { return mCustomEventsNeedRunningModel; }
    bool getCustomEventsKeepDragStart() const { return mCustomEventsKeepDragStart; }
    bool getAllowTransplantLastIndiv() const { return mAllowTransplantLastIndiv; }
    void setAllowTransplantLastIndiv(bool allow) { mAllowTransplantLastIndiv = allow; }
    bool getCanDeleteIndividuals() const { return mCanDeleteIndividuals; }
    bool getMultipleSelection() const { return mMultipleSelection; }
    const jovTools::jovString &getEdgeEnvironment() const { return mEdgeEnvironment; }
    const std::map<ZylModel::Species *, float> &getSpawnSpacing() const { return mSpawnSpacing; }
    const UISpatialObject &getClickedObject() const { return mClickedObject; }
    void setClickedObject(const UISpatialObject &object) { mClickedObject = object; }

    struct RulerStyle
    {
        jovTools::jovString units;
        int sigFigs = 4;
        jovTools::jovColor lineColor{1.0f, 1.0f, 0.0f, 1.0f};
        int lineThickness = 2;
        jovTools::jovColor labelFillColor{0.9f, 0.9f, 0.9f, 1.0f};
        jovTools::jovColor labelBorderColor{1.0f, 0.0f, 0.0f, 1.0f};
        int labelBorderThickness = 2;
        jovTools::jovString labelFont{"Large"};
    };
    struct SpawnStyle
    {
        jovTools::jovColor outlineColor{1.0f, 1.0f, 0.0f, 1.0f};
        int outlineThickness = 2;
        jovTools::jovColor labelBackgroundColor{0.9f, 0.9f, 0.9f, 1.0f};
        jovTools::jovColor labelOutlineColor{1.0f, 0.0f, 0.0f, 1.0f};
        int labelOutlineThickness = 2;
        jovTools::jovString labelFont{"Large"};
    };
    const RulerStyle &getRulerStyle() const { return mRuler; }
    const SpawnStyle &getSpawnStyle() const { return mSpawn; }

    // ---- info views ----

    // The template elements by TemplateId.
    // An info view of the template over the view at the point; null when no
    // template has the id.
    jovTools::jovViewable *createInfoView(const jovTools::jovPosition &point, const jovTools::jovString &templateId);
    using InfoViewParent::createInfoView;

    // The landscape as the model commands see it.
    LandscapeAccess *commandAccess() { return &mCommandAccess; }

    // ---- class-wide ----

    // The landscape last made or pressed; null after it goes and at each lab
    // load.
    static Landscape *sSelectedLandscape;
    static bool sAllowTransplantLastIndivDefault;
    static jovTools::jovString sSpawnSpecies;
    static bool sSpawnExterminateFirst;

private Q_SLOTS:
    void showMissingConfigAlert();

private:
    class CommandAccess : public LandscapeAccess
    {
    public:
        explicit CommandAccess(Landscape *landscape) : mLandscape(landscape) {}
        ZylModel::VisibleModel *getModel() override;
        jovTools::jovString getModelId() override;
        ZylModel::Individual *getTopIndividualAtLastMouseDown() override;
        int countSelectedIndividuals() override;
        jovTools::jovString getSiteName() override;

    private:
        Landscape *mLandscape;
    };

    // A renderer of the layer list and whether the landscape deletes it.
    struct AdoptedRenderer
    {
        jovTools::jovViewRenderer *renderer;
        bool owned;
        QPointer<QObject> owner; // the view of a renderer not owned
    };

    bool modelIsIdle() const;
    ZylModel::SimulationSite *shownSimulationSite() const;
    void buildLayerList(jovTools::jovXMLElement *element);
    void readRuler(jovTools::jovXMLElement *element);
    void readSpawnTool(jovTools::jovXMLElement *element);
    void readSpawnSpacing(jovTools::jovXMLElement *element);
    void deleteDrawnIndividuals(bool keepClicked);
    void onSiteRemoved(const jovTools::jovString &site);
    void onConfigureNucleotideDrawing(const ListenerEvent &event);
    // The grid image's rectangle in view coordinates.
    jovTools::jovRect envImageViewRect() const;

    jovTools::jovString mTitle;
    LandscapeSiteConfig *mCurrentConfig = nullptr;
    std::vector<UIIndividual *> mIndividuals;
    // Built from the drawn individuals when first asked after a refresh.
    mutable std::unordered_map<ZylModel::Individual *, UIIndividual *> mIndividualIndex;
    mutable bool mIndividualIndexStale = false;
    std::map<char, DrawScale> mDrawScales;
    std::unique_ptr<jovTools::jovViewRenderer> mLayerRenderers[LayerCount];
    std::vector<jovTools::jovViewRenderer *> mLayers;
    std::vector<AdoptedRenderer> mAdoptedRenderers;
    RulerStyle mRuler;
    SpawnStyle mSpawn;
    bool mCanDeleteIndividuals = true;
    bool mMultipleSelection = true;
    bool mForcedSelectMode = false;
    bool mSelectionRectMode = true;
    bool mDragAndDropStartPending = true;
    bool mPressed = false;
    ZylModel::Species *mNucleotideSpecies = nullptr;
    jovTools::jovString mSequenceName;
    int mNucleotideIndex = -1;
    bool mNucleotideDisplay = false;
    std::map<ZylModel::Species *, float> mSpawnSpacing;
    std::map<jovTools::jovString, std::unique_ptr<LandscapeSiteConfig>> mSiteConfigs;
    std::map<jovTools::jovString, std::map<jovTools::jovString, EnvironmentDescription>> mEnvironmentDescriptions;
    std::vector<ZylModel::Environment *> mDescribedEnvironments;
    bool mAllowTransplantLastIndiv = false;
    std::unique_ptr<QImage> mEnvImage;
    // The size the grid image stands for in view pixels; a larger one is
    // kept smaller and stretched when drawn.
    int mEnvImageWidth = 0;
    int mEnvImageHeight = 0;
    int mEnvImageTimestep = -2;
    std::vector<std::vector<ZylModel::Species *>> mSpeciesDrawOrder;
    std::vector<std::vector<UIIndividual *>> mIndividualsByGroup;
    jovTools::jovRect mViewRect;
    jovTools::jovRect mFocusBounds;

    jovTools::jovPosition mMouseDownPosition;
    jovTools::jovPosition mDragStart{10000.0f, 10000.0f};
    jovTools::jovPosition mDragPosition{10000.0f, 10000.0f};
    jovTools::jovPosition mRulerStart{0.0f, 0.0f};
    jovTools::jovPosition mRulerEnd{0.0f, 0.0f};
    int mSpawnCount = 1;
    UIIndividual *mClickedIndividual = nullptr;
    UISpatialObject mClickedObject;
    jovTools::jovPosition mPressedObjectViewPosition;
    jovTools::jovPosition mPressedObjectModelPosition;
    ZylModel::SimulationSite *mPressedObjectSite = nullptr;
    jovTools::jovPosition mEdgePoint1{0.0f, 0.0f};
    jovTools::jovPosition mEdgePoint2{0.0f, 0.0f};
    jovTools::jovString mEdgeEnvironment;
    jovTools::jovString mCustomModelEvents;
    bool mCustomEventsNeedRunningModel = false;
    bool mCustomEventsKeepDragStart = false;

    CommandAccess mCommandAccess{this};
    // The missing-configuration alert waits for the paint to end; once per
    // configuration change.
    bool mMissingConfigAlerted = false;
    // Configured without a model because the lab's model file was refused.
    bool mModelFileRefused = false;

    static std::map<char, DrawScale> sDefaultDrawScales;
};

} // namespace vornik
