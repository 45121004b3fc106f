/*
 * Decides by weighted random draws which species settles on a site and which one takes an
 * individual's place, and converts these tables to and from XML. Weights pass through scale()
 * before they are stored, and roulette() relies on that when it walks the running sum. An empty
 * species pointer in a row is a valid outcome meaning nobody, and both doSettlement and
 * doSuccessionForIndividual act on it.
 */
#include "model/siterule/Succession.h"

#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

Succession::Succession(int maxGridSquareDensity, int maxSettlers, const std::vector<Species *> &densitySpecies)
    : mDensitySpecies(densitySpecies)
{
    // Values out of range leave the member defaults in place, so the density limit is at least 1
    // and the settler count is never negative.
    if (maxGridSquareDensity > 0)
        mMaxGridSquareDensity = maxGridSquareDensity;
    if (maxSettlers >= 0)
        mMaxSettlers = maxSettlers;
    // Unknown names reach this list as null entries; only real species go on to the grid square
    // search.
    for (Species *species : mDensitySpecies)
        if (species)
            mCounted.push_back(species);
}

Succession::~Succession() = default;

// Turns weights into shares of their sum, in place: 1 and 3 become 0.25 and 0.75. An empty or
// zero-sum table is turned down before the division and keeps its values.
bool Succession::scale(std::vector<SpeciesProb> &probabilities)
{
    float sum = 0.0f;
    for (const SpeciesProb &row : probabilities)
        sum += row.probability;
    if (probabilities.empty() || sum == 0.0f)
        return false;
    for (SpeciesProb &row : probabilities)
        row.probability /= sum;
    return true;
}

bool Succession::setSettlementProbabilityVector(std::vector<SpeciesProb> &probabilities)
{
    if (!scale(probabilities))
        return false;
    mSettlement = probabilities;
    return true;
}

bool Succession::setSuccessionProbabilityVector(Species *species, std::vector<SpeciesProb> &probabilities)
{
    if (!scale(probabilities))
        return false;
    // Replaces an earlier table of the same species; a refused table returned above and left the
    // earlier one in force.
    mSuccession[species] = probabilities;
    return true;
}

std::vector<SpeciesProb> Succession::getSuccessionProbabilityVector(Species *species) const
{
    const auto it = mSuccession.find(species);
    return it == mSuccession.end() ? std::vector<SpeciesProb>() : it->second;
}

Species *Succession::roulette(const std::vector<SpeciesProb> &rows)
{
    const float r = Draws::random01();
    float sum = 0.0f;
    for (const SpeciesProb &row : rows) {
        sum += row.probability;
        // The strict comparison keeps a row of probability 0 from being chosen, even for a draw of
        // exactly 0.
        if (sum > r)
            return row.species;
    }
    return nullptr;
}

Species *Succession::getSuccessionSpecies(Species *species)
{
    const auto it = mSuccession.find(species);
    if (it == mSuccession.end())
        return species;
    return roulette(it->second);
}

bool Succession::doSuccessionForIndividual(IndividualImp *individual, SimulationSiteImp *site)
{
    if (!individual || !site)
        return true;
    Species *own = individual->getSpecies();
    Species *next = getSuccessionSpecies(own);
    // Drawing its own species leaves the individual untouched, with its state, instead of
    // replacing it by a new one.
    if (next == own)
        return true;
    // The position is copied before the deletion, since the individual must not be used after it.
    jovPosition position = individual->getPosition();
    site->deleteIndividual(individual);
    // No species drawn means the individual is removed without a successor.
    if (next) {
        Individual *made = site->createIndividual(next, position, EitherGender, false);
        // A successor that is already dead on creation is taken off the site again; the answer is
        // still false because the original is gone.
        if (made && !made->isAlive())
            site->deleteIndividual(made);
    }
    return false;
}

void Succession::doSettlement(SimulationSiteImp *site)
{
    if (!site)
        return;
    // Counts tries and not settlers: a full square or a draw of nobody uses up a try.
    for (int i = 0; i < mMaxSettlers; ++i) {
        jovPosition position;
        site->getRandomPosition(position);
        int count = 0;
        // With no species to count, the count stays 0 and the square always has room, because the
        // limit is at least 1.
        if (!mCounted.empty()) {
            mFound.clear();
            // Only the density species fill a square; individuals of other species there do not
            // block a settler.
            site->getIndividualsOnGridSquare(position, mFound, mCounted);
            count = int(mFound.size());
        }
        if (count >= mMaxGridSquareDensity)
            continue;
        if (Species *species = roulette(mSettlement))
            site->createIndividual(species, position, EitherGender, false);
    }
}

jovXMLElement *Succession::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Succession");
    element->addElement(new jovXMLElement("MaxSettlers", jovString::stringFromInt(mMaxSettlers)));
    element->addElement(new jovXMLElement("MaxGridSquareDensity", jovString::stringFromInt(mMaxGridSquareDensity)));
    for (Species *species : mDensitySpecies)
        if (species)
            element->addElement(new jovXMLElement("DensitySpeciesName", species->getName()));
    auto addRow = [](jovXMLElement *parent, const char *tag, const SpeciesProb &row) {
        auto *rowElement = new jovXMLElement(tag);
        rowElement->addElement(new jovXMLElement("Species", row.species->getName()));
        rowElement->addElement(new jovXMLElement("Probability", jovString::stringFromFloat(row.probability)));
        parent->addElement(rowElement);
    };
    for (const SpeciesProb &row : mSettlement)
        if (row.species)
            addRow(element, "SettlementProbability", row);
    // The tables by species name: the same model always writes the same file
    // (the map's own order follows where the species sit in memory).
    std::vector<std::pair<jovString, const std::vector<SpeciesProb> *>> tables;
    for (const auto &entry : mSuccession)
        if (entry.first)
            tables.emplace_back(entry.first->getName(), &entry.second);
    std::stable_sort(tables.begin(), tables.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    for (const auto &entry : tables) {
        auto *table = new jovXMLElement("SpeciesSuccessionProbability");
        table->addElement(new jovXMLElement("Species", entry.first));
        for (const SpeciesProb &row : *entry.second)
            if (row.species)
                addRow(table, "SuccessionProbability", row);
        element->addElement(table);
    }
    return element;
}

// Builds the succession in the order limits, settlement table, replacement tables. The caller owns
// the result, and null comes back only for a null element.
Succession *Succession::fromXML(jovXMLElement *element, VisibleModel *model, std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    auto findSpecies = [&](const jovString &name) -> Species * {
        Species *species = model ? model->getSpecies(name) : nullptr;
        if (!species && errors)
            errors->push_back("Succession species name not recognized: " + RuleSupport::literal(name));
        return species;
    };
    // Stored as ints: a number beyond them is refused (the default stays).
    auto intChild = [&](const char *name, int fallback) {
        long read = fallback;
        readStoredInteger(element, name, INT_MIN, INT_MAX, read, "the succession", errors);
        return int(read);
    };
    std::vector<Species *> density;
    for (jovXMLElement *child : element->getChildren(jovString("DensitySpeciesName")))
        density.push_back(findSpecies(child->getValue(false)));
    // The fallbacks repeat the constructor's defaults, so a missing child and an out-of-range
    // value lead to the same limits.
    auto *succession = new Succession(intChild("MaxGridSquareDensity", 1), intChild("MaxSettlers", 10), density);
    auto readRow = [&](jovXMLElement *rowElement) {
        SpeciesProb row;
        row.species = findSpecies(RuleSupport::childValue(rowElement, "Species"));
        jovXMLElement *probability = rowElement->getFirstChild(jovString("Probability"));
        // A row without a probability gets weight 0 and so is never drawn.
        row.probability = probability ? float(probability->getFloatValue()) : 0.0f;
        return row;
    };
    std::vector<SpeciesProb> settlement;
    for (jovXMLElement *child : element->getChildren(jovString("SettlementProbability")))
        settlement.push_back(readRow(child));
    if (!settlement.empty())
        succession->setSettlementProbabilityVector(settlement);
    // Rows are read even when the table's own species is unknown, so that unknown names inside
    // them are reported too; the table itself is then dropped.
    for (jovXMLElement *table : element->getChildren(jovString("SpeciesSuccessionProbability"))) {
        Species *species = findSpecies(RuleSupport::childValue(table, "Species"));
        std::vector<SpeciesProb> rows;
        for (jovXMLElement *child : table->getChildren(jovString("SuccessionProbability")))
            rows.push_back(readRow(child));
        if (species)
            succession->setSuccessionProbabilityVector(species, rows);
    }
    return succession;
}

} // namespace ZylModel
