// Reading a model file: the file entry, the order of the parts, the
// factories each part goes to, and the messages. Every problem adds one
// message naming the element; a failed element never stops the others.

#include "model/core/Model.h"

#include "model/core/EngineLimits.h"
#include "model/core/Environment.h"
#include "model/core/ModelEvent.h"
#include "model/core/ModelSite.h"
#include "model/core/ModelFileFamilies.h"
#include "model/core/ZylModelException.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"
#include "model/immigration/ImmigrationRule.h"

#include "jovTools/files/jovBinaryFile.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLDocumentCache.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLFileError.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cmath>
#include <memory>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using Elements = std::vector<jovXMLElement *>;
using Errors = std::vector<jovString> *;

namespace {

// Callers may pass a null error list; the message is then dropped and the load goes on as before.
void readerMessage(Errors errors, const jovString &message)
{
    if (errors)
        errors->push_back(message);
}

// Takes a null element and answers null, so lookups can be chained: a missing "MinPoint" passed on
// to readerFloat simply reads as a missing "X".
jovXMLElement *readerChild(jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(name) : nullptr;
}

// An absent child and an empty one are hard to tell apart in the result. Callers that must know
// the difference also ask getFirstChild, as the event loaders do for "SpeciesName".
jovString readerText(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = readerChild(element, name);
    return child ? child->getValue(false) : jovString();
}

// Absent reads as false. Where absence should leave a setting alone, the caller tests for the
// element first.
bool readerBool(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = readerChild(element, name);
    return child && child->getBoolValue(false);
}

// A float child; false when it is absent.
bool readerFloat(jovXMLElement *element, const char *name, float &value)
{
    jovXMLElement *child = readerChild(element, name);
    if (!child)
        return false;
    // Written only when the child exists, so the value the caller initialized stays as the
    // default.
    value = float(child->getFloatValue(false));
    return true;
}

// The first word of the table that equals the text, without regard to case;
// -1 when none does.
int readerWord(const jovString &text, std::initializer_list<const char *> words)
{
    // The position found is cast straight to an enum by most callers, so the order of the words
    // must match the enum's values. With {"discrete", "quantitative"}, the text "Quantitative"
    // answers 1.
    int index = 0;
    for (const char *word : words) {
        if (text.IsSameAs(word, false))
            return index;
        ++index;
    }
    return -1;
}

// A site larger than this many cells of its individual grid is refused: its
// grid could not be allocated.
constexpr double MaxSiteGridCells = 4.0e6;

// Decides before anything is allocated whether a rectangle can carry a grid. The differences are
// taken in double, since two large float coordinates could overflow when subtracted as floats;
// reversed or equal corners give a side that is not above zero and are refused.
bool siteRectUsable(const jovTools::jovRect &rect, bool hasCellSize, float cellSize)
{
    const double width = double(rect.maxPoint.x) - double(rect.minPoint.x);
    const double height = double(rect.maxPoint.y) - double(rect.minPoint.y);
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0))
        return false;
    // Without a given cell size the shorter side is cut into 50, so a 50 by 50 site is measured
    // with cells of 1.
    const double cell = hasCellSize ? double(cellSize) : std::min(width, height) / 50.0;
    if (!std::isfinite(cell) || !(cell > 0))
        return false;
    // One cell is added per side before multiplying. With cells of 1, a side of 1999 gives 2000 *
    // 2000 = 4,000,000 and just passes, while 2000 gives 2001 * 2001 = 4,004,001 and is refused.
    // The product stays in double, where a huge count cannot wrap round as an integer could.
    return (width / cell + 1.0) * (height / cell + 1.0) <= MaxSiteGridCells;
}

// An environment grid over every site must be small enough to allocate.
bool environmentCellUsable(const std::vector<ModelSite *> &sites, float cellSize)
{
    if (!std::isfinite(cellSize) || !(cellSize > 0))
        return false;
    // Each site is measured with the environment's own cell size, so one large site is enough to
    // refuse the grid. With no sites the answer is true, which is why the sites have to be loaded
    // before the environments.
    for (ModelSite *site : sites) {
        if (!siteRectUsable(site->getLandscapeBounds(), true, cellSize))
            return false;
    }
    return true;
}

// The rule's element with its kind and nickname; the rule itself is a
// parameter owner once its family makes it so.
ParameterOwnerImp *asOwner(ModelRule *rule)
{
    // Null is a normal answer, for a rule that is no parameter owner as well as for a null rule.
    // Callers then skip the parameters and the registration but keep the rule.
    return dynamic_cast<ParameterOwnerImp *>(rule);
}

} // namespace

// ---- the file entry ----

bool Model::loadModel(const jovString &path, std::vector<jovString> *errors)
{
    // Set before the file is opened, so it names the requested file even when the load fails.
    mModelFile = path;
    bool runToMake = false;
    {
        // A file loaded before and unchanged since is not parsed again; the
        // loaders below only read the document.
        const std::shared_ptr<const jovTools::jovXMLDocument> document = jovTools::jovXMLDocumentCache::document(path);
        // Two messages can follow here: the general one, and the parser's own reason when the path
        // exists. The reason is asked for directly after the failed load because lastLoadError
        // describes the latest one.
        if (!document) {
            readerMessage(errors, "Could not find or open model xml file " + path);
            // A file that is there was refused by the reader: its reason
            // (place and cause) follows.
            if (QFileInfo::exists(path.toQString()))
                readerMessage(errors, jovTools::describeXMLFileError(path, jovTools::jovXMLDocument::lastLoadError()));
            return false;
        }
        jovXMLElement *first = document->getFirstNonCommentElement();
        if (!first)
            return false;
        // The model element may be the document's first element or a direct child of it. In the
        // second case the loop stops at the first match and later ones are not looked at.
        jovXMLElement *root = first->getName() == "ZylTumbalModel" ? first : nullptr;
        if (!root) {
            for (jovXMLElement *child : first->getChildren("ZylTumbalModel")) {
                root = child;
                break;
            }
        }
        if (!root) {
            readerMessage(errors, "No ZylTumbalModel element in model file " + path);
            return false;
        }
        // Nothing kept may point into the document.
        if (!loadModelParts(root, errors, runToMake))
            return false;
    }
    // A parsed document that is not kept is gone before the run is made: its
    // memory serves the run's first individuals instead of adding to the peak.
    return runToMake ? makeLoadedRun(errors) : mLastXMLLoadOk;
}

// For a caller that holds the parsed element itself. The element has to stay alive during the
// call, since the pending links point into it until loadModelParts returns.
bool Model::loadModel(jovXMLElement *root, std::vector<jovString> *errors)
{
    bool runToMake = false;
    if (!loadModelParts(root, errors, runToMake))
        return false;
    return runToMake ? makeLoadedRun(errors) : mLastXMLLoadOk;
}

// Turns the loaded parts into a run in two stages, creation and then initialization. Success here
// does not make the load good: the final answer is mLastXMLLoadOk, which is already false if some
// part failed earlier, even though the run exists.
bool Model::makeLoadedRun(std::vector<jovString> *errors)
{
    // Holds the message for the stage in progress. It is replaced between the two calls, so either
    // handler reports the stage that threw without having to know which it was.
    jovString failure = "Exception during creation of simulation data.";
    try {
        createSimulationData(true);
        failure = "Exception during initialization of simulation data.";
        initialize();
    } catch (const ZylModelException &e) {
        // The engine's own message says what failed (a rule naming itself).
        readerMessage(errors, failure);
        if (!e.message.IsEmpty())
            readerMessage(errors, e.message);
        mLastXMLLoadOk = false;
        // Both handlers end here or in the same way below: the exception does not leave the
        // function, and the caller learns of it through false and mLastXMLLoadOk.
        return false;
    } catch (...) {
        readerMessage(errors, failure);
        mLastXMLLoadOk = false;
        return false;
    }
    return mLastXMLLoadOk;
}

// Reads the parts in the order of their dependencies. The return value says whether reading
// reached the end, not whether every part was good; part failures are collected in mLastXMLLoadOk.
// On true, runToMake tells the caller to build a run with makeLoadedRun, which happens outside so
// that the document can be released first.
bool Model::loadModelParts(jovXMLElement *root, std::vector<jovString> *errors, bool &runToMake)
{
    runToMake = false;
    mLastXMLLoadOk = true;
    jovString failure = "Unknown exception occurred.";
    mPendingLinks.clear();
    // The pending links point into the document: they never outlive the load.
    struct LinksGuard
    {
        // The destructor also covers the early returns and an exception, paths on which
        // linkParameters does not get to clear the list.
        std::vector<TempLinkedParamValue> &links;
        ~LinksGuard() { links.clear(); }
    } linksGuard{mPendingLinks};
    if (!root) {
        readerMessage(errors, "No model name");
        return false;
    }
    try {
        // Comes before the parts so that the named links, with the elements holding their values,
        // are already in mPendingLinks when the part loaders are handed that list.
        loadLinkedParameterValues(root->getChildren("LinkedParameterValue"), errors);
        // The list is shared beyond this model object and is walked in setPtrParameterValues;
        // without the clearing, functions from an earlier load would be resolved again against
        // this model.
        sLoadingModelFunctions.clear();

        jovXMLElement *nameElement = root->getFirstChild("ModelName");
        if (!nameElement) {
            readerMessage(errors, "No model name");
            return false;
        }
        if (!setModelName(nameElement->getValue(false))) {
            readerMessage(errors, "Could not set model name");
            return false;
        }

        // The word's place in the list becomes the enum value, so "absorbing" gives EdgeType(1).
        // An unknown word is reported but leaves the present edge type and does not fail the load.
        if (jovXMLElement *edge = root->getFirstChild("EdgeType")) {
            const int word = readerWord(edge->getValue(false), {"reflecting", "absorbing", "wraparound", "sticky"});
            if (word < 0)
                readerMessage(errors, "Edge type not recognized");
            else
                setEdgeType(EdgeType(word));
        }
        // Follows the same rule as the edge type: reordering the words without the enum would
        // silently select another integrator.
        if (jovXMLElement *integrator = root->getFirstChild("IntegratorType")) {
            const int word = readerWord(integrator->getValue(false), {"RungaKutta", "CashKarp", "DiscreteTime"});
            if (word < 0)
                readerMessage(errors, "Integrator type not recognized");
            else
                setIntegratorType(jovTools::IntegratorType(word));
        }
        // The initial 1.0 is not a default for the model: without the element the member is left
        // untouched.
        float maxStep = 1.0f;
        if (readerFloat(root, "MaxIntegratorTimestep", maxStep))
            mMaxIntegratorTimestep = maxStep;
        if (jovXMLElement *reset = root->getFirstChild("ResetMode")) {
            const int word = readerWord(reset->getValue(false), {"selectedsite", "allsites", "reloadsimdata"});
            if (word < 0)
                readerMessage(errors, "Reset mode not recognized");
            else
                setResetMode(ResetMode(word));
        }
        if (jovXMLElement *mode = root->getFirstChild("SiteSimulationType")) {
            const int word = readerWord(mode->getValue(false), {"allsites", "selectedsite", "markedsites"});
            if (word < 0)
                readerMessage(errors, "Site simulation type not recognized");
            // Unlike the settings above, an unknown word here does change the model, to simulating
            // all sites. An absent element still changes nothing.
            setSiteSimulationMode(word < 0 ? SimulateAllSites : SiteSimulationMode(word));
        }
        // The element is tested first because readerBool answers false for an absent one, which
        // would otherwise switch the setting off in files that do not mention it.
        if (root->getFirstChild("TransplantToEmpty"))
            mTransplantToEmptySitesOnly = readerBool(root, "TransplantToEmpty");
        if (root->getFirstChild("ConstructingTree"))
            mConstructingTree = readerBool(root, "ConstructingTree");

        // From here on a failing part only lowers mLastXMLLoadOk and the next part is still read,
        // so one load can report problems from several parts.
        if (!TraitOwnerImp::loadTraits(this, root->getChildren("Trait"), nullptr, mPendingLinks, errors))
            mLastXMLLoadOk = false;
        if (!loadSites(root->getChildren("Site"), errors))
            mLastXMLLoadOk = false;
        // Must follow the sites, since the selection is made by a site's name.
        if (jovXMLElement *selected = root->getFirstChild("SelectedSite"))
            setSelectedSite(selected->getValue(false));
        if (!loadSpecies(root->getChildren("Species"), errors))
            mLastXMLLoadOk = false;
        if (!loadEnvironments(root->getChildren("Environment"), errors))
            mLastXMLLoadOk = false;

        // The events refer to species, sites and environments by name, so all three have to be
        // loaded by now; an event read earlier would be refused as naming an unknown one.
        bool events = loadEventPopRules(root->getChildren("EventPopulationRule"), errors);
        // The loader stands to the left of && on purpose: with "events && load..." the first
        // failure would short-circuit the later calls, and their events would be neither read nor
        // reported.
        events = loadEventBehRules(root->getChildren("EventBehaviorRule"), errors) && events;
        events = loadEventBehMFs(root->getChildren("EventBehaviorRuleMF"), errors) && events;
        events = loadEventImmRules(root->getChildren("EventImmigrationRule"), errors) && events;
        events = loadEventSiteRules(root->getChildren("EventSiteRule"), errors) && events;
        events = loadEventEnvRules(root->getChildren("EventEnvironmentRule"), errors) && events;
        events = loadEventEnvMFs(root->getChildren("EventEnvironmentRuleMF"), errors) && events;
        if (!events)
            mLastXMLLoadOk = false;

        // The result is not used, as loadModelRules answers true in every case. A model rule that
        // cannot be made therefore does not fail the load, unlike an initialization rule below.
        loadModelRules(root->getChildren("ModelRule"), errors);
        if (!loadInitModelRules(root->getChildren("InitModelRule"), errors))
            mLastXMLLoadOk = false;
        if (jovXMLElement *succession = root->getFirstChild("Succession")) {
            if (!loadSuccession(succession, errors))
                mLastXMLLoadOk = false;
        }

        // Values that refer to other parts are resolved first, then the links are joined. Both
        // need the complete model, and linkParameters empties the pending list, so nothing may add
        // links after it.
        setPtrParameterValues(errors);
        linkParameters(errors);

        // A stored run that loads replaces the making of a new one. If the file is not found or
        // does not load, the load is marked as failed but runLoaded stays false, so a fresh run is
        // still made.
        bool runLoaded = false;
        if (jovXMLElement *runFile = root->getFirstChild("SimulationDataFile")) {
            const jovString path = findSimulationDataFile(runFile->getValue(false));
            runLoaded = !path.IsEmpty() && loadSimulationData(path, errors);
            if (!runLoaded) {
                readerMessage(errors, "Simulation data file read error");
                mLastXMLLoadOk = false;
            }
        }
        runToMake = !runLoaded;
    } catch (...) {
        // Arrives here from anything the part loaders let through. The flag runToMake is set in
        // the last statement of the try block, so it is still false and no run is built from a
        // half-read model.
        readerMessage(errors, failure);
        mLastXMLLoadOk = false;
        return false;
    }
    return true;
}

// Resolves the run file named in a model to an existing, readable file below the experiment folder
// or, failing that, the lab folder. An empty result means there is none, and the caller reports
// it.
jovString Model::findSimulationDataFile(const jovString &name) const
{
    const QString text = name.toQString();
    // Only relative names are taken. Absolute forms are tested by hand as well as through Qt,
    // because QDir judges by the platform it runs on: "C:run" or "\\run" would pass as relative on
    // a system without drive letters.
    if (text.isEmpty() || QDir::isAbsolutePath(text) || text.startsWith('/') || text.startsWith('\\') ||
        (text.size() > 1 && text.at(1) == ':'))
        return jovString();
    // Both kinds of slash are treated as separators, and whole parts are compared: "runs/../x" is
    // refused, while a file called "a..b" is accepted.
    const QStringList parts = QString(text).replace('\\', '/').split('/');
    if (parts.contains(QStringLiteral("..")))
        return jovString();
    for (const jovString &folder : {getExpDir(), getLabDir()}) {
        if (folder.IsEmpty())
            continue;
        // Canonical paths have their symbolic links resolved, so folder and file are compared by
        // their real places. Qt answers an empty string for a path that does not exist, hence the
        // tests for empty.
        const QString base = QFileInfo(folder.toQString()).canonicalFilePath();
        if (base.isEmpty())
            continue;
        const QFileInfo file(folder.toQString() + '/' + text);
        const QString canonical = file.canonicalFilePath();
        // The slash added to the base matters: without it a file in "/data/exp2" would count as
        // lying in "/data/exp". A link inside the folder that leads outside it fails this test
        // too.
        if (canonical.isEmpty() || !canonical.startsWith(base + '/') || !file.isFile() || !file.isReadable())
            continue;
        return jovString(canonical);
    }
    return jovString();
}

// ---- the parts ----

bool Model::loadLinkedParameterValues(const Elements &elements, std::vector<jovString> *)
{
    // Each entry keeps a pointer to its element, not a copy of the value; the value is read later
    // in linkParameters.
    for (jovXMLElement *element : elements)
        mPendingLinks.emplace_back(readerText(element, "LinkName"), element);
    return true;
}

// Adds the sites one by one and answers false if any could not be made or filled. A site that was
// added but whose contents failed stays in the model.
bool Model::loadSites(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        jovXMLElement *nameElement = element->getFirstChild("SiteName");
        if (!nameElement) {
            readerMessage(errors, "One of the sites was not given a name");
            ok = false;
            continue;
        }
        const jovString name = nameElement->getValue(false);
        // Used when "SiteRect" is absent or incomplete: x and y both run from 0 to 50. An
        // incomplete rectangle is reported, but by itself it does not fail the site.
        jovTools::jovRect rect(0, 50, 0, 50);
        if (jovXMLElement *rectElement = element->getFirstChild("SiteRect")) {
            jovXMLElement *minPoint = rectElement->getFirstChild("MinPoint");
            jovXMLElement *maxPoint = rectElement->getFirstChild("MaxPoint");
            float minX = 0, minY = 0, maxX = 0, maxY = 0;
            // All four coordinates must be there before the rectangle is replaced. The constructor
            // takes both x values and then both y values, whereas the file gives them point by
            // point.
            if (readerFloat(minPoint, "X", minX) && readerFloat(minPoint, "Y", minY) &&
                readerFloat(maxPoint, "X", maxX) && readerFloat(maxPoint, "Y", maxY))
                rect = jovTools::jovRect(minX, maxX, minY, maxY);
            else
                readerMessage(errors, "Improper site rect for " + name);
        }
        float cellSize = 0.0f;
        // Presence is kept apart from the value, since without a cell size the check and addSite
        // must not take the 0 for a given size.
        const bool hasCellSize = readerFloat(element, "CellSize", cellSize);
        const bool simulates = readerBool(element, "Simulates");
        const bool cooler = readerBool(element, "Cooler");
        // A rectangle the site refuses (or one too large to lay a grid over)
        // fails this site only; the sites after it still load.
        ModelSite *site = nullptr;
        if (siteRectUsable(rect, hasCellSize, cellSize)) {
            // Catches the engine's own refusal so that the next site is tried. Exceptions of other
            // types pass on to loadModelParts and end the load.
            try {
                site = addSite(name, cooler, rect, -1, hasCellSize, cellSize, simulates);
            } catch (const ZylModelException &) {
                site = nullptr;
            }
        }
        if (!site) {
            readerMessage(errors, "Site creation error for " + name);
            ok = false;
            continue;
        }
        // The site is looked up again by name because addSite answers the general ModelSite, while
        // loading the contents belongs to ModelSiteImp.
        ModelSiteImp *made = findSite(name);
        if (!made || !made->loadSite(element, this, mPendingLinks, errors))
            ok = false;
    }
    return ok;
}

// Adds each species and then fills it from its element. The species are added in file order, so
// while one is loading, those after it do not exist yet; references to them have to wait until
// every part is there.
bool Model::loadSpecies(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        jovXMLElement *nameElement = element->getFirstChild("SpeciesName");
        if (!nameElement) {
            readerMessage(errors, "One of the species was not given a name");
            ok = false;
            continue;
        }
        const jovString name = nameElement->getValue(false);
        Species *made = nullptr;
        try {
            made = addSpecies(name, -1);
        } catch (const ZylModelException &) {
            made = nullptr;
        }
        // The cast answers null for a null pointer too, so this one test covers a refused species
        // and one of an unexpected class.
        auto *species = dynamic_cast<SpeciesImp *>(made);
        if (!species) {
            readerMessage(errors, "Species creation error for " + name);
            ok = false;
            continue;
        }
        if (!species->loadSpecies(element, this, mPendingLinks, errors))
            ok = false;
    }
    return ok;
}

// Checks name, variable type and layer type before anything is added, so an element failing there
// leaves no environment behind. Once added, an environment stays in the model even if loading its
// contents fails.
bool Model::loadEnvironments(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        try {
            jovXMLElement *nameElement = element->getFirstChild("EnvironmentName");
            if (!nameElement) {
                readerMessage(errors, "One of the environments was not given a name");
                ok = false;
                continue;
            }
            const jovString name = nameElement->getValue(false);
            jovXMLElement *variableElement = element->getFirstChild("VariableType");
            if (!variableElement) {
                readerMessage(errors, "Variable type not specified for environment " + name);
                ok = false;
                continue;
            }
            // Here and for the layer type below, the index is cast to the enum when the
            // environment is added, so the word order is binding.
            const int variable = readerWord(variableElement->getValue(false), {"discrete", "quantitative"});
            if (variable < 0) {
                readerMessage(errors, "Variable type not recognized for environment " + name);
                ok = false;
                continue;
            }
            jovXMLElement *layerElement = element->getFirstChild("LayerType");
            if (!layerElement) {
                readerMessage(errors, "Layer type not specified for environment " + name);
                ok = false;
                continue;
            }
            const int layer = readerWord(layerElement->getValue(false), {"grid", "object"});
            if (layer < 0) {
                readerMessage(errors, "Variable type not recognized for environment " + name);
                ok = false;
                continue;
            }
            // An absent "CellSize" means cells of 1. The result of readerFloat can be ignored
            // because it leaves the variable alone in that case.
            float cellSize = 1.0f;
            readerFloat(element, "CellSize", cellSize);
            // A cell size that is not a positive number, or one that would
            // lay too many cells over a site, lays no grid.
            Environment *environment = nullptr;
            // An object layer needs just a positive, finite size. A grid layer is measured against
            // every site as well, since it lays its cells over all of them.
            if (layer == ObjectLayer ? std::isfinite(cellSize) && cellSize > 0
                                     : environmentCellUsable(getAllModelSites(), cellSize))
                environment = addEnvironment(name, VariableType(variable), EnvironmentLayerType(layer), cellSize, -1);
            if (!environment) {
                readerMessage(errors, "Environment creation error for " + name);
                ok = false;
                continue;
            }
            // Stays false when the environment's class does not match its variable type, so a
            // failed cast counts as a failed load.
            bool loaded = false;
            if (environment->getEnvVariableType() == DiscreteVariable) {
                if (auto *discrete = dynamic_cast<DiscreteEnvironmentImp *>(environment))
                    loaded = discrete->loadDiscreteEnvironment(element, this, mPendingLinks, errors);
            } else if (auto *quantitative = dynamic_cast<QuantEnvironmentImp *>(environment)) {
                loaded = quantitative->loadQuantEnvironment(element, this, mPendingLinks, errors);
            }
            if (!loaded)
                ok = false;
        } catch (...) {
            // Any exception costs this one environment, and the loop goes on. This is broader than
            // in the site and species loaders, which catch only the engine's own type.
            ok = false;
        }
    }
    return ok;
}

// ---- events ----

namespace {

// The event name and nickname of an event element; false (with the message)
// for an empty name.
bool eventNames(jovXMLElement *element, const char *emptyMessage, jovString &name, jovString &nickname,
                Errors errors)
{
    name = readerText(element, "EventName");
    if (name.IsEmpty()) {
        readerMessage(errors, emptyMessage);
        return false;
    }
    // The event name stands in only when the element is absent; a "Nickname" that is present but
    // empty gives an empty nickname.
    jovXMLElement *nick = element->getFirstChild("Nickname");
    nickname = nick ? nick->getValue(false) : name;
    return true;
}

// Wraps a loaded rule into its event through the family's constructor; when
// there is none or it fails, the rule is deleted and the message written.
template <class Rule>
ModelEvent *wrapRuleEvent(ModelEvent *(*wrap)(const jovString &, const jovString &, Rule *, VisibleModel *),
                          const jovString &name, const jovString &nickname, Rule *rule, Model *model,
                          const jovString &failMessage, Errors errors)
{
    // On success the event owns the rule and deletes it in its destructor, though the caller may
    // go on using its rule pointer while the event lives. On null the rule is already gone and
    // must not be touched.
    ModelEvent *event = wrap ? wrap(name, nickname, rule, model) : nullptr;
    if (!event) {
        delete rule;
        readerMessage(errors, failMessage);
    }
    return event;
}

// Reads function events: each needs a name not used before and a function
// the family can load.
bool loadFunctionEventElements(Model *model, const Elements &elements,
                               jovTools::jovFunction *(*load)(jovXMLElement *, VisibleModel *),
                               const char *nameMessage, const char *ruleMessage, Errors errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        const jovString name = readerText(element, "EventName");
        // Compared with function events added so far, including those from this same loop: of two
        // elements with one name, the first is kept and the second refused.
        if (name.IsEmpty() || model->getFunctionEvent(name)) {
            readerMessage(errors, nameMessage);
            ok = false;
            continue;
        }
        jovTools::jovFunction *function = load ? load(element, model) : nullptr;
        if (!function) {
            readerMessage(errors, ruleMessage);
            ok = false;
            continue;
        }
        // ModelEventMF takes ownership of the function and deletes it with itself.
        model->addFunctionEvent(name, new ModelEventMF(name, function));
    }
    return ok;
}

} // namespace

// Makes each rule, wraps it in an event and files it under the event name. No parameters are read
// here, because the population maker gets the whole element and the default one loads the
// "Parameter" children itself.
bool Model::loadEventPopRules(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        SpeciesImp *species = findSpecies(readerText(element, "SpeciesName"));
        // The element is tested besides the species, so that a missing "SpeciesName" is refused
        // whatever the lookup makes of the text it was given.
        if (!element->getFirstChild("SpeciesName") || !species) {
            readerMessage(errors, "No species given (or incorrect) for event behavior");
            ok = false;
            continue;
        }
        jovString name, nickname;
        if (!eventNames(element, "No event name given for event behavior", name, nickname, errors)) {
            ok = false;
            continue;
        }
        // An entry that no family has filled is null and is treated like a rule that could not be
        // made: this event is reported and the next one read.
        auto make = modelFileFamilies().makePopulationRule;
        PopulationRule *rule = make ? make(element, species, this, mPendingLinks, errors) : nullptr;
        if (!rule) {
            readerMessage(errors, "Event not constructed: " + name);
            ok = false;
            continue;
        }
        ModelEvent *event = wrapRuleEvent(modelFileFamilies().makePopulationEvent, name, nickname, rule, this,
                                          "Event not constructed: " + name, errors);
        if (!event) {
            ok = false;
            continue;
        }
        addEvent(name, event);
    }
    return ok;
}

bool Model::loadEventBehRules(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        SpeciesImp *species = findSpecies(readerText(element, "SpeciesName"));
        if (!element->getFirstChild("SpeciesName") || !species) {
            readerMessage(errors, "No species given (or incorrect) for event behavior");
            ok = false;
            continue;
        }
        jovString name, nickname;
        if (!eventNames(element, "No event name given for event behavior", name, nickname, errors)) {
            ok = false;
            continue;
        }
        auto load = modelFileFamilies().loadBehaviorRule;
        // The whole element goes to the loader, which finds the rule's kind in it; the species was
        // resolved above and is passed along.
        BehaviorRule *rule = load ? load(element, species, this, mPendingLinks, errors) : nullptr;
        if (!rule) {
            readerMessage(errors, "Event behavior rule load error");
            ok = false;
            continue;
        }
        // Built directly rather than through a table entry, as the behaviour rule's class is
        // complete in this file. The event owns the rule from here on.
        auto *event = new ModelBehaviorEvent(name, nickname, rule, this);
        // Loaded through the event, which shows the parameters of its rule as a sub-owner. If that
        // fails the event is still added, so it can be run although the load counts as failed.
        if (!event->loadParameters(element->getChildren("Parameter"), mPendingLinks, errors)) {
            readerMessage(errors, "Parameter load error for event behavior rule: " + name);
            ok = false;
        }
        addEvent(name, event);
    }
    return ok;
}

bool Model::loadEventImmRules(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        SpeciesImp *species = findSpecies(readerText(element, "SpeciesName"));
        if (!element->getFirstChild("SpeciesName") || !species) {
            readerMessage(errors, "No species given (or incorrect) for event immigration");
            ok = false;
            continue;
        }
        jovString name, nickname;
        if (!eventNames(element, "No event name given for event immigration", name, nickname, errors)) {
            ok = false;
            continue;
        }
        const ModelFileFamilies &families = modelFileFamilies();
        // An absent "MixMatch" reads as false and selects the ordinary maker. Both entries have
        // the same signature, so the rest of the loop need not know which was chosen.
        auto make = readerBool(element, "MixMatch") ? families.makeMixMatchImmigrationRule
                                                     : families.makeImmigrationRule;
        ImmigrationRule *rule = make ? make(element, species, this, mPendingLinks, errors) : nullptr;
        if (!rule) {
            readerMessage(errors, "Event imm rule name not recognized");
            ok = false;
            continue;
        }
        ModelEvent *event = wrapRuleEvent(families.makeImmigrationEvent, name, nickname, rule, this,
                                          "Event imm rule name not recognized", errors);
        if (!event) {
            ok = false;
            continue;
        }
        // The rule now belongs to the event, but the pointer stays valid as long as the event
        // does. A parameter failure is reported and the event kept.
        if (!rule->loadParameters(element->getChildren("Parameter"), mPendingLinks, errors)) {
            readerMessage(errors, "Parameter load error for event imm rule");
            ok = false;
        }
        addEvent(name, event);
    }
    return ok;
}

bool Model::loadEventSiteRules(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        // The site becomes part of the rule: the event later runs for this site alone and answers
        // false for any other.
        ModelSiteImp *site = findSite(readerText(element, "SiteName"));
        if (!element->getFirstChild("SiteName") || !site) {
            readerMessage(errors, "No site given (or incorrect) for event site rule");
            ok = false;
            continue;
        }
        jovString name, nickname;
        if (!eventNames(element, "No event name given for event site rule", name, nickname, errors)) {
            ok = false;
            continue;
        }
        auto load = modelFileFamilies().loadSiteRule;
        // Site rules are made from the whole element, parameters included in the loader's
        // arguments through the pending links, so this function has no parameter step of its own.
        SiteRule *rule = load ? load(element, this, site, mPendingLinks, errors) : nullptr;
        if (!rule) {
            readerMessage(errors, "Event site rule name not recognized");
            ok = false;
            continue;
        }
        ModelEvent *event = wrapRuleEvent(modelFileFamilies().makeSiteEvent, name, nickname, rule, this,
                                          "Event site rule name not recognized", errors);
        if (!event) {
            ok = false;
            continue;
        }
        addEvent(name, event);
    }
    return ok;
}

bool Model::loadEventEnvRules(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        Environment *environment = getEnvironment(readerText(element, "EnvironmentName"));
        if (!element->getFirstChild("EnvironmentName") || !environment) {
            readerMessage(errors, "No environment given (or incorrect) for environment event");
            ok = false;
            continue;
        }
        jovString name, nickname;
        if (!eventNames(element, "No event name given for environment event", name, nickname, errors)) {
            ok = false;
            continue;
        }
        const jovString kind = readerText(element, "RuleName");
        auto make = modelFileFamilies().makeEnvironmentRule;
        // This maker is given just the kind and the nickname, not the element. That is why the
        // parameters have to be loaded separately once the event exists.
        EnvironmentRule *rule = make ? make(kind, nickname, this, environment) : nullptr;
        if (!rule) {
            readerMessage(errors, "Event env rule name not recognized: " + kind);
            ok = false;
            continue;
        }
        ModelEvent *event = wrapRuleEvent(modelFileFamilies().makeEnvironmentEvent, name, nickname, rule, this,
                                          "Event env rule name not recognized: " + kind, errors);
        if (!event) {
            ok = false;
            continue;
        }
        // Comes after the wrapping, since a failed wrap deletes the rule and there would be
        // nothing left to load into.
        if (!rule->loadParameters(element->getChildren("Parameter"), mPendingLinks, errors)) {
            readerMessage(errors, "Parameter load error for event env rule: " + kind);
            ok = false;
        }
        addEvent(name, event);
    }
    return ok;
}

// Behaviour and environment functions share one loader and one set of names: an environment event
// that repeats the name of a behaviour function event is refused, because both look in the model's
// function events.
bool Model::loadEventBehMFs(const Elements &elements, std::vector<jovString> *errors)
{
    return loadFunctionEventElements(this, elements, modelFileFamilies().loadBehaviorEventFunction,
                                     "No event name (or duplicate name) given for behavior event.",
                                     "Rule name for behavior event not known.", errors);
}

bool Model::loadEventEnvMFs(const Elements &elements, std::vector<jovString> *errors)
{
    return loadFunctionEventElements(this, elements, modelFileFamilies().loadEnvironmentEventFunction,
                                     "No event name (or duplicate name) given for environment event.",
                                     "Rule name for environment event not known.", errors);
}

// ---- model-wide rules and succession ----

bool Model::loadModelRules(const Elements &elements, std::vector<jovString> *errors)
{
    for (jovXMLElement *element : elements) {
        auto load = modelFileFamilies().loadModelRule;
        ModelRule *rule = load ? load(element, this, mPendingLinks, errors) : nullptr;
        if (!rule) {
            // With a loader in place the message is the loader's task, so only the missing loader
            // is reported here; otherwise the same problem would be told twice.
            if (!load)
                readerMessage(errors, "ModelRule '" + readerText(element, "RuleName") + "' is not a known rule.");
            continue;
        }
        mSimModelRules.push_back(rule);
        // Registered owners are the ones visited in setPtrParameterValues, so a rule left out here
        // would not get its references to other parts resolved.
        if (ParameterOwnerImp *owner = asOwner(rule))
            registerParameterOwner(owner);
    }
    return true;
}

bool Model::loadInitModelRules(const Elements &elements, std::vector<jovString> *errors)
{
    bool ok = true;
    for (jovXMLElement *element : elements) {
        const jovString kind = readerText(element, "RuleName");
        jovXMLElement *nick = element->getFirstChild("Nickname");
        const jovString nickname = nick ? nick->getValue(false) : kind;
        // An empty kind is refused without asking addInitModelRule. The nickname falls back to the
        // kind when its element is absent.
        ModelRule *rule = kind.IsEmpty() ? nullptr : addInitModelRule(kind, -1, nickname);
        if (!rule) {
            readerMessage(errors, "Initialization model rule name not recognized: " + kind);
            ok = false;
            continue;
        }
        ParameterOwnerImp *owner = asOwner(rule);
        // The parameters of a rule that is no parameter owner are skipped without a message. A
        // failed parameter load marks the load as failed, yet the rule stays and is registered.
        if (owner && !owner->loadParameters(element->getChildren("Parameter"), mPendingLinks, errors)) {
            readerMessage(errors, "Parameter load error for init. model rule " + kind);
            ok = false;
        }
        if (owner)
            registerParameterOwner(owner);
    }
    return ok;
}

// Gathers the limits, the settlement chances and the table of replacements, then makes the
// succession in one call. Missing limits end it at once, while unknown species in the table are
// reported and left out without failing it.
bool Model::loadSuccession(jovXMLElement *element, std::vector<jovString> *errors)
{
    jovXMLElement *settlersElement = element->getFirstChild("MaxSettlers");
    jovXMLElement *densityElement = element->getFirstChild("MaxGridSquareDensity");
    if (!settlersElement || !densityElement) {
        readerMessage(errors, "Succession without MaxSettlers or MaxGridSquareDensity");
        readerMessage(errors, "Succession creation error");
        return false;
    }
    // Both are stored as ints: a number beyond them is refused, not cut.
    long settlers = 0;
    long density = 0;
    // The second number is read only if the first was good, so at most one of the two is reported
    // per load.
    if (!readStoredInteger(element, "MaxSettlers", INT_MIN, INT_MAX, settlers, "the succession", errors) ||
        !readStoredInteger(element, "MaxGridSquareDensity", INT_MIN, INT_MAX, density, "the succession", errors)) {
        readerMessage(errors, "Succession creation error");
        return false;
    }
    std::vector<Species *> densitySpecies;
    for (jovXMLElement *child : element->getChildren("DensitySpeciesName"))
        densitySpecies.push_back(findSpecies(child->getValue(false)));
    std::vector<SpeciesProb> settlement;
    for (jovXMLElement *child : element->getChildren("SettlementProbability")) {
        SpeciesImp *species = findSpecies(readerText(child, "Species"));
        float probability = 0.0f;
        // An entry needs both a known species and a probability; one lacking either is left out,
        // and the succession is still made from the rest.
        if (species && readerFloat(child, "Probability", probability))
            settlement.push_back(SpeciesProb{species, probability});
    }
    std::map<Species *, std::vector<SpeciesProb>> table;
    for (jovXMLElement *row : element->getChildren("SpeciesSuccessionProbability")) {
        const jovString outerName = readerText(row, "Species");
        std::vector<SpeciesProb> entries;
        for (jovXMLElement *child : row->getChildren("SuccessionProbability")) {
            const jovString innerName = readerText(child, "Species");
            SpeciesImp *inner = findSpecies(innerName);
            float probability = 0.0f;
            if (!inner) {
                readerMessage(errors, "Succession species not recognized: " + innerName);
                continue;
            }
            // Unlike in the settlement list above, a missing probability keeps its 0 and the entry
            // is still added.
            readerFloat(child, "Probability", probability);
            entries.push_back(SpeciesProb{inner, probability});
        }
        // The row is read before its own species is checked, so unknown names inside it are
        // reported even if the row is dropped. A second row for the same species replaces the
        // first instead of adding to it.
        if (SpeciesImp *outer = findSpecies(outerName))
            table[outer] = entries;
        else
            readerMessage(errors, "Succession species not recognized: " + outerName);
    }
    // Density comes before settlers, the reverse of the order in which they were read. Both are
    // ints, so exchanging them would compile without a warning.
    if (!addSuccession(int(density), int(settlers), table, settlement, densitySpecies)) {
        readerMessage(errors, "Succession creation error");
        return false;
    }
    return true;
}

// ---- after every part exists ----

void Model::setPtrParameterValues(std::vector<jovString> *errors)
{
    // By index: resolving may register further owners.
    for (size_t i = 0; i < mParameterOwners.size(); ++i)
        mParameterOwners[i]->setPtrParameterValues(errors);
    // Resolving has to be finished for every function before the check below, which looks at them
    // together for cycles of calls.
    if (auto resolve = modelFileFamilies().resolveModelFunction) {
        for (ModelFunction *function : sLoadingModelFunctions)
            resolve(function, this);
    }
    if (auto check = modelFileFamilies().checkModelFunctions)
        check(sLoadingModelFunctions, errors);
}

// Joins the parameters gathered under each link to the first of them. With three parameters a, b
// and c it links a to b and a to c, then gives a the value from the link's element.
void Model::linkParameters(std::vector<jovString> *errors)
{
    for (TempLinkedParamValue &link : mPendingLinks) {
        // A link that gathered no parameters is passed over, as is one whose first entry is null.
        // With a single parameter nothing is joined, but the value is still set.
        const std::vector<jovTools::jovValue *> parameters = link.getParams();
        if (parameters.empty() || !parameters.front())
            continue;
        jovTools::jovValue *first = parameters.front();
        for (jovTools::jovValue *other : parameters) {
            if (other && other != first)
                ParameterOwnerImp::linkParameters(first, other, errors);
        }
        // A link without an element has no value of its own, so the value its first parameter
        // already has is left alone. The element belongs to the document, which must still be
        // alive here.
        if (link.getElement())
            first->setValueFromXML(link.getElement(), this);
    }
    mPendingLinks.clear();
}

void Model::addTempParameterLinks(std::vector<TempLinkedParamValue> &requests, std::vector<jovString> *errors)
{
    // Useful up to the moment linkParameters runs: that function works through the pending list
    // once and clears it, so requests merged later in the same load would have no effect.
    ParameterOwnerImp::mergeTempParameterLinks(mPendingLinks, requests, errors);
}

} // namespace ZylModel
