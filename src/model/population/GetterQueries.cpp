/*
 * Asks an InfoGetter for all individuals, one individual or one position, starting from a
 * reference position. Each public query loads a function pointer from its own atomic slot and
 * calls it; the slots start with the functions that cast the getter to its typed form, and
 * install() can replace them. The slots are shared by all threads.
 */
#include "model/population/GetterQueries.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/core/Individual.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/TypedGetter.h"

#include <atomic>

namespace ZylModel {
namespace GetterQueries {

namespace {

// The position as the one reference position; kept per thread, so asking
// allocates nothing once the list has its slot.
const ReferencePositions &referenceAt(const jovTools::jovPosition &position)
{
    // The result refers to the calling thread's single point, so use it at once and do not keep it
    // past the next call.
    thread_local ReferencePoint point;
    return point.at(position);
}

// The engine's own getters answer by default.
void getterAll(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
               Individual *focal, std::vector<Individual *> &found)
{
    if (auto *individuals = typedGetter<IndividualGetter>(getter)) {
        const std::vector<Individual *> &answer = individuals->foundIndividuals(site, referenceAt(position), focal);
        // Appends only; allIndividuals() has already cleared the list. A getter of another kind
        // adds nothing.
        found.insert(found.end(), answer.begin(), answer.end());
    }
}

Individual *getterOne(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                      Individual *focal)
{
    auto *individuals = typedGetter<IndividualGetter>(getter);
    return individuals ? individuals->retrieveOneIndividual(site, referenceAt(position), focal) : nullptr;
}

bool getterPosition(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                    jovTools::jovPosition &out)
{
    auto *positions = typedGetter<PositionGetter>(getter);
    if (!positions)
        return false;
    // The getter receives the address of a local copy, so the caller's position stays as it is.
    jovTools::jovPosition reference = position;
    const std::vector<jovTools::jovPosition> &chosen = positions->chosenPositions(site, &reference);
    if (chosen.empty())
        return false;
    // Only the first chosen position counts. On a false return, out is left untouched.
    out = chosen.front();
    return true;
}

std::atomic<AllIndividuals> sAll{&getterAll};
std::atomic<OneIndividual> sOne{&getterOne};
std::atomic<OnePosition> sPosition{&getterPosition};

} // namespace

// A null argument puts the default back, so no slot ever holds null. The three stores are
// separate: a query on another thread may meet a new function in one slot and an old one in the
// next.
void install(AllIndividuals all, OneIndividual one, OnePosition position)
{
    sAll.store(all ? all : &getterAll);
    sOne.store(one ? one : &getterOne);
    sPosition.store(position ? position : &getterPosition);
}

void allIndividuals(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                    Individual *focal, std::vector<Individual *> &found)
{
    // Cleared before the getter is tested, so a null getter yields an empty list and not the
    // previous answer.
    found.clear();
    AllIndividuals query = sAll.load();
    if (getter && query)
        query(getter, site, position, focal, found);
}

Individual *oneIndividual(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                          Individual *focal)
{
    // Loaded once, so the pointer tested is the one called even if install() runs in between.
    OneIndividual query = sOne.load();
    return getter && query ? query(getter, site, position, focal) : nullptr;
}

bool onePosition(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                 jovTools::jovPosition &out)
{
    OnePosition query = sPosition.load();
    return getter && query && query(getter, site, position, out);
}

// Reports on the first slot only; replacements for the other two queries do not change the answer.
bool allIndividualsByGetters()
{
    return sAll.load() == &getterAll;
}

// Gives -1 both for a null getter and for one that throws, so no exception reaches the caller.
int infoTypeOf(InfoGetter *getter)
{
    if (!getter)
        return -1;
    try {
        return getter->getInfoType();
    } catch (...) {
        return -1;
    }
}

} // namespace GetterQueries
} // namespace ZylModel
