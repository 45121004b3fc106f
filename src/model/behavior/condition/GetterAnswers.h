#pragma once
// How comparisons read the answer of a getter of each kind (InfoGetter's
// getInfoType: 0 individuals, 1 positions, 2 a truth, 3 a number, 4 a
// species, 5 a site, 6 a text). The readers in use by default ask the
// engine's typed getters about the focal individual (the individual and
// position searches look around its position, leaving it out); a getter of
// another class gives its kind's base answer: true, 0, none, an empty text,
// nobody found and no position. Tests install fixed readers.
//
// Readers run per individual per step: they must not allocate on the common
// path.

#include "jovTools/text/jovString.h"

namespace ZylModel {

class InfoGetter;
class Individual;
class ModelSite;
class SimulationSite;
class Species;

struct GetterAnswers
{
    bool (*truth)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    float (*number)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    Species *(*species)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    ModelSite *(*site)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    // Read in place: the text stays valid until the getter is read again.
    const jovTools::jovString &(*text)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    // How many individuals an individual getter finds.
    int (*individualCount)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    // Whether an individual getter chooses somebody.
    bool (*hasIndividual)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
    // Whether a position getter chooses a position.
    bool (*hasPosition)(InfoGetter *getter, Individual *individual, SimulationSite *site) = nullptr;
};

// The readers in use; every entry is set.
const GetterAnswers &getterAnswers();
// Installs the readers; an entry left null keeps the base answer.
void installGetterAnswers(const GetterAnswers &answers);
// The engine's own readers (those in use until others are installed): a
// reader may ask the typed getter itself while its entry is still this one.
const GetterAnswers &baseGetterAnswers();

// One bit per reader of GetterAnswers, for engineReadersInUse.
enum GetterReader : unsigned {
    TruthReader = 1u << 0,
    NumberReader = 1u << 1,
    SpeciesReader = 1u << 2,
    SiteReader = 1u << 3,
    TextReader = 1u << 4,
    CountReader = 1u << 5,
    HasIndividualReader = 1u << 6,
    HasPositionReader = 1u << 7,
};

namespace getterreaders {
// The bits of the readers in use that are the engine's own; kept by
// installGetterAnswers.
extern unsigned engineReaderBits;
} // namespace getterreaders

// Whether every reader named (GetterReader bits) is the engine's own at
// present: what comparing getterAnswers() with baseGetterAnswers() entry
// by entry answers, as one load on the per-step path.
inline bool engineReadersInUse(unsigned readers)
{
    return (getterreaders::engineReaderBits & readers) == readers;
}

} // namespace ZylModel
