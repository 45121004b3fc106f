// The stored-run reader must survive any bytes: it answers true or false,
// never crashes, never reads past the end, and a run it accepts is written
// back and read again into the very same bytes.
//
// The run is read into a small world: sites "A" and "B", species "Fish"
// (diploid, an unlinked locus, two loci on a sex chromosome, a sequence, a
// quantitative, a discrete and a list trait), a site trait, a model-level
// trait, a discrete grid environment on "A", a variant counter and a lineage
// tree. When the first corpus folder is empty, a run of this world with a
// few individuals is written there as the seed.
#include "model/core/EngineAlert.h"
#include "model/core/VisibleModel.h"
#include "model/organism/AlleleImp.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/files/jovBinaryObject.h"
#include "jovTools/spatial/jovRect.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace ZylModel;
using jovTools::jovString;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
void noAlert(const jovString &, const jovString &) {}

class FuzzModel : public VisibleModel, public TraitOwnerImp
{
public:
    ModelSite *getModelSite(const jovString &name) override
    {
        for (ModelSiteImp *site : sites)
            if (site->getName() == name)
                return site;
        return nullptr;
    }
    void registerParameterOwner(ParameterOwnerImp *) override {}
    void removeParameterOwner(ParameterOwnerImp *) override {}
    bool getConstructingTree() override { return true; }
    std::vector<ModelSiteImp *> sites;
};

LocusImp *fuzzLocus(const char *name, const std::vector<char> &letters, ChromosomeImp *chromosome, bool onY)
{
    std::vector<AlleleImp> alleles;
    for (char letter : letters)
        alleles.emplace_back(letter, jovString(), nullptr, 1.0f);
    std::vector<AlleleImp *> pointers;
    for (AlleleImp &allele : alleles)
        pointers.push_back(&allele);
    return new LocusImp(name, NoMutation, pointers, {}, chromosome, onY);
}

Trait *fuzzTrait(TraitOwnerImp &owner, const char *name, int kind)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = kind;
    info.initType = DefaultValueInit;
    info.defaultValue = 1.0f;
    info.states = {"Red", "Blue"};
    info.defaultState = "Red";
    return owner.addTrait(&info, -1);
}

struct FuzzWorld
{
    FuzzWorld()
    {
        model.sites.push_back(new ModelSiteImp("A", true, jovTools::jovRect(0, 100, 0, 50), true, 10.0f,
                                               ReflectingEdge, jovTools::RungaKutta, 1.0f));
        model.sites.push_back(new ModelSiteImp("B", true, jovTools::jovRect(0, 40, 0, 40), true, 10.0f,
                                               ReflectingEdge, jovTools::RungaKutta, 1.0f));
        LocusImp *unlinked = fuzzLocus("A", {'A', 'a'}, nullptr, true);
        LocusImp *xOnly = fuzzLocus("Xb", {'N', 'B', 'b'}, nullptr, false);
        LocusImp *xy = fuzzLocus("Xr", {'R', 'r'}, nullptr, true);
        auto *sex = new ChromosomeImp("X", 100.0f, 50.0f, {{xOnly, 10.0f}, {xy, 20.0f}}, true, 60.0f);
        xOnly->setChromosome(sex);
        xy->setChromosome(sex);
        fish.addChromosome(sex);
        fish.addLocus(unlinked);
        fish.addLocus(xOnly);
        fish.addLocus(xy);
        const std::vector<char> bases = {'A', 'C', 'G', 'T'};
        fish.addSequence(new SequenceImp("S", NoMutation, 0.0f, 4, nullptr, &bases, false));
        fuzzTrait(fish, "Weight", QuantTraitType);
        fuzzTrait(fish, "Colour", DiscreteTraitType);
        fuzzTrait(fish, "Sizes", QuantListTraitType);
        fuzzTrait(fish, "Friends", IndividualTraitType);
        fuzzTrait(*model.sites[0], "Rain", QuantTraitType);
        fuzzTrait(model, "Carbon", QuantTraitType);
        terrain.addState("Water");
        terrain.addState("Land");
    }

    std::unique_ptr<SimulationData> makeRun()
    {
        auto run = std::make_unique<SimulationData>(&model, true);
        for (Trait *trait : model.TraitOwnerImp::getAllTraits())
            run->addTraitValue(trait);
        run->resetTraits();
        std::list<SpeciesImp *> species{&fish};
        std::list<Environment *> environments;
        for (ModelSiteImp *site : model.sites)
            run->addSite(site, species, environments, ReflectingEdge);
        run->getSimulationSiteImp("A")->createGridEnvironmentLayer(&terrain, 10.0f, 5, 10);
        run->addSpeciesVariant("Fish", true, 3);
        return run;
    }

    std::string seed()
    {
        std::unique_ptr<SimulationData> run = makeRun();
        SimulationSiteImp *a = run->getSimulationSiteImp("A");
        for (int i = 0; i < 3; ++i) {
            jovTools::jovPosition where(5.0f + 30.0f * float(i), 10.0f + float(i));
            a->createIndividual(&fish, where, i == 2);
        }
        jovTools::jovPosition where(3, 3);
        run->getSimulationSiteImp("B")->createIndividual(&fish, where, false);
        a->setEnvValueAtRowCol(&terrain, 1, 2, 1, true);
        run->setTreeRoot();
        run->setGlobalTimestep(12);
        return stored(*run);
    }

    static std::string stored(SimulationData &run)
    {
        jovTools::jovBinaryObject out("run");
        run.storeSimData(&out);
        out.loadInputBuffer();
        std::string bytes;
        while (out.getReadPosition() < out.getBufferLength())
            bytes.push_back(out.readNextChar());
        return bytes;
    }

    FuzzModel model;
    SpeciesImp fish{"Fish"};
    DiscreteEnvironmentImp terrain{"Terrain", GridLayer, 10.0f};
};

FuzzWorld &world()
{
    static FuzzWorld *shared = new FuzzWorld;
    return *shared;
}

// Reads the bytes into a fresh run; the bytes that run stores, or nothing
// when it refused them.
bool readRun(const std::string &bytes, std::string *storedAgain)
{
    std::unique_ptr<SimulationData> run = world().makeRun();
    jovTools::jovBinaryObject in("fuzz");
    if (!bytes.empty())
        in.write(bytes.data(), int(bytes.size()));
    std::vector<jovString> errors;
    const bool ok = run->loadStoredSimulationData(&in, &world().model, &errors);
    if (ok && storedAgain)
        *storedAgain = FuzzWorld::stored(*run);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    setEngineAlertHandler(&noAlert);
    // The seed goes into the first corpus folder when it is empty.
    for (int i = 1; i < *argc; ++i) {
        const char *arg = (*argv)[i];
        if (arg[0] == '-')
            continue;
        QDir folder(QString::fromLocal8Bit(arg));
        if (folder.exists() && folder.entryList(QDir::Files).isEmpty()) {
            const std::string seed = world().seed();
            QFile file(folder.filePath("seed-run"));
            if (file.open(QIODevice::WriteOnly))
                file.write(seed.data(), qint64(seed.size()));
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    std::string first;
    if (!readRun(bytes, &first))
        return 0;
    // An accepted run is written whole: reading what it wrote gives it back.
    std::string second;
    if (!readRun(first, &second) || first != second)
        __builtin_trap();
    return 0;
}
