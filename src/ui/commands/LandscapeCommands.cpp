/*
 * Turns the text arguments of an Action into calls on a Landscape, its model and the simulation
 * site it shows. A handler looks its target up by id, parses numbers and points from text, makes
 * its change or measurement and returns an int: 0 when done, 1 when something it needs is missing,
 * though some also answer a missing target with 0. The handlers that touch individuals, run custom
 * events or measure refuse with 2 while the model is processing a step. registerRows enters them
 * all in the Commands table under their command names.
 */
#include "ui/commands/LandscapeCommands.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "data/DoStepper.h"
#include "data/ModelDirectory.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovViewable.h"
#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "ui/commands/CommandArguments.h"
#include "ui/commands/PagePictures.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/UIIndividual.h"

#include <QByteArray>

#include <exception>
#include <vector>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace landscapecommands {

using commandarguments::arg;

// The landscape of the view id, only for a view that carries "Landscape".
Landscape *landscapeWithId(const jovString &id)
{
    jovViewable *viewable = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    if (!viewable || !viewable->isViewableType("Landscape"))
        return nullptr;
    // The cast can still give null when a view carries the type name but is not a Landscape
    // object, so callers need to test only the result.
    return dynamic_cast<Landscape *>(viewable);
}

// A drawable view used as a landscape: null unless it is one.
Landscape *drawableLandscapeWithId(const jovString &id)
{
    // Asks for the wider "jovView" type name, so a Landscape object that does not carry
    // "Landscape" is accepted here although landscapeWithId turns it away.
    jovViewable *viewable = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    if (!viewable || !viewable->isViewableType("jovView"))
        return nullptr;
    return dynamic_cast<Landscape *>(viewable);
}

// May give null, which callers must test. The ModelUser:: prefix fixes which getModel runs,
// whatever Landscape or another base declares under that name.
ZylModel::VisibleModel *modelOf(Landscape *landscape)
{
    return landscape->ModelUser::getModel();
}

// A landscape without a model counts as not stepping. A false answer therefore does not prove that
// a model exists, and the move and edge handlers test modelOf again before using it.
bool modelSteps(Landscape *landscape)
{
    ZylModel::VisibleModel *model = modelOf(landscape);
    return model && model->isProcessingStep();
}

// The simulation site the landscape shows; null while it shows none.
ZylModel::SimulationSite *shownSite(Landscape *landscape)
{
    LandscapeSiteConfig *config = landscape->getCurrentSiteConfig();
    // A config that has no model site yet is treated like no config at all.
    return config && config->modelSite ? config->modelSite->getSimulationSite() : nullptr;
}

// Empty when no site config is current, in which case a measurement is printed without a unit.
jovString shownUnits(Landscape *landscape)
{
    LandscapeSiteConfig *config = landscape->getCurrentSiteConfig();
    return config ? config->units : jovString();
}

// "x,y": the numbers before and after the first comma.
jovPosition pointArg(const jovString &text)
{
    // For example "12.5,40" gives x = 12.5 and y = 40. Any text after a second comma stays in the
    // part parsed as y.
    return jovPosition(float(text.BeforeFirst(',', false).ToDouble()), float(text.AfterFirst(',').ToDouble()));
}

// The model named by "model" when it names one, else the caller's.
ZylModel::VisibleModel *namedOrCallerModel(Action *action, ZylModel::VisibleModel *callerModel)
{
    const jovString id = arg(action, "model");
    if (!id.IsEmpty()) {
        // An id that finds no model is not an error: the caller's model is used, just as when the
        // argument is empty.
        if (ZylModel::VisibleModel *model = ModelDirectory::find(id))
            return model;
    }
    return callerModel;
}

// Sends the model id along with the event, so that listeners can tell which model is meant.
void broadcastIndividualEvent(Landscape *landscape)
{
    jovTools::Broadcaster::Broadcast("IndividualEvent", landscape->ModelUser::getModelId());
}

// Fills the rectangle between "startpt" and "endpt", or with "countonly" just asks for the number.
// The event is broadcast in both cases.
int populateSelectionRect(Action *action)
{
    Landscape *landscape = landscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    if (modelSteps(landscape))
        return 2;
    const bool countOnly = arg(action, "countonly").ToBool();
    const int count = landscape->populateSelectionRect(pointArg(arg(action, "startpt")),
                                                       pointArg(arg(action, "endpt")), countOnly);
    // A count-only call that finds 7 leaves the spawn count at 7, while a real fill puts it back
    // to 1, so the number from a preview does not outlast the fill.
    landscape->setSpawnCount(countOnly ? count : 1);
    broadcastIndividualEvent(landscape);
    return 0;
}

int deleteSelectedIndividuals(Action *action)
{
    Landscape *landscape = landscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    if (modelSteps(landscape))
        return 2;
    landscape->deleteIndividuals(landscape->getSelectedIndividuals());
    broadcastIndividualEvent(landscape);
    // A static call rather than one on this landscape, because other landscapes can hold
    // selections too. It comes after the deletion, which needs the selection to know what to
    // delete.
    Landscape::DeselectIndividualsInAllLandscapes();
    return 0;
}

// Shifts each selected individual by the same offset. Without a model or a shown site nothing
// moves, yet the view is still refreshed and the result is 0.
int moveSelectedIndividuals(Action *action)
{
    Landscape *landscape = landscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    if (modelSteps(landscape))
        return 2;
    const float dx = float(arg(action, "deltax").ToDouble());
    const float dy = float(arg(action, "deltay").ToDouble());
    ZylModel::VisibleModel *model = modelOf(landscape);
    ZylModel::SimulationSite *site = model ? shownSite(landscape) : nullptr;
    if (site) {
        for (UIIndividual *individual : landscape->getSelectedIndividuals()) {
            jovPosition target(individual->mModelPosition.x + dx, individual->mModelPosition.y + dy);
            // The first attempt doubles as the bounds test. With a left border at 0, an individual
            // at x = 10 moved by -15 gets the target -5; if that is refused, the target is pulled
            // to 0 and tried again. The result of the second attempt is not looked at.
            if (!site->relocateIndividual(individual->mIndividual, target)) {
                // Refused (outside the site): the border, bounds included.
                target.fitWithinRect(site->getLandscapeBounds());
                site->relocateIndividual(individual->mIndividual, target);
            }
            // Runs once per individual, inside the loop, so the steppers are updated after each
            // move and not just at the end.
            DoStepper::UpdateDoSteppers(model, landscape);
        }
    }
    landscape->updateViewable();
    return 0;
}

// Moves the selection to the site named by "tosite" and, if "map" names a view, shows a picture of
// the outcome there. The refusal with 2 returns before the picture, so a stepping model shows
// neither success nor failure.
int transplantToSite(Action *action)
{
    // Starts as failure, so a missing landscape still reaches the map part below and shows the
    // failure picture.
    int result = 1;
    if (Landscape *landscape = landscapeWithId(arg(action, "landscape"))) {
        if (modelSteps(landscape))
            return 2;
        const jovString dropX = arg(action, "dropx");
        const jovString dropY = arg(action, "dropy");
        const jovString minimumText = arg(action, "minindivs");
        // An absent "minindivs" is passed as -1, which keeps it distinct from an explicit 0.
        const int minimum = minimumText.IsEmpty() ? -1 : int(minimumText.ToLong());
        jovPosition drop(float(dropX.ToDouble()), float(dropY.ToDouble()));
        // Both coordinates must be given. With only one, the drop point is passed as null instead
        // of as a point with a made-up half.
        const bool hasDrop = !dropX.IsEmpty() && !dropY.IsEmpty();
        result = landscape->transplantToSite(arg(action, "tosite"), hasDrop ? &drop : nullptr, minimum) ? 0 : 1;
    }
    const jovString mapId = arg(action, "map");
    jovViewable *map = mapId.IsEmpty() ? nullptr : jovViewable::getViewableForId(mapId);
    if (map) {
        const jovPosition centre = map->getClientRect().center();
        jovTools::jovSmartImage::showImageForTime(result == 0 ? "MapTransplantSuccessful" : "MapTransplantFailed",
                                                  mapId, centre, 2000);
    }
    return result;
}

int landscapeCustomEvents(Action *action)
{
    Landscape *landscape = landscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    if (modelSteps(landscape))
        return 2;
    landscape->doCustomModelEvents();
    return 0;
}

// Measures the environment at a point and shows one block of text per state found. The point goes
// to the landscape as given, whereas measureLandscapeEdge converts its point to model coordinates
// first.
int measureLandscapeArea(Action *action)
{
    Landscape *landscape = landscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    if (modelSteps(landscape))
        return 2;
    // Without a shown site there is nothing to measure.
    if (!shownSite(landscape))
        return 1;
    const jovPosition point(float(arg(action, "x").ToDouble()), float(arg(action, "y").ToDouble()));
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<jovString> states;
    try {
        landscape->measureEnvironment(point, widths, heights, states);
    } catch (...) {
        // A point off the site's grid measures nothing.
        return 0;
    }
    const jovString units = shownUnits(landscape);
    jovString text;
    // The three vectors run in parallel: entry i of each describes the same state. The loop is
    // bounded by widths alone, so measureEnvironment must fill the others to at least that length.
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i > 0)
            text += "\n\n";
        text += states[i] + "\nwidth: " + jovSigFig(float(widths[i]), 4) + " " + units
                + "\nheight: " + jovSigFig(float(heights[i]), 4) + " " + units;
    }
    jovTools::jovPrompt::alert("Area Measurement", text);
    return 0;
}

int measureLandscapeEdge(Action *action)
{
    Landscape *landscape = landscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    if (modelSteps(landscape))
        return 2;
    ZylModel::SimulationSite *site = shownSite(landscape);
    if (!site)
        return 1;
    ZylModel::VisibleModel *model = modelOf(landscape);
    // Only a DiscreteEnvironment has edges to measure here. No model, no such environment or one
    // of another kind ends the command quietly with 0 and no alert.
    auto *environment = model ? dynamic_cast<ZylModel::DiscreteEnvironment *>(
                                    model->getEnvironment(landscape->getEdgeEnvironment()))
                              : nullptr;
    if (!environment)
        return 0;
    // getLengthOfEdge works in model coordinates, so the view point is converted before the call.
    const jovPosition point = landscape->convertToModel(
        jovPosition(float(arg(action, "x").ToDouble()), float(arg(action, "y").ToDouble())));
    jovPosition first(0.0f, 0.0f);
    jovPosition second(0.0f, 0.0f);
    // first and second receive the ends of the edge, which setEdgePoints then hands to the
    // landscape for marking.
    const float length = site->getLengthOfEdge(environment, point.x, point.y, first, second);
    landscape->setEdgePoints(first, second);
    // The marked edge shows before the alert does.
    landscape->updateViewableNow();
    jovTools::jovPrompt::alert("Edge Measurement", jovString("The length of this edge is: ")
                                                       + jovSigFig(length, 4) + " " + shownUnits(landscape));
    return 0;
}

// Looks for a word anywhere in the text, so one argument can serve both axes: "topleft" gives
// AnchorLeft here and AnchorTop in verticalAnchor, and "top" alone is centred horizontally. The
// match is case-sensitive, so the caller lowers the text first.
Qt::AnchorPoint horizontalAnchor(const jovString &anchor)
{
    if (anchor.Contains("left"))
        return Qt::AnchorLeft;
    if (anchor.Contains("right"))
        return Qt::AnchorRight;
    return Qt::AnchorHorizontalCenter;
}

Qt::AnchorPoint verticalAnchor(const jovString &anchor)
{
    if (anchor.Contains("top"))
        return Qt::AnchorTop;
    if (anchor.Contains("bottom"))
        return Qt::AnchorBottom;
    return Qt::AnchorVerticalCenter;
}

// Zooms by steps or sets a named draw scale, around a focus point and an anchor. No landscape or
// no current site config is a quiet 0, not an error.
int setLandscapeDrawscale(Action *action)
{
    Landscape *landscape = drawableLandscapeWithId(arg(action, "landscape"));
    if (!landscape || !landscape->getCurrentSiteConfig())
        return 0;
    bool relative = arg(action, "relative").ToBool();
    jovString index = arg(action, "index");
    // A sign makes the index relative whatever "relative" says. The plus is cut off and the minus
    // kept, so "+2" becomes the number 2 and "-2" stays -2.
    if (index.StartsWith("+") || index.StartsWith("-")) {
        relative = true;
        if (index.StartsWith("+"))
            index = index.Sub(1);
    }
    // The current focus is the fallback. A "focus" text wins over "focusx" and "focusy", which
    // count only when both are given.
    jovPosition focus = landscape->getCurrentFocus();
    const jovString focusText = arg(action, "focus");
    const jovString focusX = arg(action, "focusx");
    const jovString focusY = arg(action, "focusy");
    if (!focusText.IsEmpty())
        focus = pointArg(focusText);
    else if (!focusX.IsEmpty() && !focusY.IsEmpty())
        focus = jovPosition(float(focusX.ToDouble()), float(focusY.ToDouble()));
    const jovString anchor = arg(action, "anchor").ToLower();
    const Qt::AnchorPoint horizontal = horizontalAnchor(anchor);
    const Qt::AnchorPoint vertical = verticalAnchor(anchor);
    // A relative index is read as a whole number. An absolute one is used by its first character
    // alone, and an empty one leaves the scale unchanged.
    if (relative)
        landscape->zoom(int(index.ToLong()), &focus, horizontal, vertical);
    else if (!index.IsEmpty())
        landscape->setDrawScale(index.GetChar(0), &focus, horizontal, vertical);
    return 0;
}

// Adds a picture, or a label when "image" is empty, to the named site's config. Every check comes
// before the old items are cleared, so a command that fails leaves the site's display as it was.
int addLandscapeImage(Action *action)
{
    Landscape *landscape = drawableLandscapeWithId(arg(action, "landscape"));
    if (!landscape)
        return 1;
    const jovString siteName = arg(action, "site");
    LandscapeSiteConfig *config = landscape->getSiteConfig(siteName);
    if (!config)
        return 1;
    const jovString x = arg(action, "x");
    const jovString y = arg(action, "y");
    jovPosition position(float(x.ToDouble()), float(y.ToDouble()));
    // One missing coordinate is enough to drop the other: x = 5 without y places the item at the
    // centre.
    if (x.IsEmpty() || y.IsEmpty()) {
        // The centre of the named site of the named model; nothing without them.
        ZylModel::VisibleModel *model = ModelDirectory::find(arg(action, "model"));
        ZylModel::ModelSite *modelSite = model ? model->getModelSite(siteName) : nullptr;
        if (!modelSite)
            return 1;
        position = modelSite->getLandscapeBounds().centerF();
    }
    const jovString image = arg(action, "image");
    if (!pageMayShowPictures(action, landscape->getDrawTool(), {image}))
        return 1;
    const jovString clear = arg(action, "clearprevious");
    // Clearing is the default. Only a value starting with "f" in either case, such as "false" or
    // "F", keeps the earlier items.
    if (clear.IsEmpty() || !clear.ToLower().StartsWith("f"))
        config->clearTextAndImageInfo();
    auto *item = new jovTools::jovTextImageInfo(landscape);
    item->image = !image.IsEmpty();
    item->text = item->image ? image : arg(action, "label");
    item->setScreenPosition(position);
    config->textAndImageItems.push_back(item);
    landscape->setSiteConfig(config);
    return 0;
}

// Keeps empty parts, so "a,,b" gives three entries and an empty text gives one empty entry. The
// result is therefore never an empty vector.
std::vector<jovString> splitAt(const jovString &text, char separator)
{
    std::vector<jovString> parts;
    for (const QByteArray &part : QByteArray(text.toCString(), text.Length()).split(separator))
        parts.emplace_back(part);
    return parts;
}

// Shows the values of one or more traits of a site. The landscape only supplies a site name when
// "site" is empty; the model comes from the "model" argument alone.
int showSiteTraitValue(Action *action)
{
    const jovString landscapeId = arg(action, "landscape");
    auto *landscape =
        landscapeId.IsEmpty() ? nullptr : dynamic_cast<Landscape *>(jovViewable::getViewableForId(landscapeId));
    jovString siteName = arg(action, "site");
    if (siteName.IsEmpty() && landscape)
        siteName = landscape->getCurSiteName();
    if (siteName.IsEmpty())
        return 0;
    const jovString traitList = arg(action, "trait");
    // The plus separates only when there is no comma: "a+b" gives a and b, while "a+b,c" gives
    // "a+b" and c.
    const std::vector<jovString> traits =
        splitAt(traitList, traitList.Find(',') < 0 && traitList.Find('+') >= 0 ? '+' : ',');
    const jovString sigFigsText = arg(action, "sigfigs");
    const int sigFigs = sigFigsText.IsEmpty() ? 3 : int(sigFigsText.ToLong());
    ZylModel::VisibleModel *model = ModelDirectory::find(arg(action, "model"));
    ZylModel::ModelSite *modelSite = model ? model->getModelSite(siteName) : nullptr;
    ZylModel::SimulationSite *site = modelSite ? modelSite->getSimulationSite() : nullptr;
    if (!site)
        return 0;
    jovString text;
    for (size_t i = 0; i < traits.size(); ++i) {
        const jovString value = site->getTraitValueAsString(traits[i], sigFigs);
        if (value.IsEmpty()) {
            text = jovString("Trait not defined in model: ") + traits[i];
            continue;
        }
        if (i > 0)
            text += "\n";
        text += traits[i] + ": " + value;
    }
    jovTools::jovPrompt::alert("Site Trait", text);
    return 0;
}

// The optional third entry of a row is the function that picks the model for that command. Rows
// that leave it out name only the command and its handler.
void registerRows()
{
    Commands::add({
        {"populateselectionrect", populateSelectionRect, namedOrCallerModel},
        {"deleteselectedindividuals", deleteSelectedIndividuals, namedOrCallerModel},
        {"moveselectedindividuals", moveSelectedIndividuals},
        {"transplanttosite", transplantToSite, namedOrCallerModel},
        {"setspawnspecies", [](Action *action) {
            // These are static members, so the choice applies to all landscapes and stays until
            // the next call replaces it.
            Landscape::sSpawnSpecies = arg(action, "species");
            Landscape::sSpawnExterminateFirst = arg(action, "exterminatefirst").ToBool();
            return 0;
        }},
        {"landscapecustomevents", landscapeCustomEvents, namedOrCallerModel},
        {"measurelandscapearea", measureLandscapeArea},
        {"measurelandscapeedge", measureLandscapeEdge},
        {"setlandscapedrawscale", setLandscapeDrawscale},
        {"addlandscapeimage", addLandscapeImage, namedOrCallerModel},
        {"showsitetraitvalue", showSiteTraitValue, namedOrCallerModel},
    });
}

} // namespace landscapecommands

// The one function meant for callers; the handlers stay in the inner namespace.
void registerLandscapeCommands()
{
    landscapecommands::registerRows();
}

} // namespace vornik
