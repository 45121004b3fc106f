#pragma once
// What the model commands need of the lab window: the landscape that a
// population event names, the trait text edit whose text is committed, the
// individual info windows that a run closes, and the file dialogs. The window
// program installs its own views; until then (and in the command-line tools)
// every question gets the harmless answer: no such view, no open info window,
// and a file dialog only where a window system exists.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

namespace ZylModel {
class Individual;
class SimulationSite;
class VisibleModel;
} // namespace ZylModel

namespace vornik {

// A landscape view as the population events see it.
class LandscapeAccess
{
public:
    virtual ~LandscapeAccess() = default;
    virtual ZylModel::VisibleModel *getModel() = 0;
    // The id of the landscape's model in the model registry.
    virtual jovTools::jovString getModelId() = 0;
    // The individual drawn topmost at the last mouse-down point; null for none.
    virtual ZylModel::Individual *getTopIndividualAtLastMouseDown() = 0;
    virtual int countSelectedIndividuals() = 0;
    // The name of the site the landscape shows; empty when it shows none.
    virtual jovTools::jovString getSiteName() = 0;
};

// A trait text edit as "setindividualtrait" sees it.
class TraitEditAccess
{
public:
    virtual ~TraitEditAccess() = default;
    virtual jovTools::jovString getText() = 0;
    virtual jovTools::jovString getTraitName() = 0;
    // Null when the edit shows no individual.
    virtual ZylModel::Individual *getIndividual() = 0;
    virtual ZylModel::VisibleModel *getModel() = 0;
    // The individual's running site; null when there is none.
    virtual ZylModel::SimulationSite *getSimulationSite() = 0;
};

class ModelCommandViews
{
public:
    virtual ~ModelCommandViews() = default;

    // The views installed last, else the built-in defaults.
    static ModelCommandViews *instance();
    // Not owned. Puts the views in front of those installed before them
    // (moving them there when they are installed already); each question the
    // views leave to this base class goes on to the views installed before,
    // and from the first to the defaults. Null restores the defaults alone.
    static void install(ModelCommandViews *views);
    // Takes the views out wherever they stand; those before and after them
    // stay joined. Call it before deleting installed views.
    static void uninstall(ModelCommandViews *views);

    // The landscape view with the id; null when there is none or the view is
    // of another kind.
    virtual LandscapeAccess *findLandscape(const jovTools::jovString &viewId);
    virtual void deselectIndividualsInAllLandscapes();
    // The trait text edit with the id; null when there is none.
    virtual TraitEditAccess *findTraitTextEdit(const jovTools::jovString &viewId);
    virtual bool infoWindowsOpen();
    virtual void closeAllInfoWindows();
    // Opens the info window of the individual of the model's running site at
    // the screen point, when the current info-window configuration shows its
    // species; false when none is opened (the default).
    virtual bool showIndividualInfoWindow(ZylModel::Individual *individual, ZylModel::VisibleModel *model,
                                          ZylModel::SimulationSite *site, const jovTools::jovPosition &screenPoint);
    // A file chosen in an open dialog (save false) or a save dialog that shows
    // the message, starts in the folder and filters by the pattern (empty:
    // none); a save dialog adds ".xml" to a name without it under the filter
    // "*.xml". Empty when cancelled. Default: the toolkit's dialogs when a
    // window system exists, else empty.
    virtual jovTools::jovString askForFile(const jovTools::jovString &message, const jovTools::jovString &folder,
                                           const jovTools::jovString &filter, bool save);

private:
    // The views installed before these; null for the defaults.
    ModelCommandViews *mNext = nullptr;
};

} // namespace vornik
