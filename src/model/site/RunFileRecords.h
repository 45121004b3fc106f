#pragma once
// The individual record of a stored run: its stored number, sequences, loci,
// chromosomes and trait values, written by one function and read by the
// other. The reader checks every name against the species and every letter
// against its locus, and checks counts against the bytes left, so damaged
// input fails instead of being stored or exhausting memory.

#include <cstdint>
#include <map>

namespace jovTools {
class jovStreamable;
}

namespace ZylModel {

class IndividualImp;
class SpeciesImp;
class TraitOwnerImp;

namespace RunFile {

// Loaded individuals by the number stored with them.
using LoadedIndividuals = std::map<uint64_t, IndividualImp *>;

// 'a' stored number (not for a gamete), 's' sequences, 'l' loci, 'c'
// chromosomes, 't' trait values, 'e'.
void saveIndividual(jovTools::jovStreamable *stream, IndividualImp *individual);

// Reads one individual record up to its 'e'. With a target the values are
// stored in it and its number entered in the table; without one the record
// is only checked and passed over (sequence lengths then come from the
// species). A gamete record carries one allele and one chromosome copy.
// False on a failed check or a read past the end of the data.
bool loadIndividual(jovTools::jovStreamable *stream, SpeciesImp *species, bool gamete, IndividualImp *target,
                    LoadedIndividuals *table);

// Passes over one trait value record (after its 't') of a trait of the
// list; false for an unknown trait or a read past the end.
bool skipTraitValue(jovTools::jovStreamable *stream, TraitOwnerImp *traits);

// Whether count items of at least itemSize bytes each can still follow.
bool countFits(jovTools::jovStreamable *stream, int64_t count, int itemSize);

} // namespace RunFile
} // namespace ZylModel
