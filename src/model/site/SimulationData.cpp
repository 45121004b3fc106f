#include "model/site/SimulationData.h"

#include "jovTools/util/jovBinaryFile.h"
#include "jovTools/util/jovBinaryObject.h"

namespace ZylModel {

using jovTools::jovString;

namespace {
const char *const kRecordMark = "ZylRunData";
const int kRecordVersion = 1;
// A run holds few species; a larger count is a damaged record.
const int kMaxVariantRecords = 100000;
}

SimulationData::SimulationData(TraitOwnerImp *traits, bool withTree) : mTraits(traits), mWithTree(withTree) {}

SimulationData::~SimulationData() = default;

SimulationSite *SimulationData::addSite(ModelSiteImp *, std::list<SpeciesImp *> &, std::list<Environment *> &,
                                        EdgeType)
{
    return nullptr;
}

void SimulationData::addTraitValue(Trait *) {}

void SimulationData::resetTraits() {}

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
    } catch (...) {
        return false;
    }
    return true;
}

bool SimulationData::readRecords(jovTools::jovStreamable &in)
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
    return readRecords(file);
}

bool SimulationData::loadStoredSimulationData(jovTools::jovBinaryObject *object, VisibleModel *,
                                              std::vector<jovString> *messages)
{
    if (!object || !object->loadInputBuffer()) {
        if (messages)
            messages->push_back("Simulation data not found or opened");
        return false;
    }
    return readRecords(*object);
}

} // namespace ZylModel
