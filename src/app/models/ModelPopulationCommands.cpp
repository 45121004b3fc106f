// The population commands: immigration on or off, emptying and filling a
// region of a site, and named model events (optionally for the individual
// last clicked in a landscape).
#include "action/Commands.h"
#include "app/models/ModelCommandSupport.h"
#include "app/models/ModelCommandViews.h"
#include "app/models/SimulationInfo.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "model/core/ConstructableModel.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/ZylModelGlobals.h"

#include <cmath>

namespace vornik {
namespace modelcommands {

namespace {

// The most individuals one grid fill may make; a finer grid is refused.
constexpr double kMaxGridIndividuals = 1000000.0;

// The running part of the site named by "site"; null when the model has no
// such site or the site is not running.
ZylModel::SimulationSite *runningSiteNamed(ZylModel::VisibleModel *model, const jovString &name,
                                           ZylModel::ModelSite **modelSite)
{
    // Handed out even when the site is not running, so callers test the returned running part
    // first; when that is not null, neither is the model site.
    ZylModel::ModelSite *site = model->getModelSite(name);
    if (modelSite)
        *modelSite = site;
    return site ? site->getSimulationSite() : nullptr;
}

// The region of the action: the site's whole area without "xmin", else the
// rectangle of the four corners in order.
jovTools::jovRect regionOf(Action *action, ZylModel::ModelSite *site, const jovString &xmin, bool withRandom,
                           bool *randomLocation)
{
    // Only "xmin" decides between the two cases, and "randomlocation" is read only when it is
    // given: a fill of the whole area is never moved. The caller presets randomLocation to false.
    if (xmin.IsEmpty())
        return site->getLandscapeBounds();
    const float xmax = toFloat(arg(action, "xmax"));
    const float ymin = toFloat(arg(action, "ymin"));
    const float ymax = toFloat(arg(action, "ymax"));
    if (withRandom && randomLocation)
        *randomLocation = arg(action, "randomlocation").ToLower() == "true";
    return jovTools::jovRect(toFloat(xmin), xmax, ymin, ymax, true);
}

// A region of the given size at a random place inside the bounds (as large as
// the bounds where it does not fit).
jovTools::jovRect placeAtRandom(const jovTools::jovRect &region, const jovTools::jovRect &bounds)
{
    // Only the size of the region counts, not its corners. With bounds from 0 to 100, a width of
    // 30 draws x between 0 and 70, so the right edge stays within 100; a width of 150 is cut to
    // 100 and x can only be 0.
    const float width = std::min(region.width(), bounds.width());
    const float height = std::min(region.height(), bounds.height());
    const float x = jovRandom::randomFloat(bounds.minPoint.x, bounds.maxPoint.x - width);
    const float y = jovRandom::randomFloat(bounds.minPoint.y, bounds.maxPoint.y - height);
    return jovTools::jovRect(x, x + width, y, y + height, true);
}

ZylModel::GenderType drawGender()
{
    return jovRandom::random01() >= 0.5f ? ZylModel::Female : ZylModel::Male;
}

void updateUnlessAsked(Action *action, ZylModel::VisibleModel *model)
{
    // Only "true", in any letter case, holds the update back.
    if (!(arg(action, "noupdate").ToLower() == "true"))
        updateDoSteppers(model);
}

int enableImmigration(Action *action)
{
    const jovString siteName = arg(action, "site");
    const jovString speciesName = arg(action, "species");
    ZylModel::VisibleModel *model = modelFor(action);
    const jovString enabled = arg(action, "enabled");
    if (!model)
        return 1;
    ZylModel::SimulationSite *site = runningSiteNamed(model, siteName, nullptr);
    if (!site)
        return 1;
    // An unknown species changes nothing and still counts as done. The first letter decides:
    // "true" and "T" switch immigration on, "yes" switches it off.
    if (ZylModel::Species *species = model->getSpecies(speciesName))
        site->enableImmigration(species, enabled.ToLower().GetChar(0) == 't');
    return 0;
}

int exterminateRegion(Action *action)
{
    const jovString siteName = arg(action, "site");
    const jovString speciesName = arg(action, "species");
    ZylModel::VisibleModel *model = modelFor(action);
    const jovString xmin = arg(action, "xmin");
    if (!model)
        return 1;
    ZylModel::ModelSite *modelSite = nullptr;
    ZylModel::SimulationSite *site = runningSiteNamed(model, siteName, &modelSite);
    if (!site)
        return 1;
    const jovTools::jovRect region = regionOf(action, modelSite, xmin, false, nullptr);
    site->deleteIndividualsInRect(region, model->getSpecies(speciesName), model);
    send(action, "IndividualListChanged");
    updateUnlessAsked(action, model);
    return 0;
}

// Fills the region with "count" individuals at random places or, without a count, with one at each
// point of a grid. The tests that can refuse the action come before the clearing, so a refused
// fill leaves the region as it was.
int populateRegion(Action *action)
{
    ZylModel::VisibleModel *model = modelFor(action);
    const jovString siteName = arg(action, "site");
    const jovString speciesName = arg(action, "species");
    if (!model)
        return 1;
    ZylModel::ModelSite *modelSite = nullptr;
    ZylModel::SimulationSite *site = runningSiteNamed(model, siteName, &modelSite);
    ZylModel::Species *species = model->getSpecies(speciesName);
    const jovString xmin = arg(action, "xmin");
    if (!site)
        return 1;
    bool randomLocation = false;
    jovTools::jovRect region = regionOf(action, modelSite, xmin, true, &randomLocation);
    if (!species)
        return 1;
    // Moved before the clearing, so "exterminatefirst" empties the area that is filled, not the
    // one named.
    if (randomLocation)
        region = placeAtRandom(region, modelSite->getLandscapeBounds());

    const bool exterminateFirst = yes(arg(action, "exterminatefirst"));
    const jovString count = arg(action, "count");
    float spacing = 0.0f;
    if (count.IsEmpty()) {
        spacing = toFloat(arg(action, "spacing"));
        // A grid needs a step that moves on and a size that stays in bounds.
        if (!(spacing > 0.0f) || !std::isfinite(spacing))
            return 1;
        // Counted in double, as a tiny spacing can give more points than an int holds. A region of
        // 100 by 50 makes 200 * 100 = 20000 individuals at spacing 0.5, while 0.05 asks for 2000 *
        // 1000 = 2000000 and is refused.
        const double columns = std::ceil(double(region.width()) / spacing);
        const double rows = std::ceil(double(region.height()) / spacing);
        if (columns * rows > kMaxGridIndividuals)
            return 1;
    }
    // Clearing after the fill would remove the new individuals as well.
    if (exterminateFirst)
        site->deleteIndividualsInRect(region, nullptr, model);

    if (!count.IsEmpty()) {
        // Zero or a negative number makes no individuals, but the clearing stands and the views
        // are still told.
        const int n = toInt(count);
        for (int i = 0; i < n; ++i) {
            const float x = jovRandom::randomFloat(region.minPoint.x, region.maxPoint.x);
            const float y = jovRandom::randomFloat(region.minPoint.y, region.maxPoint.y);
            jovTools::jovPosition position(x, y);
            site->createIndividual(species, position, drawGender(), false);
        }
    } else {
        // The lower edge is filled and the upper one is not: a width of 10 with spacing 4 gives
        // the offsets 0, 4 and 8, the three columns that ceil(10 / 4) counted.
        for (float x = region.minPoint.x; x < region.maxPoint.x; x += spacing) {
            for (float y = region.minPoint.y; y < region.maxPoint.y; y += spacing) {
                jovTools::jovPosition position(x, y);
                site->createIndividual(species, position, drawGender(), false);
                // Far from the origin a float cannot take up a small step: 16777216 + 0.5 is
                // 16777216 again, and the loop would never end.
                if (y + spacing == y)
                    break;
            }
            if (x + spacing == x)
                break;
        }
    }
    send(action, "IndividualListChanged");
    updateUnlessAsked(action, model);
    return 0;
}

// A yes/no argument with its default when empty.
bool flag(Action *action, const char *key, bool fallback)
{
    const jovString text = arg(action, key);
    return text.IsEmpty() ? fallback : yes(text);
}

// Runs one event, either on the action's model or, when a landscape is found, on that landscape's
// model, site and clicked individual. "runningonly", "allowmultiples" and "deselectindivs" matter
// only with a landscape; an id that finds none is treated as no landscape.
int populationEvent(Action *action)
{
    const jovString event = arg(action, "event");
    jovString siteName = arg(action, "site");
    const jovString speciesName = arg(action, "species");
    const jovString landscapeId = arg(action, "landscape");
    const bool updateUi = flag(action, "updateui", true);
    const bool deselect = flag(action, "deselectindivs", true);
    const bool runningOnly = flag(action, "runningonly", false);
    const bool allowMultiples = flag(action, "allowmultiples", true);
    const bool allIndividuals = flag(action, "allindividuals", false);
    ZylModel::VisibleModel *model = modelFor(action);

    ModelCommandViews *views = ModelCommandViews::instance();
    LandscapeAccess *landscape = landscapeId.IsEmpty() ? nullptr : views->findLandscape(landscapeId);
    ZylModel::Individual *individual = nullptr;
    jovString eventModel;
    bool landscapeShowsSite = false;
    if (landscape) {
        model = landscape->getModel();
        eventModel = landscape->getModelId();
        if (!model)
            return 1;
        // The landscape's model may be another than the one checked before:
        // it is never touched in the middle of a step either.
        if (model->isProcessingStep())
            return 2;
        individual = landscape->getTopIndividualAtLastMouseDown();
        if (runningOnly) {
            // Without the application object there is no run information, so the event is refused
            // as if the model stood still.
            SimulationInfo *info = VornikApp::app ? VornikApp::app->getSimulationInfo(model) : nullptr;
            if (!info || info->running != 1)
                return 1;
        }
        if (!allowMultiples && landscape->countSelectedIndividuals() > 1)
            return 1;
        const jovString shownSite = landscape->getSiteName();
        landscapeShowsSite = !shownSite.IsEmpty();
        // The site shown replaces the "site" argument, which counts only when the landscape shows
        // none.
        if (landscapeShowsSite)
            siteName = shownSite;
    }
    // A model that is null or cannot be edited ends here, as the cast gives null for both; for a
    // model taken from the action this is the only null test.
    ZylModel::ConstructableModel *target = editable(model);
    if (!target)
        return 1;
    target->doEvent(event, siteName, speciesName, individual, allIndividuals);
    if (landscape) {
        // send() would address the model named by the action, which may differ from the
        // landscape's, so the landscape's own id is used.
        broadcaster().broadcast("ModelEvent", eventModel);
        broadcaster().broadcast("IndividualListChanged", eventModel);
        if (landscapeShowsSite && deselect)
            views->deselectIndividualsInAllLandscapes();
    }
    if (updateUi)
        updateDoSteppers(model);
    return 0;
}

} // namespace

void registerPopulationCommands()
{
    // "populationevent" and "modelevent" reach the same function, so a change there alters both
    // commands.
    Commands::add({
        {"enableimmigrationrules", &enableImmigration},
        {"exterminateregion", &exterminateRegion},
        {"populationevent", &populationEvent},
        {"modelevent", &populationEvent},
        {"populateregion", &populateRegion},
    });
}

} // namespace modelcommands
} // namespace vornik
