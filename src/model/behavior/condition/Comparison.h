#pragma once
// A yes-or-no question over two or more information getters: whether a
// number is more than another, whether two texts are equal, whether a search
// found nobody. A comparison is itself a getter with a truth for its answer
// (kind 2). Its element:
//   "ComparisonType"  the operator word ("=" when missing or unknown)
//   "InfoGetter"*     with text only: a getter in scope by its id;
//                     with children: a getter defined here (owned)
// Every operator but "empty" and "not empty" holds for a list when it holds
// for each consecutive pair; a list of one getter holds always.

#include "model/rule/InfoGetter.h"

#include <cstdint>
#include <vector>

namespace ZylModel {

class AreaSingleSpecIndivGetter;
class BooleanGetter;
class FloatParameter;
class Individual;
class IndividualGetter;
class IndividualImp;
class NumberConstantGetter;
class NumericalGetter;
class SimulationSite;
class SimulationSiteImp;
class SpeciesDiscreteTraitValueGetter;
class SpeciesQuantTraitValueGetter;
class SpeciesTraitParameter;
class StringConstantGetter;
class StringGetter;
class Trait;

class Comparison : public InfoGetter
{
public:
    enum Type {
        More = 0,
        Less = 1,
        Equal = 2,
        EqualWhole = 3,
        MoreOrEqual = 4,
        LessOrEqual = 5,
        NotEqual = 6,
        And = 7,
        Or = 8,
        Empty = 9,
        NotEmpty = 10,
    };

    explicit Comparison(VisibleModel *model);
    ~Comparison() override;
    Comparison(const Comparison &) = delete;
    Comparison &operator=(const Comparison &) = delete;

    // A truth.
    int getInfoType() override { return 2; }
    // Forgets the answers of the getters defined here; referenced getters
    // belong to their rules, which reset them. addToResetPlan adds the same
    // getters, so a kind cannot change what it reaches.
    void resetGetter() final;
    void addToResetPlan(GetterResetPlan &plan, bool always) final;
    // "Comparison": the type's word, then each compared getter (its whole
    // element when defined here, else an element holding its id).
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Whether the comparison holds for the individual at its site. The two
    // common pairs (a state with a text constant, a trait number with a
    // number constant) are answered directly while the engine's own readers
    // are in use; everything else goes through the readers.
    bool getValue(Individual *individual, SimulationSite *site);
    // getValue's answer made in the caller, for the engine's own callers on
    // the per-step path (defined in ComparisonValue.h).
    inline bool valueFor(Individual *individual, SimulationSite *site);
    // valueFor's answer when it is at hand without a call (the engine's own
    // individual and readers, a state already met or a trait number, each
    // slot where its trait's hint says): 1 holds, 0 does not, -1 not known
    // here (valueFor answers then). Defined in ComparisonValue.h.
    inline int quickValue(Individual *individual);
    // Resolves what quickValue reads when the engine's change count moved
    // since it was resolved (quickValue answers -1 until then).
    void resolveQuickIfStale();
    // What quickValue reads, resolved first when stale: 0 when it does not
    // answer, 1 for the state pair, 2 for the trait number pair, with the
    // trait and the index of its slot.
    unsigned char quickPlan(const Trait *&trait, uint32_t &slot);
    // The state pair's remembered answer for a state whose text data is at
    // the key: 1 holds, 0 does not, -1 not remembered.
    inline int rememberedStateAnswer(const void *key) const;
    // A key rememberedStateAnswer answers with the given answer (the first
    // remembered entry of its key holds it), the newest such; a key equal to
    // it is answered so without the lookup. Never a text's key when no
    // entry qualifies.
    const void *rememberedKeyAnswering(bool answer) const { return mKeyAnswering[answer]; }
    // The trait number pair's answer for the trait's number (its getter
    // keeps the number as its last value).
    inline bool traitNumberAnswer(float number);
    // The trait number pair's parts: the trait's getter, the constant and
    // the type as it applies with the trait's number on the left (null when
    // the comparison is not that pair).
    SpeciesQuantTraitValueGetter *traitNumberGetter() const { return mTraitNumberGetter; }
    FloatParameter *traitNumberConstant() const { return mNumberValue; }
    Type traitNumberType() const { return mTraitNumberType; }
    // The count pair's parts when the comparison is that pair (valueFor
    // answers it through the search's countAround while the engine's count
    // and number readers are in use): the search, the constant and the type
    // as it applies with the count on the left. Null otherwise.
    AreaSingleSpecIndivGetter *countPairGetter() const
    {
        return mStateGetter || mTraitNumberGetter ? nullptr : mCountGetter;
    }
    FloatParameter *countPairConstant() const { return mCountConstant; }
    Type countPairType() const { return mCountType; }

    Type getType() const { return mType; }
    int getNumComparedGetters() const { return int(mCompared.size()); }

    // How the comparison (with the comparisons it compares) asks a getter:
    // not at all, only for the count of its count pair (countHolds), or in
    // any other way.
    enum class GetterUse { None, CountOnly, Other };
    GetterUse useOf(const InfoGetter *getter) const;
    // The count pair's search when the comparison defines it (owns it):
    // nothing but this comparison holds it then. Null otherwise.
    AreaSingleSpecIndivGetter *ownedCountGetter() const;

    // The word a type is written with.
    static const char *typeWord(Type type);
    // The type a word names (case ignored); false when none does.
    static bool typeFromWord(const jovTools::jovString &word, Type &type);

    // The comparison a "Comparison" element describes, or null (with the
    // problems in the errors). Ids are looked up in the scope from the front.
    static Comparison *loadComparison(jovTools::jovXMLElement *element, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &pendingLinks,
                                      std::vector<jovTools::jovString> *errors,
                                      const std::vector<InfoGetter *> &scopeGetters);

private:
    struct Compared
    {
        InfoGetter *getter = nullptr;
        int kind = -1;
        // Set when the getter is itself a comparison.
        Comparison *comparison = nullptr;
        // The getter as the typed base its kind reads, found once at load
        // (null when it is not one): asked directly while the engine's own
        // readers are installed, with the same answers.
        BooleanGetter *truthGetter = nullptr;
        NumericalGetter *numberGetter = nullptr;
        StringGetter *textGetter = nullptr;
        IndividualGetter *individualGetter = nullptr;
        bool owned = false;
    };

    // What one question is about: the focal individual and its site, as
    // given and as the engine's own classes, and the readers in use.
    struct Subject;

    // What getValue answers through the readers.
    bool readersValue(Individual *individual, SimulationSite *site);
    // Sets the state pair when the comparison is one.
    void findStatePair();
    // Sets the trait number pair when the comparison is one.
    void findTraitNumberPair();
    // Sets the count pair when the comparison is one.
    void findCountPair();
    // The answer for the count pair, as holds() gives it.
    inline bool countHolds(Individual *individual, SimulationSite *site);
    // The answer for the trait number pair, as holds() gives it.
    inline bool traitNumberHolds(Individual *individual);
    // The answer for the state pair given the state: from the texts met
    // before when the state shares the data of one of them, else compared
    // (and remembered).
    inline bool stateAnswer(const jovTools::jovString &state);
    bool compareAndRememberState(const jovTools::jovString &state);
    bool holds(const Subject &subject);
    bool truthOf(const Compared &entry, const Subject &subject);
    float numberOf(const Compared &entry, const Subject &subject);
    const jovTools::jovString &textOf(const Compared &entry, const Subject &subject);
    float orderValue(const Compared &entry, const Subject &subject);
    // How many individuals an individual getter finds.
    int countOf(const Compared &entry, const Subject &subject);
    bool equal(const Compared &a, const Compared &b, const Subject &subject);
    bool isEmptyValue(const Compared &entry, const Subject &subject);

    Type mType = Equal;
    std::vector<InfoGetter *> mOwned;
    std::vector<Compared> mCompared;
    // Set when the comparison is "=" or "!=" between the state of a species
    // trait and a text constant (in either order): the most common
    // condition, answered by reading the two texts directly.
    SpeciesDiscreteTraitValueGetter *mStateGetter = nullptr;
    StringConstantGetter *mStateConstant = nullptr;
    // Their parameters (each getter's own for its lifetime), read in place.
    SpeciesTraitParameter *mStateTrait = nullptr;
    StringParameter *mStateText = nullptr;
    // The last few state texts compared with the constant and the answers
    // (whether the comparison holds for each):
    // a copy of each is held, so its shared data stays alive and unchanged
    // (anyone changing a text then gets data of its own) and a state with
    // the same data is the same text. Each entry's key is the address of
    // the data of the copy held, the newest first. Forgotten when the
    // constant's data is not the one remembered with them.
    static constexpr unsigned kRememberedStates = 4;
    const void *mRememberedKeys[kRememberedStates] = {};
    bool mRememberedAnswers[kRememberedStates] = {};
    jovTools::jovString mRememberedTexts[kRememberedStates];
    const void *mRememberedConstantKey = nullptr;
    // rememberedKeyAnswering's keys, made again whenever the entries change;
    // the comparison's own address (no text's data) where none qualifies.
    const void *mKeyAnswering[2] = {nullptr, this};
    void findKeysAnswering();
    jovTools::jovString mRememberedConstant;
    // Set when the comparison is an ordering, "=", "=I" or "!=" between a
    // species trait's number and a number constant (in either order):
    // answered by reading the two numbers directly.
    SpeciesQuantTraitValueGetter *mTraitNumberGetter = nullptr;
    NumberConstantGetter *mNumberConstant = nullptr;
    SpeciesTraitParameter *mNumberTrait = nullptr;
    FloatParameter *mNumberValue = nullptr;
    // The type as it applies with the trait's number on the left (an
    // ordering turned round when the constant is written first).
    Type mTraitNumberType = Equal;
    // Set when the comparison is an ordering between how many a block
    // search of one species finds around the focal individual and a number
    // constant (in either order): the count is asked of the search
    // directly (AreaSingleSpecIndivGetter::countAround), the constant read
    // in place.
    AreaSingleSpecIndivGetter *mCountGetter = nullptr;
    FloatParameter *mCountConstant = nullptr;
    // The type as it applies with the count on the left.
    Type mCountType = Equal;
    // What quickValue resolved for one of the two pairs, good while the
    // engine's change count is mPlanGeneration (0: never resolved): the
    // trait and the index of its slot when resolved (checked per individual,
    // which may keep its slots elsewhere). Kind 0: quickValue does not
    // answer; 1: the state pair; 2: the trait number pair. Resolved again
    // after a changed count, a remembered constant replaced, or a slot missed.
    bool resolvePlan();
    unsigned mPlanGeneration = 0;
    unsigned char mPlanKind = 0;
    uint32_t mPlanSlot = 0;
    const Trait *mPlanTrait = nullptr;
    // The focal individual's position as the one reference position of the
    // searches counted here (the list points at the position).
    jovTools::jovPosition mAroundPoint;
    ReferencePositions mAround;
};

} // namespace ZylModel
