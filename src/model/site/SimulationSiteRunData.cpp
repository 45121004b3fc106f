// The site block and the individual record of a stored run.

#include "model/site/RunFileRecords.h"
#include "model/site/SimulationSiteImp.h"

#include "model/core/ZylModelException.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndivLocus.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/ObjectEnvLayer.h"

#include "jovTools/files/jovStreamable.h"
#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

using jovTools::jovStreamable;
using jovTools::jovString;

namespace RunFile {

// Guards every count read from a stream before a loop or allocation relies on it. A negative count
// fails, and the product is formed in 64 bits so a large count cannot wrap. With a count of 3 and
// an item size of 10, at least 30 bytes must remain.
bool countFits(jovStreamable *stream, int64_t count, int itemSize)
{
    return count >= 0 && stream->hasBytesLeft(qint64(count) * qint64(itemSize));
}

namespace {

// Decides whether a record carries a second allele or chromosome copy. The answer is not stored in
// the record, so saving and loading must both derive it here. A gamete has one copy even when its
// species has multiplicity 2.
bool runFileDiploid(SpeciesImp *species, bool gamete)
{
    return !gamete && species->getGeneticMultiplicity() == 2;
}

// Pairs go out in map order, which is the order of the Locus pointers and can differ between runs.
// Each pair therefore carries the locus name, and the reader looks loci up by name.
void writeChromosomeCopy(jovStreamable *stream, const std::map<Locus *, char> &copy)
{
    const int count = int(copy.size());
    stream->write(&count, 1);
    for (const auto &entry : copy) {
        stream->write(entry.first->getName());
        stream->write(entry.second);
    }
}

bool runFileIsBase(char letter)
{
    return letter == 'A' || letter == 'C' || letter == 'G' || letter == 'T' || letter == 'U';
}

// Reads count pairs of locus name and allele, each checked against the
// species; hands each to store.
template <class Store>
bool readChromosomeCopy(jovStreamable *stream, SpeciesImp *species, Store store)
{
    const int count = stream->readNextInt();
    // A pair is at least a zero byte and an allele.
    if (!countFits(stream, count, 2))
        return false;
    for (int i = 0; i < count; ++i) {
        // Both parts of the pair are read before either is checked. When a later pair fails, the
        // earlier ones have already been handed to store, so the caller must discard a target
        // after false.
        Locus *locus = species->getLocus(stream->readNextString());
        const char allele = stream->readNextChar();
        if (!locus || !locus->isAllele(allele))
            return false;
        store(locus, allele);
    }
    return true;
}

} // namespace

// Writes tagged entries ended by 'e', in the layout loadIndividual reads back. Without a species,
// only the number, the trait values and the end mark are written.
void saveIndividual(jovStreamable *stream, IndividualImp *individual)
{
    SpeciesImp *species = individual->getSpeciesImp();
    const bool gamete = individual->isGamete();
    const bool diploid = species && runFileDiploid(species, gamete);
    if (!gamete) {
        // Numbers start at 1, so array index 0 is saved as 1. A gamete gets no number and thus
        // never enters the table of loaded individuals.
        const unsigned int number = unsigned(individual->getIndivArrayIndex() + 1);
        stream->write('a');
        stream->write(&number, 1);
    }
    if (species) {
        for (Sequence *sequence : species->getAllSequences()) {
            const std::vector<char> *bases = individual->getSequence1Ptr(sequence);
            if (!bases)
                continue;
            stream->write('s');
            stream->write(sequence->getName());
            // No length is written. The reader takes it from the target's own sequence, or from
            // the species' sequence when there is no target, so those lengths must match what was
            // saved.
            if (!bases->empty())
                stream->write(bases->data(), int(bases->size()));
        }
        for (Locus *locus : species->getAllLoci()) {
            if (!individual->getIndivLocus(locus))
                continue;
            stream->write('l');
            stream->write(locus->getName());
            stream->write(individual->getAllele1(locus));
            if (diploid)
                stream->write(individual->getAllele2(locus));
        }
        for (Chromosome *chromosome : species->getAllChromosomes()) {
            if (!individual->getIndivChromosome(chromosome))
                continue;
            stream->write('c');
            stream->write(chromosome->getName());
            // The letters for both copies come before the alleles of either copy. The reader
            // depends on this order: letter, second letter if diploid, first copy, second copy if
            // diploid.
            stream->write(individual->getCopy1isX(chromosome) ? 'x' : 'y');
            if (diploid)
                stream->write(individual->getCopy2isX(chromosome) ? 'x' : 'y');
            writeChromosomeCopy(stream, individual->getCopy1AllelesOnChromosome(chromosome));
            if (diploid)
                writeChromosomeCopy(stream, individual->getCopy2AllelesOnChromosome(chromosome));
        }
    }
    individual->saveTraitValues(stream);
    stream->write('e');
}

// Moves the stream past one trait value when there is no individual to receive it. The caller has
// already consumed the 't'. The value has no stored size, so the trait's type must tell how much
// follows the name.
bool skipTraitValue(jovStreamable *stream, TraitOwnerImp *traits)
{
    Trait *trait = traits ? traits->getTrait(stream->readNextString()) : nullptr;
    if (!trait)
        return false;
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        stream->readNextString();
        return true;
    case QuantTraitType:
        stream->readNextFloat();
        return true;
    case PositionTraitType:
        stream->readNextFloat();
        stream->readNextFloat();
        return true;
    // Nothing follows the name for this type, so the stream already stands at the next tag.
    case IndividualTraitType:
        return true;
    case QuantListTraitType: {
        const int count = stream->readNextInt();
        // Each list entry is a 4-byte float, so a count of 5 needs 20 bytes left.
        if (!countFits(stream, count, 4))
            return false;
        for (int i = 0; i < count; ++i)
            stream->readNextFloat();
        return true;
    }
    default:
        return false;
    }
}

// Reads one record up to its 'e'. With a null target it still parses and checks everything against
// the species but stores nothing, which lets the caller step over an individual it could not
// create. On false, a target may be partly filled.
bool loadIndividual(jovStreamable *stream, SpeciesImp *species, bool gamete, IndividualImp *target,
                    LoadedIndividuals *table)
{
    if (!stream || !species)
        return false;
    const bool diploid = runFileDiploid(species, gamete);
    try {
        // The loop has no count of its own. It ends at 'e', at a failed check or through an
        // exception, which the handler below turns into false.
        for (;;) {
            const char tag = stream->readNextChar();
            switch (tag) {
            case 'e':
                return true;
            case 'a': {
                const unsigned int number = stream->readNextUnsignedInt();
                // The number is read even without a target, to keep the stream in step. A repeated
                // number replaces the earlier table entry.
                if (target && table)
                    (*table)[number] = target;
                break;
            }
            case 's': {
                Sequence *sequence = species->getSequence(stream->readNextString());
                if (!sequence)
                    return false;
                std::vector<char> *held = nullptr;
                if (target) {
                    held = target->getSequence1Ptr(sequence);
                    if (!held)
                        return false;
                }
                const int length = held ? int(held->size()) : sequence->getLength();
                // This leaves only the switch: a sequence without bases has nothing after its
                // name, and the loop goes on to the next tag.
                if (length <= 0)
                    break;
                if (!countFits(stream, length, 1))
                    return false;
                // Bases are collected apart from the target, so its sequence is replaced only once
                // every letter has passed. The 'N' filler never reaches it, since each position is
                // overwritten first.
                std::vector<char> bases(size_t(length), 'N');
                for (int i = 0; i < length; ++i) {
                    bases[size_t(i)] = stream->readNextChar();
                    if (!runFileIsBase(bases[size_t(i)]))
                        return false;
                }
                if (held)
                    *held = bases;
                break;
            }
            case 'l': {
                Locus *locus = species->getLocus(stream->readNextString());
                if (!locus)
                    return false;
                // A null holder has two meanings: with no target the entry is being skipped, while
                // a target lacking this locus makes the load fail.
                IndivLocus *holder = target ? target->getIndivLocus(locus) : nullptr;
                if (target && !holder)
                    return false;
                const char first = stream->readNextChar();
                if (!locus->isAllele(first))
                    return false;
                if (holder)
                    holder->setAllele1(first);
                if (diploid) {
                    const char second = stream->readNextChar();
                    if (!locus->isAllele(second))
                        return false;
                    if (holder) {
                        DiploidIndivLocus *pair = target->getDiploidLocus(locus);
                        if (!pair)
                            return false;
                        pair->setAllele2(second);
                    }
                }
                break;
            }
            case 'c': {
                Chromosome *chromosome = species->getChromosome(stream->readNextString());
                if (!chromosome)
                    return false;
                IndivChromosome *holder = target ? target->getIndivChromosome(chromosome) : nullptr;
                if (target && !holder)
                    return false;
                // Stays null for a haploid record or when skipping, so every later use tests it
                // first. It is fetched before the letters are read, so a missing second copy fails
                // before this entry changes the target.
                DiploidIndivChromosome *pair = nullptr;
                if (holder && diploid) {
                    pair = target->getDiploidChromosome(chromosome);
                    if (!pair)
                        return false;
                }
                // Any letter other than 'x' counts as not X.
                const bool firstIsX = stream->readNextChar() == 'x';
                bool secondIsX = true;
                if (diploid)
                    secondIsX = stream->readNextChar() == 'x';
                if (holder)
                    holder->setCopy1Sex(firstIsX);
                if (pair)
                    pair->setCopy2Sex(secondIsX);
                // The pairs must be read even when holder is null, because the second copy or the
                // next tag lies behind them. The lambda then just drops each allele.
                if (!readChromosomeCopy(stream, species, [holder](Locus *locus, char allele) {
                        if (holder)
                            holder->setCopy1Allele(locus, allele);
                    }))
                    return false;
                // The diploid test comes first so that the second read is skipped for a haploid
                // record, which has no second list to consume.
                if (diploid && !readChromosomeCopy(stream, species, [pair](Locus *locus, char allele) {
                        if (pair)
                            pair->setCopy2Allele(locus, allele);
                    }))
                    return false;
                break;
            }
            case 't':
                // Both branches must consume the same bytes after the 't'. One stores the value in
                // the target, the other only steps over it using the species' trait definitions.
                if (target ? !target->loadTraitValue(stream) : !skipTraitValue(stream, species))
                    return false;
                break;
            default:
                break;
            }
        }
    } catch (...) {
        return false;
    }
}

} // namespace RunFile

// ---- the site block ----------------------------------------------------------------

void SimulationSiteImp::saveData(jovStreamable *stream)
{
    if (!stream)
        return;
    stream->write('m');
    const unsigned int timestep = mTimestep;
    stream->write(&timestep, 1);
    for (auto &entry : mSpeciesLists) {
        stream->write('i');
        stream->write(entry.first->getName());
        const int count = int(entry.second.size());
        stream->write(&count, 1);
        for (Individual *one : entry.second) {
            auto *individual = static_cast<IndividualImp *>(one);
            const jovTools::jovPosition where = individual->getPosition();
            const float xy[2] = {where.x, where.y};
            stream->write(xy, 2);
            stream->write(individual->isGamete() ? 'g' : 'n');
            RunFile::saveIndividual(stream, individual);
        }
    }
    // Two passes over the layers: 'v' carries the current cell values, 'a' the initial ones.
    // Inside an individual's record 'a' marks its number instead; the two do not clash because
    // loadIndividual consumes that record through its own 'e'.
    for (const char tag : {'v', 'a'}) {
        for (auto &entry : mGridLayers) {
            stream->write(tag);
            stream->write(entry.first->getName());
            // A layer of another kind is written as tag and name alone. The loader makes the same
            // cast and expects nothing more for such a layer.
            auto *discrete = dynamic_cast<DiscreteGridEnvLayer *>(entry.second);
            if (!discrete)
                continue;
            const int size[2] = {discrete->getGridRowCount(), discrete->getGridColCount()};
            stream->write(size, 2);
            // Cells go out row by row. In a grid of 2 rows and 3 columns, row 1, column 0 is the
            // fourth value, and the loader's loops must keep that order.
            std::vector<short> codes;
            codes.reserve(size_t(size[0]) * size_t(size[1]));
            for (int row = 0; row < size[0]; ++row)
                for (int col = 0; col < size[1]; ++col)
                    codes.push_back(tag == 'v' ? discrete->getValueAtRowCol(row, col)
                                               : discrete->getInitialValueAtRowCol(row, col));
            if (!codes.empty())
                stream->write(codes.data(), int(codes.size()));
        }
    }
    for (auto &entry : mObjectLayers) {
        stream->write('o');
        stream->write(entry.first->getName());
    }
    saveTraitValues(stream);
    stream->write('e');
}

namespace {

// Layers are keyed by pointer, so finding one by its saved name takes a walk through the map.
// Returns null when no name matches.
template <class Layers>
typename Layers::mapped_type siteLayerNamed(const Layers &layers, const jovString &name)
{
    for (auto &entry : layers)
        if (entry.first && entry.first->getName() == name)
            return entry.second;
    return nullptr;
}

} // namespace

// Fills a site that already has its species lists and layers; entries are matched to them by name.
// Returns true only on reaching 'e'. On false, whatever was loaded before the failure stays in
// place.
bool SimulationSiteImp::loadData(jovStreamable *stream, VisibleModel *)
{
    if (!stream)
        return false;
    try {
        for (;;) {
            const char tag = stream->readNextChar();
            switch (tag) {
            case 'e':
                return true;
            case 'm':
                mTimestep = stream->readNextUnsignedInt();
                break;
            case 'i': {
                const jovString name = stream->readNextString();
                SpeciesImp *species = nullptr;
                for (auto &entry : mSpeciesLists)
                    if (entry.first && entry.first->getName() == name)
                        species = static_cast<SpeciesImp *>(entry.first);
                // An unknown species: its records cannot be passed over.
                if (!species)
                    return false;
                const int count = stream->readNextInt();
                // Each record holds at least the position, its kind and 'e'.
                if (!RunFile::countFits(stream, count, 10))
                    return false;
                for (int i = 0; i < count; ++i) {
                    const float x = stream->readNextFloat();
                    const float y = stream->readNextFloat();
                    const bool gamete = stream->readNextChar() == 'g';
                    // Stays null when the position lies outside the bounds, edges included as
                    // inside, or when creation is refused. The record is then still read through,
                    // so the next one starts at the right byte.
                    IndividualImp *made = nullptr;
                    if (x >= mBounds.minPoint.x && x <= mBounds.maxPoint.x && y >= mBounds.minPoint.y &&
                        y <= mBounds.maxPoint.y) {
                        jovTools::jovPosition where(x, y);
                        // Caught here so that one refused individual is dropped; the outer handler
                        // would end the whole load.
                        try {
                            made = static_cast<IndividualImp *>(
                                createIndividual(species, where, GenderType(EitherGender), gamete));
                        } catch (const ZylModelException &) {
                            made = nullptr;
                        }
                    }
                    if (!RunFile::loadIndividual(stream, species, gamete, made, &mLoadedIndividuals)) {
                        if (made) {
                            // Entries pointing at the individual must go before it is deleted, or
                            // the table would keep a dangling pointer. Its number is not known
                            // here, so the search goes by pointer.
                            for (auto it = mLoadedIndividuals.begin(); it != mLoadedIndividuals.end();)
                                it = it->second == made ? mLoadedIndividuals.erase(it) : std::next(it);
                            deleteIndividual(made);
                        }
                        return false;
                    }
                }
                break;
            }
            case 'v':
            case 'a': {
                const jovString name = stream->readNextString();
                GridEnvLayer *layer = siteLayerNamed(mGridLayers, name);
                // Without the layer the record's size is not known.
                if (!layer)
                    return false;
                auto *discrete = dynamic_cast<DiscreteGridEnvLayer *>(layer);
                if (!discrete)
                    break;
                const int rows = stream->readNextInt();
                const int cols = stream->readNextInt();
                // The stored size only serves as a check. Cells carry no coordinates, so a grid of
                // another shape could not be matched to them.
                if (rows != discrete->getGridRowCount() || cols != discrete->getGridColCount())
                    return false;
                DiscreteEnvironmentImp *environment = discrete->getEnvironment();
                for (int row = 0; row < rows; ++row) {
                    for (int col = 0; col < cols; ++col) {
                        const short code = stream->readNextShort();
                        // Current values are set through the site, initial values directly on the
                        // layer.
                        if (tag == 'v')
                            setEnvValueAtRowCol(environment, row, col, code, false);
                        else
                            discrete->setInitialValueAtRowCol(row, col, code);
                    }
                }
                break;
            }
            case 'o':
                // Only the name was saved, and it is read just to reach the next tag.
                stream->readNextString();
                break;
            case 't':
                if (!loadTraitValue(stream))
                    return false;
                break;
            default:
                break;
            }
        }
    } catch (...) {
        return false;
    }
}

// Takes the number as saved, array index plus one, and gives null for one not in the table.
// Lookups work only until finishedLoadingData empties it.
IndividualImp *SimulationSiteImp::getLoadedIndividual(uint64_t number) const
{
    const auto it = mLoadedIndividuals.find(number);
    return it == mLoadedIndividuals.end() ? nullptr : it->second;
}

// Call this after the last lookup by number. The table holds plain pointers, so clearing it leaves
// the individuals themselves in the site.
void SimulationSiteImp::finishedLoadingData()
{
    // Individual-list values are stored without their members, so there is
    // nothing to rebuild from the stored numbers; the table goes.
    mLoadedIndividuals.clear();
}

} // namespace ZylModel
