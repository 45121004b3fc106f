/*
 * Holds the state of one run: its sites by name, the current day, the variant numbers of species,
 * queued moves and an optional lineage tree. A site is made by its model site, which keeps a
 * pointer back to it, so that pointer is cleared before the site is deleted. Transplants move
 * individuals first and enter the lineage tree afterwards. Storing writes the day, then records
 * that each begin with a letter, then 'E'; loading reads the day and picks a reader by letter.
 * Loading fills sites and variants that already exist, so these must be set up before it.
 */
#include "model/site/SimulationData.h"

#include "model/core/EngineLimits.h"
#include "model/core/Model.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/ZylTree.h"
#include "model/siterule/ModelRule.h"

#include "jovTools/files/jovBinaryFile.h"
#include "jovTools/files/jovBinaryObject.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovSaveFile.h"
#include "jovTools/files/jovStreamable.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <QFileInfo>

#include <memory>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// A run file written whole or not at all: the records go to a temporary file
// beside the target, synced and renamed over it only once every byte is on
// disk, so a kill or a full disk during the save leaves the old file as it
// was. The bytes are those a plain file stream writes.
class RunFileSink : public jovTools::jovStreamable
{
public:
    // A page's run is gathered whole, then written as pages write files
    // (jovTools::pagefiles::writeScope).
    explicit RunFileSink(const jovString &path)
        : mPath(path.toQString()), mFile(mPath), mPage(jovTools::pagefiles::writeScope() != nullptr)
    {
        // With a page scope no file is opened and the sink counts as open at once; the bytes stay
        // in mPageBytes until commit.
        mOpen = mPage || mFile.open(QIODevice::WriteOnly);
    }
    bool isOpen() const { return mOpen; }
    // False, the old file kept, when anything on the way failed.
    bool commit()
    {
        // The write calls return nothing, so a failure on the way shows only here. A caller that
        // skips commit stores nothing.
        if (!mOpen || mFailed)
            return false;
        return mPage ? jovTools::pagefiles::writeFile(mPath, mPageBytes) : mFile.commit();
    }

    void write(char c) override { guardedWrite(&c, 1, "char"); }
    void write(const char *data, int count) override { guardedWrite(data, count, "char data"); }
    void write(const int *data, int count) override { guardedWrite(data, count, "int data"); }
    void write(const float *data, int count) override { guardedWrite(data, count, "float data"); }
    void write(const unsigned int *data, int count) override { guardedWrite(data, count, "unsigned int data"); }
    void write(const short *data, int count) override { guardedWrite(data, count, "short data"); }
    void write(const unsigned long *data, int count) override { guardedWrite(data, count, "long data"); }
    using jovStreamable::write;

protected:
    // Once a file write comes up short, mFailed keeps later bytes from being written, so no record
    // can follow a gap.
    void putBytes(const QByteArray &bytes) override
    {
        if (mPage)
            mPageBytes.append(bytes);
        else if (mFailed || mFile.write(bytes) != qint64(bytes.size()))
            mFailed = true;
    }
    jovString sinkWord() const override { return "filestream"; }

private:
    // Members are initialised in the order declared, and mFile is built from mPath, so mPath must
    // stay ahead of it.
    QString mPath;
    jovTools::SaveFile mFile;
    bool mPage;
    QByteArray mPageBytes;
    bool mOpen = false;
    bool mFailed = false;
};

void runDataMessage(std::vector<jovString> *errors, const jovString &message)
{
    if (errors)
        errors->push_back(message);
}

// The model's simulation model rules that keep run data. A model object
// that does not list its rules has none to store.
std::vector<ModelRule *> runDataModelRules(VisibleModel *model)
{
    std::vector<ModelRule *> rules;
    if (!model)
        return rules;
    std::vector<ParameterOwnerImp *> owners;
    try {
        owners = model->getAllSimulationModelRules();
    } catch (const ZylModelException &) {
        return rules;
    }
    // The order of the model's list is kept, because the 'm' record is written and read rule after
    // rule in the order returned here.
    for (ParameterOwnerImp *owner : owners)
        if (auto *rule = dynamic_cast<ModelRule *>(owner))
            rules.push_back(rule);
    return rules;
}

// The model site of that name: asked of the model, or (for a model object
// that does not answer by name) the one the running site was made from.
ModelSite *runDataModelSite(VisibleModel *model, const jovString &name, SimulationSiteImp *running)
{
    // Only an exception leads on to the running site; a null answer from the model is returned as
    // it is.
    if (model) {
        try {
            return model->getModelSite(name);
        } catch (const ZylModelException &) {
        }
    }
    return running ? running->getModelSite() : nullptr;
}

// Gives false for a null or differently typed argument, whereas updateSpeciesVariant itself gives
// true when the individual's species has no variant numbers.
bool runDataVariantUpdater(TweakableSimulationData *data, Individual *individual)
{
    auto *run = dynamic_cast<SimulationData *>(data);
    auto *imp = dynamic_cast<IndividualImp *>(individual);
    return run && imp ? run->updateSpeciesVariant(imp) : false;
}

bool runDataTreeMarker(TweakableSimulationData *data, const jovString &siteName, const jovString &text)
{
    auto *run = dynamic_cast<SimulationData *>(data);
    return run && run->hasTree() ? run->addMarkerToTree(siteName, text) : false;
}

} // namespace

// Without a tree mTree stays null for the whole life of the run, so each method that uses it must
// allow for null.
SimulationData::SimulationData(TraitOwnerImp *traits, bool withTree)
    : TraitValueOwnerImp(traits), mTree(withTree ? new ZylTree : nullptr)
{
}

SimulationData::~SimulationData()
{
    eraseAllSites();
    delete mTree;
    clearMovingIndividuals();
}

void SimulationData::registerRunDataEditors()
{
    Model::setRunDataEditors(&runDataVariantUpdater, &runDataTreeMarker);
}

// ---- sites ---------------------------------------------------------------------

std::vector<SimulationSite *> SimulationData::getAllSimulationSites()
{
    std::vector<SimulationSite *> out;
    out.reserve(mSites.size());
    for (auto &entry : mSites)
        out.push_back(entry.second);
    return out;
}

SimulationSite *SimulationData::getSimulationSite(const jovString &name)
{
    return getSimulationSiteImp(name);
}

SimulationSiteImp *SimulationData::getSimulationSiteImp(const jovString &name) const
{
    // Uses find because operator[] would insert a null site under an unknown name, and the loops
    // over mSites dereference every entry.
    const auto it = mSites.find(name);
    return it == mSites.end() ? nullptr : it->second;
}

SimulationSiteImp *SimulationData::addSite(ModelSiteImp *site, std::list<SpeciesImp *> &species,
                                           std::list<Environment *> &environments, EdgeType edge)
{
    if (!site || mSites.count(site->getName()))
        return nullptr;
    SimulationSiteImp *running = nullptr;
    try {
        running = site->makeSimulationSite(species, environments, edge);
        mSites[site->getName()] = running;
    } catch (...) {
        // running is set here only if the site was made and entering it in the map then failed, so
        // the map holds no pointer to what is deleted. The model site must let go of it first.
        if (running && site->getSimulationSiteImp() == running) {
            site->setSimulationSite(nullptr);
            delete running;
        }
        throw ZylModelException("Error creating model element");
    }
    return running;
}

bool SimulationData::resetSite(const jovString &name)
{
    SimulationSiteImp *site = getSimulationSiteImp(name);
    if (!site)
        return false;
    try {
        // Resetting one site also restarts the tree and the run's own trait values, which all
        // sites share; the global day is left alone.
        site->reset();
        resetTree();
        resetTraits();
    } catch (...) {
        throw ZylModelException("Error resetting model");
    }
    return true;
}

void SimulationData::resetAllSites()
{
    try {
        for (auto &entry : mSites)
            entry.second->reset();
        mGlobalTimestep = 0;
        resetTree();
        resetTraits();
    } catch (const ZylModelException &failure) {
        throw ZylModelException(failure.message);
    } catch (...) {
        throw ZylModelException("Error resetting model");
    }
}

void SimulationData::resetTraits()
{
    TraitValueOwnerImp::initializeTraitValues(nullptr, nullptr);
}

void SimulationData::resetTree()
{
    // A run made without a tree stays without one, so a reset does not switch tree keeping on.
    if (!mTree)
        return;
    delete mTree;
    mTree = new ZylTree;
}

bool SimulationData::removeSite(const jovString &name, bool force)
{
    const auto it = mSites.find(name);
    if (it == mSites.end())
        return false;
    SimulationSiteImp *site = it->second;
    // Without force an occupied site is refused before anything has changed.
    if (!force && !site->isEmpty())
        return false;
    try {
        site->deleteAllIndividuals();
        mSites.erase(it);
        // The model site may already point at another running site, so its pointer is cleared only
        // if it still names this one.
        if (ModelSiteImp *owner = site->getModelSiteImp())
            if (owner->getSimulationSiteImp() == site)
                owner->setSimulationSite(nullptr);
        delete site;
        resetTree();
    } catch (...) {
        throw ZylModelException("Error removing model element");
    }
    return true;
}

bool SimulationData::changeSiteName(const jovString &oldName, const jovString &newName)
{
    const auto it = mSites.find(oldName);
    // Renaming to the same name is refused too, since the old entry still counts as taken: "North"
    // to "North" gives false.
    if (it == mSites.end() || newName.IsEmpty() || mSites.count(newName))
        return false;
    SimulationSiteImp *site = it->second;
    mSites.erase(it);
    mSites[newName] = site;
    // The key and the site's own name must agree: runs are stored under the key, while transplants
    // look up the model site by the site's own name.
    site->setName(newName);
    return true;
}

// Clears the model sites' pointers as removeSite does, but leaves the tree as it is.
void SimulationData::eraseAllSites()
{
    for (auto &entry : mSites) {
        SimulationSiteImp *site = entry.second;
        if (ModelSiteImp *owner = site->getModelSiteImp())
            if (owner->getSimulationSiteImp() == site)
                owner->setSimulationSite(nullptr);
        delete site;
    }
    mSites.clear();
}

void SimulationData::setEdgeType(EdgeType type)
{
    for (auto &entry : mSites)
        entry.second->setEdgeType(type);
}

// Keeps the sites' day equal to the run's. loadSimData calls this before it reads any site record.
void SimulationData::setGlobalTimestep(unsigned int timestep)
{
    for (auto &entry : mSites)
        entry.second->setTimestep(timestep);
    mGlobalTimestep = timestep;
}

// ---- moving individuals ----------------------------------------------------------

void SimulationData::moveIndividualBetweenSites(IndividualImp *individual, SimulationSite *from, SimulationSite *to)
{
    // Only queues the move; neither site changes yet. The record owns none of its three pointers,
    // so the individual and both sites must outlive it.
    auto *record = new MoveIndivData;
    record->individual = individual;
    record->from = from;
    record->to = to;
    mMoving.push_back(record);
}

// Deletes the records alone; the individuals and sites they point at are left untouched.
void SimulationData::clearMovingIndividuals()
{
    for (MoveIndivData *record : mMoving)
        delete record;
    mMoving.clear();
}

// ---- transplants -------------------------------------------------------------------

bool SimulationData::moveOne(IndividualImp *individual, SimulationSiteImp *from, SimulationSiteImp *to,
                             const jovPosition &position)
{
    // An individual that died after its move was queued (its site keeps it
    // in the dead pool until its next step) goes nowhere.
    if (!individual->isAlive())
        return false;
    // The position is known before the individual leaves its site; should
    // the destination refuse it, it goes back where it was.
    const jovPosition home = individual->getPosition();
    // Leaving comes before arriving, so the individual is never registered at two sites at once.
    from->removeIndividualFromSite(individual);
    try {
        to->registerIndividual(individual, position);
    } catch (...) {
        from->registerIndividual(individual, home);
        return false;
    }
    return true;
}

namespace {
// Filled by prepareTransplant and complete only when that returned true. destination is the model
// site that supplies the landscape bounds and is passed to the species when it chooses positions.
struct TransplantSites
{
    SimulationSiteImp *from = nullptr;
    SimulationSiteImp *to = nullptr;
    ModelSite *destination = nullptr;
};

bool prepareTransplant(VisibleModel *model, SimulationSite *from, SimulationSite *to, TransplantSites &sites)
{
    sites.from = dynamic_cast<SimulationSiteImp *>(from);
    sites.to = dynamic_cast<SimulationSiteImp *>(to);
    if (!sites.from || !sites.to)
        return false;
    sites.destination = runDataModelSite(model, sites.to->getName(), sites.to);
    if (!sites.destination)
        return false;
    bool emptyOnly = false;
    try {
        // A model that throws on this question counts as having no such restriction, as does a
        // null model.
        emptyOnly = model && model->getTransplantToEmptySitesOnly();
    } catch (const ZylModelException &) {
        emptyOnly = false;
    }
    // The destination is tested once, before anyone moves. Three individuals can thus enter an
    // empty site together, although it is no longer empty after the first.
    return !(emptyOnly && !sites.to->isEmpty());
}
} // namespace

bool SimulationData::transplantIndividuals(VisibleModel *model, SimulationSite *from, SimulationSite *to,
                                           std::vector<Individual *> &individuals)
{
    try {
        TransplantSites sites;
        if (!prepareTransplant(model, from, to, sites))
            return false;
        // Individuals move one at a time and earlier moves are not taken back: if the second of
        // three is refused, the first stays at the destination, the call returns false and the
        // tree gets no entry.
        for (Individual *one : individuals) {
            auto *individual = dynamic_cast<IndividualImp *>(one);
            if (!individual)
                return false;
            if (!individual->isAlive())
                continue;
            std::vector<jovPosition> positions;
            // Exactly one position is asked for per individual, after the earlier ones have moved.
            // A species that offers none ends the whole transplant.
            if (!individual->getSpeciesImp()->getPositionsForTransplants(positions, 1, sites.destination) ||
                positions.empty())
                return false;
            if (!moveOne(individual, sites.from, sites.to, positions.front()))
                return false;
        }
        // Must follow the moves, because the kind of tree entry depends on whether the source site
        // is empty by now.
        return addTransplantToTree(model, from, to);
    } catch (...) {
        return false;
    }
}

bool SimulationData::transplantIndividuals(VisibleModel *model, SimulationSite *from, SimulationSite *to,
                                           std::vector<Individual *> &individuals, jovPosition dropPoint,
                                           jovPosition)
{
    try {
        TransplantSites sites;
        if (!prepareTransplant(model, from, to, sites))
            return false;
        // The drop point must lie inside the landscape even for a group, though only a single
        // individual is placed on it.
        if (!sites.destination->getLandscapeBounds().contains(dropPoint))
            return false;
        if (individuals.size() == 1) {
            auto *individual = dynamic_cast<IndividualImp *>(individuals.front());
            // A dead individual makes this call fail, while the group version passes over it.
            if (!individual || !moveOne(individual, sites.from, sites.to, dropPoint))
                return false;
            return addTransplantToTree(model, from, to);
        }
        // Several individuals cannot share one point, so the species chooses their positions. The
        // sites are checked again there, with nobody moved in between.
        return transplantIndividuals(model, from, to, individuals);
    } catch (...) {
        return false;
    }
}

// ---- species variants ------------------------------------------------------------

bool SimulationData::addSpeciesVariant(const jovString &species, bool randomize, int max)
{
    // A pool holds every number up to the maximum.
    if (max < 0 || max > kMaxVariantNumber || mVariants.count(species))
        return false;
    SpeciesVariantInfo &info = mVariants[species];
    info.max = max;
    info.randomize = randomize;
    // The first pool starts at 1, while refills in updateSpeciesVariant start at 0. With max 3 the
    // first three individuals share out 1, 2 and 3 and the next four 0 to 3. With max 0 the pool
    // starts empty and the first update fills it.
    if (randomize)
        for (int number = 1; number <= max; ++number)
            info.pool.push_back(number);
    return true;
}

bool SimulationData::hasSpeciesVariant(const jovString &species) const
{
    return mVariants.count(species) > 0;
}

// The pointer leads into the map and stays valid when other species are added, but not after
// removeSpecies for this one.
const SpeciesVariantInfo *SimulationData::getSpeciesVariant(const jovString &species) const
{
    const auto it = mVariants.find(species);
    return it == mVariants.end() ? nullptr : &it->second;
}

bool SimulationData::updateSpeciesVariant(IndividualImp *individual)
{
    // Having nothing to number counts as success: no individual, no species, or a species without
    // a variant entry.
    SpeciesImp *species = individual ? individual->getSpeciesImp() : nullptr;
    if (!species)
        return true;
    const auto it = mVariants.find(species->getName());
    if (it == mVariants.end())
        return true;
    SpeciesVariantInfo &info = it->second;
    if (info.randomize) {
        if (info.pool.empty())
            for (int number = 0; number <= info.max; ++number)
                info.pool.push_back(number);
        // Draws without putting back, so each number in the pool is used once before a refill.
        // From the pool 1, 2, 3 a draw of 1 picks the number 2 and leaves 1 and 3. The next line
        // holds the index to the last entry should the draw equal the pool size.
        const unsigned int k = Draws::randomInt(unsigned(info.pool.size()));
        const size_t pick = k < info.pool.size() ? k : info.pool.size() - 1;
        info.current = info.pool[pick];
        info.pool.erase(info.pool.begin() + std::ptrdiff_t(pick));
    } else {
        // Counts up and wraps to 0 after the maximum: with max 3, current goes from 2 to 3 and
        // then to 0.
        info.current = info.current < info.max ? info.current + 1 : 0;
    }
    // The number is used up even if the species has no trait to show it in.
    if (Trait *trait = species->getVariantTrait())
        individual->setQuantTraitValue(trait, float(info.current));
    return true;
}

bool SimulationData::removeSpecies(Species *species)
{
    if (!species)
        return true;
    // Variants are keyed by name, so the species must still be alive here. Its individuals are
    // deleted at every site, but the species object itself is not.
    mVariants.erase(species->getName());
    for (auto &entry : mSites)
        entry.second->deleteAllIndividuals(species);
    resetTree();
    return true;
}

// ---- lineage tree ----------------------------------------------------------------

jovTools::jovNode *SimulationData::getTreeRoot()
{
    return mTree ? mTree->getRootNode() : nullptr;
}

void SimulationData::setTreeRoot()
{
    // Leaves an existing root in place. Roots are labelled with the site's map key, and
    // updateTreeLeaves looks sites up by leaf label.
    if (!mTree || mTree->getRootNode())
        return;
    for (auto &entry : mSites)
        if (!entry.second->isEmpty())
            mTree->setRootNode(entry.first, mGlobalTimestep);
}

void SimulationData::updateTreeLeaves()
{
    if (!mTree)
        return;
    // Lineages whose site has emptied are stopped at the current day before the remaining update.
    // A label that matches no site is passed over.
    for (const jovString &label : mTree->getLeafNames()) {
        SimulationSiteImp *site = getSimulationSiteImp(label);
        if (site && site->isEmpty())
            mTree->stopLeaf(label, mGlobalTimestep);
    }
    mTree->updateLeaves(mGlobalTimestep);
}

bool SimulationData::addMarkerToTree(const jovString &leafLabel, const jovString &text)
{
    return mTree ? mTree->addMarker(leafLabel, mGlobalTimestep, text) : false;
}

bool SimulationData::addTransplantToTree(VisibleModel *model, SimulationSite *from, SimulationSite *to)
{
    bool constructing = false;
    try {
        // A model that throws here counts as not building a tree. The method then returns true,
        // since a transplant that needs no entry has still succeeded.
        constructing = model && model->getConstructingTree();
    } catch (const ZylModelException &) {
        constructing = false;
    }
    if (!constructing || !mTree || !from || !to)
        return true;
    const jovString source = from->getName();
    const jovString destination = to->getName();
    // Reads the source after the move. If all five individuals of A went to B, the entry is a
    // migration from A to B; if only three went, it is a junction that names A twice, as A still
    // has individuals beside the new branch in B.
    if (from->isEmpty())
        return mTree->addMigration(source, destination, mGlobalTimestep);
    return mTree->addJunction(source, source, destination, mGlobalTimestep);
}

// ---- stored runs -----------------------------------------------------------------

bool SimulationData::saveSimulationData(const jovString &path)
{
    // True only when the whole run is in the file; a failed save leaves the
    // file as it was before.
    try {
        RunFileSink file(path);
        if (!file.isOpen())
            return false;
        // commit runs only after the whole run was stored, so a failure in any record leaves the
        // temporary file unused.
        return storeSimData(&file) && file.commit();
    } catch (...) {
        return false;
    }
}

bool SimulationData::storeSimData(jovTools::jovStreamable *stream)
{
    if (!stream)
        return false;
    // The day has no letter before it; loadSimData reads it first, before its loop over records.
    const unsigned int timestep = mGlobalTimestep;
    stream->write(&timestep, 1);
    if (mTree) {
        stream->write('r');
        mTree->saveTree(stream);
    }
    for (auto &entry : mSites) {
        stream->write('s');
        stream->write(entry.first);
        entry.second->saveData(stream);
    }
    saveTraitValues(stream);
    // The rules come from the trait owner here but from the passed model when loading. Both must
    // list the same rules in the same order, as this loop writes nothing between them.
    const std::vector<ModelRule *> rules = runDataModelRules(dynamic_cast<VisibleModel *>(TraitValueOwnerImp::getTraitOwner()));
    if (!rules.empty()) {
        stream->write('m');
        for (ModelRule *rule : rules)
            rule->saveRuleData(stream);
    }
    for (auto &entry : mVariants) {
        // After the name come current, max, the randomize flag as a short, the pool size and the
        // pool. With current 2, max 3 and a random pool of 1 and 3 that is 2, 3, 1, 2, 1, 3. The
        // reader takes them in this order and these widths, so both must change together.
        const SpeciesVariantInfo &info = entry.second;
        stream->write('v');
        stream->write(entry.first);
        const unsigned int numbers[2] = {unsigned(info.current), unsigned(info.max)};
        stream->write(numbers, 2);
        const short flag = info.randomize ? 1 : 0;
        stream->write(&flag, 1);
        const unsigned int count = unsigned(info.pool.size());
        stream->write(&count, 1);
        for (int number : info.pool) {
            const unsigned int value = unsigned(number);
            stream->write(&value, 1);
        }
    }
    // Ends the reader's loop. As the last byte it also lets loadSimulationData tell a run cut
    // short from one that does not fit the model.
    stream->write('E');
    return true;
}

bool SimulationData::loadSimulationData(const jovString &path, VisibleModel *model, std::vector<jovString> *errors)
{
    try {
        jovTools::jovBinaryFile file;
        // A pipe or a device is refused without waiting on it.
        if (!file.loadInputBuffer(path)) {
            // Existence is asked first because isFile is false for a missing path as well.
            const QFileInfo info(path.toQString());
            runDataMessage(errors, (!info.exists()   ? "Run file not found: "
                                    : !info.isFile() ? "Run file is not a plain file: "
                                                     : "Run file could not be opened: ")
                                       + path);
            return false;
        }
        const int length = file.getBufferLength();
        if (length == 0) {
            runDataMessage(errors, "Run file is empty: " + path);
            return false;
        }
        // A whole run ends with its end record.
        const bool endRecordLast = file.inputByteAt(length - 1) == 'E';
        // Messages from single records are held back and passed on only when the file is whole but
        // does not fit the model; for damaged or foreign files they would mislead.
        std::vector<jovString> found;
        if (loadFromBuffer(&file, model, &found)) {
            // A run of this model holds at least one of its sites (any that
            // it has), and a day the run can go on from.
            if (!mSites.empty() && mSitesRead == 0) {
                runDataMessage(errors, "Not a run file: " + path);
                return false;
            }
            // The day is named as the program counts days: a day stored
            // as -5 is told as -5, not as the unsigned number of its bytes.
            const int day = int(mGlobalTimestep);
            // The day is checked after the load, so on failure the run already holds what was
            // read. A day equal to kLastTimestep is still accepted.
            if (day < 0 || day > kLastTimestep) {
                runDataMessage(errors, "Run file does not fit the model: " + path);
                runDataMessage(errors, "Its day " + jovString::stringFromInt(day)
                                           + (day < 0 ? jovString(" is before the first day a run counts from, 0")
                                                      : " is past the last day a run counts to, "
                                                            + jovString::stringFromInt(kLastTimestep)));
                return false;
            }
            return true;
        }
        // Unknown bytes outrank the other findings: once some were passed over, running into the
        // end no longer shows that a real run was cut short.
        if (mSkippedBytes) {
            runDataMessage(errors, "Not a run file: " + path);
        } else if (file.endMet() || !endRecordLast) {
            runDataMessage(errors, "Run file is cut short: " + path);
        } else {
            runDataMessage(errors, "Run file does not fit the model: " + path);
            for (const jovString &message : found)
                runDataMessage(errors, message);
        }
        return false;
    } catch (...) {
        runDataMessage(errors, "Run file could not be read: " + path);
        return false;
    }
}

bool SimulationData::loadStoredSimulationData(jovTools::jovBinaryObject *object, VisibleModel *model,
                                              std::vector<jovString> *errors)
{
    try {
        // Messages from the records go straight to the caller's list here, without the sorting by
        // cause that loadSimulationData does.
        if (!object || !object->loadInputBuffer()) {
            runDataMessage(errors, "Simulation data not found or opened");
            return false;
        }
        return loadFromBuffer(object, model, errors);
    } catch (...) {
        return false;
    }
}

bool SimulationData::loadFromBuffer(jovTools::jovStreamable *stream, VisibleModel *model,
                                    std::vector<jovString> *errors)
{
    // Exceptions are turned into false here so that the buffer is released and every site is told
    // that loading is over, after a failure as well. The stream must not be null.
    bool ok = false;
    try {
        ok = loadSimData(stream, model, errors);
    } catch (...) {
        ok = false;
    }
    stream->releaseInputBuffer();
    for (auto &entry : mSites)
        entry.second->finishedLoadingData();
    return ok;
}

bool SimulationData::loadSimData(jovTools::jovStreamable *stream, VisibleModel *model, std::vector<jovString> *errors)
{
    // Both findings belong to a single load and are read by loadSimulationData afterwards, so they
    // start afresh each time.
    mSkippedBytes = false;
    mSitesRead = 0;
    if (!stream)
        return false;
    try {
        setGlobalTimestep(stream->readNextUnsignedInt());
        // The loop is left only by 'E', a failed record or an exception. The letter is consumed
        // here, so each reader starts right behind it.
        for (;;) {
            const char tag = stream->readNextChar();
            switch (tag) {
            case 'E':
                return true;
            case 'r': {
                // A run that keeps no tree still reads the block whole, so
                // the records after it are read in step.
                ZylTree scratch;
                if (!(mTree ? mTree : &scratch)->loadTree(stream)) {
                    runDataMessage(errors, "Error loading simulation data tree");
                    return false;
                }
                break;
            }
            case 's': {
                const jovString name = stream->readNextString();
                SimulationSiteImp *running = getSimulationSiteImp(name);
                // The model site is checked before the running site so that the message says which
                // of the two is lacking.
                if (!runDataModelSite(model, name, running)) {
                    runDataMessage(errors, "Error reading simulation data model site " + name);
                    return false;
                }
                if (!running) {
                    runDataMessage(errors, "Error reading simulation data simulation site " + name);
                    return false;
                }
                if (!running->loadData(stream, model)) {
                    runDataMessage(errors, "Error loading simulation data simulation site " + name);
                    return false;
                }
                // Counts only sites read completely; a count of 0 lets loadSimulationData turn
                // away a file that matches no site of the run.
                ++mSitesRead;
                break;
            }
            case 't':
                if (!loadTraitValue(stream)) {
                    runDataMessage(errors, "Error loading simulation data trait value");
                    return false;
                }
                break;
            case 'm':
                // Nothing in the record says how many rules follow; the model's own list decides
                // how much is read.
                for (ModelRule *rule : runDataModelRules(model)) {
                    if (!rule->loadRuleData(stream)) {
                        runDataMessage(errors, "Error loading simulation data model rule data");
                        return false;
                    }
                }
                break;
            case 'v': {
                const jovString name = stream->readNextString();
                const auto it = mVariants.find(name);
                if (it == mVariants.end()) {
                    runDataMessage(errors, "Error loading simulation data variant info");
                    return false;
                }
                SpeciesVariantInfo &info = it->second;
                // The stored pool replaces the one made by addSpeciesVariant; without clearing,
                // its numbers would be handed out twice in a cycle.
                info.pool.clear();
                info.current = int(stream->readNextUnsignedInt());
                info.max = int(stream->readNextUnsignedInt());
                info.randomize = stream->readNextShort() != 0;
                // A cycle hands out every number up to the maximum: one no
                // species uses would make each refill of the pool huge.
                if (info.max < 0 || info.max > kMaxVariantNumber) {
                    runDataMessage(errors, "Error loading simulation data variant info");
                    return false;
                }
                // The size test multiplies in 64 bits on purpose: a count of 1073741824 times 4
                // would wrap to 0 in 32 bits and pass. It must also come before the reserve, which
                // would otherwise ask for memory on the word of a damaged count.
                const unsigned int count = stream->readNextUnsignedInt();
                // Four bytes per number: a count beyond the bytes left is damage.
                if (!stream->hasBytesLeft(qint64(count) * 4)) {
                    runDataMessage(errors, "Error loading simulation data variant info");
                    return false;
                }
                info.pool.reserve(count);
                for (unsigned int i = 0; i < count; ++i)
                    info.pool.push_back(int(stream->readNextUnsignedInt()));
                break;
            }
            default:
                // One unknown byte is passed over and reading goes on with the next. This alone
                // does not fail the load; the flag matters only if the load fails later.
                mSkippedBytes = true;
                break;
            }
        }
    } catch (...) {
        return false;
    }
}

} // namespace ZylModel
