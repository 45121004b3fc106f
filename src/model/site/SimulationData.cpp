#include "model/site/SimulationData.h"

#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/core/Species.h"
#include "model/core/ZylModelException.h"
#include "model/site/ZylTree.h"

#include "jovTools/files/jovBinaryFile.h"
#include "jovTools/files/jovBinaryObject.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;

namespace {
const char *const kRecordMark = "ZylRunData";
const int kRecordVersion = 1;
// A run holds few species; a larger count is a damaged record.
const int kMaxVariantRecords = 100000;
}

SimulationData::SimulationData(TraitOwnerImp *traits, bool withTree)
    : mTraits(traits), mWithTree(withTree), mTree(withTree ? new ZylTree : nullptr)
{
}

SimulationData::~SimulationData()
{
    delete mTree;
    for (auto &entry : mSites) {
        if (entry.first->getSimulationSiteImp() == entry.second)
            entry.first->setSimulationSite(nullptr);
        delete entry.second;
    }
}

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
    for (auto &entry : mSites)
        if (entry.second->getName().IsSameAs(name, true))
            return entry.second;
    return nullptr;
}

jovTools::jovNode *SimulationData::getTreeRoot()
{
    return mTree ? mTree->getRootNode() : nullptr;
}

void SimulationData::setEdgeType(EdgeType type)
{
    mEdgeType = type;
    for (auto &entry : mSites)
        entry.second->setEdgeType(type);
}

SimulationSite *SimulationData::addSite(ModelSiteImp *site, std::list<SpeciesImp *> &species,
                                        std::list<Environment *> &environments, EdgeType edge)
{
    if (!site)
        return nullptr;
    // The model site destroys its current running site when it makes a new
    // one; this run lets go of it first so it is destroyed once.
    for (auto it = mSites.begin(); it != mSites.end(); ++it)
        if (it->first == site) {
            if (site->getSimulationSiteImp() != it->second)
                delete it->second;
            mSites.erase(it);
            break;
        }
    SimulationSiteImp *running = site->makeSimulationSite(species, environments, edge);
    mSites.emplace_back(site, running);
    return running;
}

void SimulationData::addTraitValue(Trait *) {}

void SimulationData::resetTraits() {}

void SimulationData::resetAllSites()
{
    try {
        for (auto &entry : mSites)
            entry.second->reset();
    } catch (const ZylModelException &) {
        throw;
    } catch (...) {
        throw ZylModelException("Error resetting model");
    }
    mGlobalTimestep = 0;
    resetTraits();
}

bool SimulationData::resetSite(const jovString &name)
{
    for (auto &entry : mSites) {
        if (!(entry.second->getName() == name))
            continue;
        try {
            entry.second->reset();
        } catch (...) {
            throw ZylModelException("Error resetting model");
        }
        resetTraits();
        return true;
    }
    return false;
}

void SimulationData::setTreeRoot() {}

void SimulationData::updateTreeLeaves() {}

bool SimulationData::addSpeciesVariant(const jovString &species, bool randomise, int max)
{
    if (max < 0 || hasSpeciesVariant(species))
        return false;
    mVariants.push_back(VariantRecord{species, randomise, max});
    return true;
}

bool SimulationData::hasSpeciesVariant(const jovString &species) const
{
    for (const VariantRecord &record : mVariants) {
        if (record.species == species)
            return true;
    }
    return false;
}

bool SimulationData::storeSimData(jovTools::jovStreamable *out)
{
    if (!out)
        return false;
    try {
        out->write(jovString(kRecordMark));
        const int header[3] = {kRecordVersion, int(mGlobalTimestep), int(mVariants.size())};
        out->write(header, 3);
        for (const VariantRecord &record : mVariants) {
            out->write(record.species);
            out->write(record.randomise ? '1' : '0');
            out->write(&record.max, 1);
        }
        if (mTree) {
            out->write('r');
            mTree->saveTree(out);
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool SimulationData::readRecords(jovTools::jovStreamable &in, std::vector<jovString> *messages)
{
    try {
        if (in.readNextString() != kRecordMark || in.readNextInt() != kRecordVersion)
            return false;
        const int timestep = in.readNextInt();
        const int count = in.readNextInt();
        if (timestep < 0 || count < 0 || count > kMaxVariantRecords)
            return false;
        std::vector<VariantRecord> variants;
        for (int i = 0; i < count; ++i) {
            VariantRecord record;
            record.species = in.readNextString();
            record.randomise = in.readNextChar() == '1';
            record.max = in.readNextInt();
            variants.push_back(record);
        }
        mGlobalTimestep = unsigned(timestep);
        mVariants.swap(variants);
        // The lineage tree follows when the stored run kept one. A run that
        // keeps none still reads it whole (into a scratch tree) so nothing
        // after it is read out of step.
        if (in.getReadPosition() < in.getBufferLength() && in.readNextChar() == 'r') {
            ZylTree scratch;
            if (!(mTree ? mTree : &scratch)->loadTree(&in)) {
                if (messages)
                    messages->push_back("Error loading simulation data tree");
                return false;
            }
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool SimulationData::saveSimulationData(const jovString &path)
{
    jovTools::jovBinaryFile file;
    if (!file.openForOutput(path))
        return false;
    const bool ok = storeSimData(&file);
    file.closeOutputFile();
    return ok;
}

bool SimulationData::loadSimulationData(const jovString &path, VisibleModel *, std::vector<jovString> *messages)
{
    jovTools::jovBinaryFile file;
    if (!file.loadInputBuffer(path)) {
        if (messages)
            messages->push_back("Simulation data not found or opened");
        return false;
    }
    return readRecords(file, messages);
}

bool SimulationData::loadStoredSimulationData(jovTools::jovBinaryObject *object, VisibleModel *,
                                              std::vector<jovString> *messages)
{
    if (!object || !object->loadInputBuffer()) {
        if (messages)
            messages->push_back("Simulation data not found or opened");
        return false;
    }
    return readRecords(*object, messages);
}

} // namespace ZylModel

namespace ZylModel {

// ---- editing the model ----

void SimulationData::restartTreeAfterEdit()
{
    if (!mTree)
        return;
    delete mTree;
    mTree = new ZylTree;
}

bool SimulationData::removeSite(const jovTools::jovString &name, bool force)
{
    for (auto it = mSites.begin(); it != mSites.end(); ++it) {
        if (!(it->second->getName() == name))
            continue;
        if (!force && !it->second->isEmpty())
            return false;
        SimulationSiteImp *running = it->second;
        ModelSiteImp *site = it->first;
        mSites.erase(it);
        running->deleteAllIndividuals();
        if (site && site->getSimulationSiteImp() == running)
            site->setSimulationSite(nullptr);
        delete running;
        restartTreeAfterEdit();
        return true;
    }
    return false;
}

bool SimulationData::changeSiteName(const jovTools::jovString &oldName, const jovTools::jovString &newName)
{
    if (newName.IsEmpty() || getSimulationSite(newName))
        return false;
    for (auto &entry : mSites) {
        if (entry.second->getName() == oldName)
            return entry.second->setName(newName);
    }
    return false;
}

bool SimulationData::removeSpecies(Species *species)
{
    if (!species)
        return true;
    const jovTools::jovString name = species->getName();
    mVariants.erase(std::remove_if(mVariants.begin(), mVariants.end(),
                                   [&name](const VariantRecord &record) { return record.species == name; }),
                    mVariants.end());
    for (auto &entry : mSites)
        entry.second->deleteAllIndividuals(species);
    restartTreeAfterEdit();
    return true;
}

} // namespace ZylModel
