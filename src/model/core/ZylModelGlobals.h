#pragma once
// Small operations the whole engine shares: membership tests, the float
// comparison of threshold rules and searches, parsers of model-file words,
// heading geometry, and probabilistic rounding of fractional counts.

#include "jovTools/text/jovString.h"

#include <algorithm>
#include <list>
#include <map>
#include <vector>

namespace jovTools {
class jovPosition;
}

namespace ZylModel {

class Species;

// How a value is compared with a threshold; Lowest and Highest are not
// comparisons but tell a search which candidate to keep. 7 .. 10 mean nothing.
enum CompareType {
    GreaterThan = 0,
    LessThan = 1,
    EqualTo = 2,
    RoundedEqualTo = 3,
    GreaterThanOrEqualTo = 4,
    LessThanOrEqualTo = 5,
    NotEqualTo = 6,
    Lowest = 11,
    Highest = 12,
};

enum GenderType {
    Male = 0,
    Female = 1,
    EitherGender = 2,
};

// Which side of the searcher a closest-individual search keeps.
enum SearchLimitType {
    NoSearchLimit = 0,
    SearchUp = 1,
    SearchDown = 2,
    SearchRight = 3,
    SearchLeft = 4,
};

class ZylModelGlobals
{
public:
    ZylModelGlobals() = delete;

    // The engine's half and full turn, in radians.
    static constexpr double HALF_TURN = 3.1415926538;
    static constexpr double FULL_TURN = 6.2831853076;
    static constexpr float QUARTER_TURN = 1.5707964f;

    // The individual's species is one of the entries (pointer equality); false
    // for a null individual or an empty vector. Written for any individual type
    // that answers getSpecies().
    template <class IndividualType>
    static bool individualIsOfSpecies(IndividualType *individual, const std::vector<Species *> &species)
    {
        if (individual == nullptr)
            return false;
        Species *own = individual->getSpecies();
        return std::find(species.begin(), species.end(), own) != species.end();
    }
    // Appends to out, in the order of in, every individual of the given gender;
    // out is not cleared first.
    template <class IndividualType>
    static void getIndividualsOfGender(const std::vector<IndividualType *> &in,
                                       std::vector<IndividualType *> &out, GenderType gender)
    {
        for (IndividualType *individual : in) {
            if (individual != nullptr && individual->getGender() == gender)
                out.push_back(individual);
        }
    }

    static bool stringInVector(const jovTools::jovString &s, const std::vector<jovTools::jovString> &v);
    // Index of the first equal entry, -1 when none.
    static int stringIndexInVector(const jovTools::jovString &s, const std::vector<jovTools::jovString> &v);
    static bool stringInList(const jovTools::jovString &s, const std::list<jovTools::jovString> &l);
    static bool intInVector(int value, const std::vector<int> &v);
    // Every entry divided by the sum of all; a sum that is zero or not finite
    // gives zeros (no entry can then be chosen).
    static std::vector<double> makeSumToUnity(const std::vector<double> &values);

    // a is the value under test, b the threshold.
    static bool compareFloats(float a, float b, CompareType type);

    // True and out set when the species is a key of the map.
    static bool getSpeciesNumber(const std::map<Species *, float> &numbers, Species *species, float &out);

    // Heading of (dx, dy), in (-half turn, half turn].
    static float getAngleWithXAxis(float dx, float dy);
    static float getSpeed(float vx, float vy);
    // Wraps the angle once towards (-half turn, half turn].
    static float correctAngle(float angle);
    // Turns from current towards target the short way round, by at most maxTurn.
    static float turnToward(float current, float target, float maxTurn);
    // Turns from current towards the heading opposite target.
    static float turnAway(float current, float target, float maxTurn);

    static GenderType getGenderFromString(const jovTools::jovString &word);
    static CompareType getCompareTypeFromString(const jovTools::jovString &word);
    static SearchLimitType getSearchLimitFromString(const jovTools::jovString &word);

    // Truncates, then adds 1 when the fraction is at least one half (so negative
    // numbers come back truncated toward zero).
    static int roundNumber(float x);
    // "Aa" gives "aA"; one character comes back unchanged; other lengths give "".
    static jovTools::jovString switchAlleles(const jovTools::jovString &alleles);
    // The whole part, plus 1 with a probability equal to the positive fraction
    // (one uniform draw exactly when the fraction is above 0).
    static int getProbabilisticIntFromFloat(float x);

    // Ends of a rod of the given length centred on a point at an angle. Only x
    // and y of the outputs are written.
    static void calculateEndPoints(const jovTools::jovPosition &centre, float length, float angle,
                                   jovTools::jovPosition &plusEnd, jovTools::jovPosition &minusEnd);
    static void calculatePlusEnd(const jovTools::jovPosition &centre, float length, float angle,
                                 jovTools::jovPosition &plusEnd);
    static void calculateMinusEnd(const jovTools::jovPosition &centre, float length, float angle,
                                  jovTools::jovPosition &minusEnd);
};

} // namespace ZylModel
