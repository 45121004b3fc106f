/*
 * Loads a yes-or-no question over a list of getters from XML and answers it for an individual at
 * its site. Loading gathers the getters, checks that their kinds suit the operator, then looks for
 * three two-getter pairs whose parts are kept for quicker answers. The general route builds one
 * Subject in readersValue and lets holds walk the list, fetching values through truthOf, numberOf,
 * textOf and countOf. The state pair also remembers the last few texts it met, and resolvePlan
 * turns that memory, or the trait number pair, into a plan that stays good while the model's
 * change count stands still.
 */
#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/ComparisonValue.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/core/ZylModelException.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetterValues.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Getter kinds (InfoGetter::getInfoType).
constexpr int IndividualKind = 0;
constexpr int PositionKind = 1;
constexpr int TruthKind = 2;
constexpr int NumberKind = 3;
constexpr int SpeciesKind = 4;
constexpr int SiteKind = 5;
constexpr int TextKind = 6;

struct TypeName
{
    const char *word;
    Comparison::Type type;
};

// Every word a type is read from; the first word of a type is the one it is
// written with.
const TypeName kTypeNames[] = {
    {"=", Comparison::Equal},
    {"=I", Comparison::EqualWhole},
    {"!=", Comparison::NotEqual},
    {"more", Comparison::More},
    {">", Comparison::More},
    {"less", Comparison::Less},
    {"<", Comparison::Less},
    {"more than or equal to", Comparison::MoreOrEqual},
    {">=", Comparison::MoreOrEqual},
    {"less than or equal to", Comparison::LessOrEqual},
    {"<=", Comparison::LessOrEqual},
    {"and", Comparison::And},
    {"or", Comparison::Or},
    {"empty", Comparison::Empty},
    {"not empty", Comparison::NotEmpty},
};

// "=I" is left out although it takes the same kinds of getter: it is answered by equal, which
// rounds both sides, and it never forms a count pair.
bool isOrdering(Comparison::Type type)
{
    return type == Comparison::More || type == Comparison::Less || type == Comparison::MoreOrEqual ||
           type == Comparison::LessOrEqual;
}

// The type that holds for (y, x) exactly when the type holds for (x, y),
// NaN included.
Comparison::Type turnedRound(Comparison::Type type)
{
    // Only the sides are swapped, the sense is not negated: "3 < x" becomes "x > 3", and for x = 3
    // both are false. Turning More into LessOrEqual would negate it instead and give the wrong
    // answer for equal values and for NaN.
    switch (type) {
    case Comparison::More:
        return Comparison::Less;
    case Comparison::Less:
        return Comparison::More;
    case Comparison::MoreOrEqual:
        return Comparison::LessOrEqual;
    case Comparison::LessOrEqual:
        return Comparison::MoreOrEqual;
    default:
        // The remaining types read the same from either side, so they need no turning.
        return type;
    }
}

// Whether a getter of the kind may take part in a comparison of the type
// whose first getter is of the kind first.
bool kindFits(Comparison::Type type, int kind, int first)
{
    switch (type) {
    case Comparison::More:
    case Comparison::Less:
    case Comparison::EqualWhole:
    case Comparison::MoreOrEqual:
    case Comparison::LessOrEqual:
        // An individual getter may stand where a number is wanted because orderValue reads it as
        // the count of individuals it finds.
        return kind == NumberKind || kind == IndividualKind;
    case Comparison::Equal:
    case Comparison::NotEqual:
        // Equality needs one kind throughout the list. The test for kind >= 0 refuses getters
        // without a kind, which would otherwise match each other at -1.
        return kind == first && kind >= 0;
    case Comparison::And:
    case Comparison::Or:
        return kind == TruthKind;
    case Comparison::Empty:
    case Comparison::NotEmpty:
        return true;
    }
    return false;
}

// The kind of a getter; -1 for one that has none.
int kindOf(InfoGetter *getter)
{
    try {
        return getter->getInfoType();
    } catch (const ZylModelException &) {
        // A getter that throws here is not dropped: with -1 it still fits "empty" and "not empty",
        // and kindFits refuses it for the other types.
        return -1;
    }
}

} // namespace

// The reference list is built once and points at the member mAroundPoint, so countOf only has to
// overwrite the point to move the search. The pointer stays good because a comparison cannot be
// copied.
Comparison::Comparison(VisibleModel *model) : InfoGetter("Comparison", jovString(), model), mAround(1, &mAroundPoint)
{
}

Comparison::~Comparison()
{
    // Getters found in the scope are left alone here, since they belong to their rules; deleting
    // them too would free them twice.
    for (InfoGetter *getter : mOwned)
        delete getter;
}

void Comparison::resetGetter()
{
    InfoGetter::resetGetter();
    for (InfoGetter *getter : mOwned)
        getter->resetGetter();
}

void Comparison::addToResetPlan(GetterResetPlan &plan, bool)
{
    // The comparison's own answer is computed at every call; its reset
    // reaches the getters defined here, each through resetGetter.
    for (InfoGetter *getter : mOwned)
        getter->addToResetPlan(plan, true);
}

const char *Comparison::typeWord(Type type)
{
    // The search stops at the first row of the type, so a comparison read from ">" is written back
    // as "more". Reordering the table changes what is written.
    for (const TypeName &name : kTypeNames)
        if (name.type == type)
            return name.word;
    return "=";
}

bool Comparison::typeFromWord(const jovString &word, Type &type)
{
    for (const TypeName &name : kTypeNames) {
        if (word.IsSameAs(name.word, false)) {
            type = name.type;
            return true;
        }
    }
    return false;
}

Comparison *Comparison::loadComparison(jovXMLElement *element, VisibleModel *model,
                                       std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors,
                                       const std::vector<InfoGetter *> &scopeGetters)
{
    if (!element)
        return nullptr;
    // Problems are dropped when the caller gave no error list, but they still decide whether the
    // load succeeds.
    auto report = [errors](const jovString &text) {
        if (errors)
            errors->push_back(text);
    };

    auto *comparison = new Comparison(model);
    bool valid = true;
    for (jovXMLElement *child : element->getChildren(jovString("InfoGetter"))) {
        const jovString text = child->getValue(false);
        jovString trimmed = text;
        trimmed.TrimSurroundingWhitespace();
        Compared entry;
        // Children, or text that is blank, mean the getter is defined inside this element; any
        // other text is taken as the id of a getter in scope.
        if (!child->getAllChildren().empty() || trimmed.IsEmpty()) {
            entry.getter = InfoGetter::loadGetter(child, model, pendingLinks, errors);
            if (entry.getter) {
                entry.owned = true;
                // Ownership is recorded at once, so that deleting the comparison on a later
                // failure also frees the getters loaded so far.
                comparison->mOwned.push_back(entry.getter);
                // Names in its parameters resolve and let go with ours.
                comparison->addSubParameterOwner(entry.getter);
            }
        } else {
            for (InfoGetter *getter : scopeGetters) {
                if (getter && getter->getID() == text) {
                    entry.getter = getter;
                    break;
                }
            }
        }
        if (!entry.getter) {
            report("Could not find the info getter " + text + " needed for one of the comparisons");
            // Loading goes on after a missing getter so that one pass reports the problems of the
            // whole comparison; the comparison is thrown away further down.
            valid = false;
            continue;
        }
        // The kind and the typed views are worked out once here so that answering needs no casts.
        // A view is null when the getter is not of that base, and the readers below allow for
        // that.
        entry.kind = kindOf(entry.getter);
        entry.comparison = dynamic_cast<Comparison *>(entry.getter);
        entry.truthGetter = dynamic_cast<BooleanGetter *>(entry.getter);
        entry.numberGetter = dynamic_cast<NumericalGetter *>(entry.getter);
        entry.textGetter = dynamic_cast<StringGetter *>(entry.getter);
        entry.individualGetter = dynamic_cast<IndividualGetter *>(entry.getter);
        comparison->mCompared.push_back(entry);
    }

    if (jovXMLElement *typeElement = element->getFirstChild("ComparisonType")) {
        const jovString word = typeElement->getValue(false);
        if (!typeFromWord(word, comparison->mType)) {
            comparison->mType = Equal;
            report("Comparison type " + word + " not recognized in one of the comparisons");
        }
    } else {
        comparison->mType = Equal;
        report("No comparison type given for one of the comparisons. Using =");
    }

    if (comparison->mCompared.empty()) {
        report("One of the comparisons does not contain any values to compare");
        delete comparison;
        return nullptr;
    }

    // The front entry exists because an empty list has returned already. For "=" over kinds 3, 3
    // and 6 the first two fit, the third does not, and the whole comparison is refused.
    const int first = comparison->mCompared.front().kind;
    for (const Compared &entry : comparison->mCompared) {
        if (!kindFits(comparison->mType, entry.kind, first)) {
            report("The types of the info getters used in one of the comparisons do not all match each other");
            valid = false;
        }
    }
    if (!valid) {
        delete comparison;
        return nullptr;
    }
    // The three searches read mType and mCompared, so they have to come after both are final. At
    // most one of them succeeds, because they ask for different kinds: two texts, two numbers, or
    // individuals with a number.
    comparison->findStatePair();
    comparison->findTraitNumberPair();
    comparison->findCountPair();
    return comparison;
}

// Built once per question and passed down by reference, so the choice of readers is looked up once
// and stays the same for every getter the question asks.
struct Comparison::Subject
{
    Individual *individual;
    SimulationSite *site;
    IndividualImp *imp;
    SimulationSiteImp *siteImp;
    const GetterAnswers &answers;
    // Whether the reader of the kind is the engine's own, which asks the
    // typed getter; the typed getter is then asked here directly.
    bool directTruth;
    bool directNumber;
    bool directText;
    bool directCount;
};


// A nested comparison is asked directly whichever reader is installed, with the individual and
// site as they were given. On the direct path a getter that is no BooleanGetter counts as true.
bool Comparison::truthOf(const Compared &entry, const Subject &subject)
{
    if (entry.comparison)
        return entry.comparison->getValue(subject.individual, subject.site);
    if (subject.directTruth)
        return entry.truthGetter ? entry.truthGetter->getValue(subject.imp, subject.siteImp) : true;
    return subject.answers.truth(entry.getter, subject.individual, subject.site);
}

// On the direct path a getter that is no NumericalGetter counts as 0.
float Comparison::numberOf(const Compared &entry, const Subject &subject)
{
    if (subject.directNumber)
        return entry.numberGetter ? entry.numberGetter->getValue(subject.imp, subject.siteImp) : 0.0f;
    return subject.answers.number(entry.getter, subject.individual, subject.site);
}

// Returns a reference, not a copy, so the text may change when the same getter is asked again;
// equal takes a copy for that case. The empty fallback is static so that the reference outlives
// the call.
const jovString &Comparison::textOf(const Compared &entry, const Subject &subject)
{
    if (subject.directText) {
        static const jovString none;
        return entry.textGetter ? entry.textGetter->getValueRef(subject.imp, subject.siteImp) : none;
    }
    return subject.answers.text(entry.getter, subject.individual, subject.site);
}

// Gives the number an ordering works on: a numeric answer as it is, or a count turned into a
// float, which is exact up to 16777216. The load check lets no other kind into an ordering.
float Comparison::orderValue(const Compared &entry, const Subject &subject)
{
    if (entry.kind == NumberKind)
        return numberOf(entry, subject);
    if (entry.kind == IndividualKind)
        return float(countOf(entry, subject));
    return 0.0f;
}

int Comparison::countOf(const Compared &entry, const Subject &subject)
{
    if (!subject.directCount)
        return subject.answers.individualCount(entry.getter, subject.individual, subject.site);
    // As the engine's reader: the search around the focal individual,
    // which it leaves out; nothing without one.
    if (!entry.individualGetter || !subject.individual)
        return 0;
    // The point must be written before the search runs, because mAround refers to this member and
    // would otherwise still describe the individual asked about last.
    mAroundPoint = subject.individual->getPosition();
    return int(entry.individualGetter->foundIndividuals(subject.siteImp, mAround, subject.individual).size());
}

bool Comparison::equal(const Compared &a, const Compared &b, const Subject &subject)
{
    const GetterAnswers &answers = subject.answers;
    // The left getter's kind picks how both sides are read. That is enough for "=" and "!=", whose
    // getters were all held to one kind at load.
    switch (a.kind) {
    case TruthKind: {
        const bool x = truthOf(a, subject);
        return x == truthOf(b, subject);
    }
    case NumberKind: {
        const float x = numberOf(a, subject);
        const float y = orderValue(b, subject);
        // "=I" compares the two values after rounding, so numbers differing only by a small
        // fraction can match. Plain "=" compares the floats exactly, and a NaN equals nothing,
        // itself included.
        if (mType == EqualWhole)
            return jovRound(x) == jovRound(y);
        return x == y;
    }
    case SpeciesKind: {
        // Species, like sites below, are compared by address, so two getters that both answer null
        // count as equal.
        Species *x = answers.species(a.getter, subject.individual, subject.site);
        return x == answers.species(b.getter, subject.individual, subject.site);
    }
    case SiteKind: {
        ModelSite *x = answers.site(a.getter, subject.individual, subject.site);
        return x == answers.site(b.getter, subject.individual, subject.site);
    }
    case TextKind: {
        // Both answers are read in place; the same getter on both sides
        // keeps its first answer aside before it is read again.
        if (a.getter == b.getter) {
            const jovString first = textOf(a, subject);
            return comparisonvalue::sameText(first, textOf(b, subject));
        }
        const jovString &x = textOf(a, subject);
        return comparisonvalue::sameText(x, textOf(b, subject));
    }
    default:
        // Individuals and positions are never equal to anything.
        return false;
    }
}

// Tells whether a getter has nothing to give. Through the default case a truth, a number or a
// getter without a kind always counts as empty, so "not empty" never holds for a list containing
// one.
bool Comparison::isEmptyValue(const Compared &entry, const Subject &subject)
{
    const GetterAnswers &answers = subject.answers;
    Individual *individual = subject.individual;
    SimulationSite *site = subject.site;
    switch (entry.kind) {
    case IndividualKind:
        return !answers.hasIndividual(entry.getter, individual, site);
    case PositionKind:
        return !answers.hasPosition(entry.getter, individual, site);
    case SpeciesKind:
        return answers.species(entry.getter, individual, site) == nullptr;
    case SiteKind:
        return answers.site(entry.getter, individual, site) == nullptr;
    case TextKind:
        return textOf(entry, subject).IsEmpty();
    default:
        // Truths and numbers have no value to be missing.
        return true;
    }
}

void Comparison::findStatePair()
{
    // The fields are cleared first so that each early return leaves the comparison plainly without
    // this pair; callers test the getter for null.
    mStateGetter = nullptr;
    mStateConstant = nullptr;
    mStateTrait = nullptr;
    mStateText = nullptr;
    if ((mType != Equal && mType != NotEqual) || mCompared.size() != 2)
        return;
    if (mCompared[0].kind != TextKind || mCompared[1].kind != TextKind)
        return;
    // Only the two kinds themselves: their answers are known exactly.
    for (int first = 0; first < 2; ++first) {
        InfoGetter *state = mCompared[size_t(first)].getter;
        InfoGetter *constant = mCompared[size_t(1 - first)].getter;
        // The exact dynamic type is compared, where a dynamic_cast would also accept a derived
        // class that may answer differently. Both orders are tried, and since "=" and "!=" are
        // symmetric the type needs no turning.
        if (typeid(*state) == typeid(SpeciesDiscreteTraitValueGetter) &&
            typeid(*constant) == typeid(StringConstantGetter)) {
            mStateGetter = static_cast<SpeciesDiscreteTraitValueGetter *>(state);
            mStateConstant = static_cast<StringConstantGetter *>(constant);
            mStateTrait = mStateGetter->traitParameter();
            mStateText = mStateConstant->constantParameter();
            return;
        }
    }
}

void Comparison::findTraitNumberPair()
{
    mTraitNumberGetter = nullptr;
    mNumberConstant = nullptr;
    mNumberTrait = nullptr;
    mNumberValue = nullptr;
    mTraitNumberType = Equal;
    if (!isOrdering(mType) && mType != Equal && mType != EqualWhole && mType != NotEqual)
        return;
    if (mCompared.size() != 2 || mCompared[0].kind != NumberKind || mCompared[1].kind != NumberKind)
        return;
    // Only the two kinds themselves: their answers are known exactly.
    for (int first = 0; first < 2; ++first) {
        InfoGetter *trait = mCompared[size_t(first)].getter;
        InfoGetter *constant = mCompared[size_t(1 - first)].getter;
        if (typeid(*trait) == typeid(SpeciesQuantTraitValueGetter) &&
            typeid(*constant) == typeid(NumberConstantGetter)) {
            mTraitNumberGetter = static_cast<SpeciesQuantTraitValueGetter *>(trait);
            mNumberConstant = static_cast<NumberConstantGetter *>(constant);
            mNumberTrait = mTraitNumberGetter->traitParameter();
            mNumberValue = mNumberConstant->constantParameter();
            // The stored type always has the trait on the left. For "5 less trait" the constant
            // comes first, so first is 1 and Less is turned into More: trait > 5.
            mTraitNumberType = first == 0 ? mType : turnedRound(mType);
            return;
        }
    }
}

void Comparison::findCountPair()
{
    mCountGetter = nullptr;
    mCountConstant = nullptr;
    mCountType = Equal;
    // Only orderings qualify, so "=I" between a search and a number is left to the general route.
    if (!isOrdering(mType) || mCompared.size() != 2)
        return;
    for (int first = 0; first < 2; ++first) {
        const Compared &count = mCompared[size_t(first)];
        InfoGetter *constant = mCompared[size_t(1 - first)].getter;
        if (count.kind != IndividualKind || mCompared[size_t(1 - first)].kind != NumberKind)
            continue;
        // A null from blockCounter means the search cannot be counted this way, and the loop moves
        // on to the other order.
        AreaSingleSpecIndivGetter *counter = AreaSingleSpecIndivGetter::blockCounter(count.getter);
        if (counter && typeid(*constant) == typeid(NumberConstantGetter)) {
            mCountGetter = counter;
            mCountConstant = static_cast<NumberConstantGetter *>(constant)->constantParameter();
            // With the constant written first, "3 >= search" is kept as count <= 3.
            mCountType = first == 0 ? mType : turnedRound(mType);
            return;
        }
    }
}

// Answers with the strongest use found. Other ends the search at once, while CountOnly is only
// noted, because a later entry or a nested comparison may still use the same getter in another
// way.
Comparison::GetterUse Comparison::useOf(const InfoGetter *getter) const
{
    GetterUse use = GetterUse::None;
    for (const Compared &entry : mCompared) {
        if (entry.comparison) {
            const GetterUse inner = entry.comparison->useOf(getter);
            if (inner == GetterUse::Other)
                return inner;
            if (inner == GetterUse::CountOnly)
                use = inner;
        }
        if (entry.getter != getter)
            continue;
        // The count pair's other side is a number constant, so the getter
        // is its count.
        if (entry.getter != mCountGetter)
            return GetterUse::Other;
        use = GetterUse::CountOnly;
    }
    return use;
}

AreaSingleSpecIndivGetter *Comparison::ownedCountGetter() const
{
    // Without a count pair mCountGetter is null and no entry matches, as load stores only entries
    // that have a getter.
    for (const Compared &entry : mCompared)
        if (entry.owned && entry.getter == mCountGetter)
            return mCountGetter;
    return nullptr;
}

// The slow path for a state not yet remembered: it compares the texts, stores the answer as the
// newest entry and renews the keys that depend on the entries.
bool Comparison::compareAndRememberState(const jovString &state)
{
    const jovString &constant = mStateText->getString();
    // Keys are addresses of text data, so a constant with the same characters at another address
    // also counts as new. That costs a few repeated compares but never gives a wrong answer.
    if (comparisonvalue::textKey(constant) != mRememberedConstantKey) {
        // Another constant: what was remembered is about the old one.
        mRememberedConstant = constant;
        // The key is taken from the copy held here, whose data stays alive, so no other text can
        // come to sit at that address while the key is in use.
        mRememberedConstantKey = comparisonvalue::textKey(mRememberedConstant);
        for (unsigned i = 0; i < kRememberedStates; ++i) {
            mRememberedKeys[i] = nullptr;
            mRememberedTexts[i] = jovString();
        }
        // quickValue resolves with the new constant.
        mPlanGeneration = 0;
    }
    // Equality of the texts is matched against what the type wants: for "!=" and differing texts
    // this is false == false, so the comparison holds.
    const bool answer = comparisonvalue::sameText(state, constant) == (mType == Equal);
    // The newest text goes first and the oldest is forgotten: the texts a
    // run keeps meeting are mostly those its rules set last, so a lookup
    // finds them with the fewest compares. Moving a text keeps its data,
    // so the keys move with their texts.
    for (unsigned i = kRememberedStates - 1; i > 0; --i) {
        // Swapping from the back carries the oldest text to the front: A B C D becomes A B D C,
        // then A D B C, then D A B C. The new state then replaces D, leaving the new one, A, B, C.
        std::swap(mRememberedTexts[i], mRememberedTexts[i - 1]);
        mRememberedKeys[i] = mRememberedKeys[i - 1];
        mRememberedAnswers[i] = mRememberedAnswers[i - 1];
    }
    mRememberedTexts[0] = state;
    // Taken from the stored copy, after the assignment, so that the key belongs to data this
    // object keeps alive.
    mRememberedKeys[0] = comparisonvalue::textKey(mRememberedTexts[0]);
    mRememberedAnswers[0] = answer;
    findKeysAnswering();
    return answer;
}

void Comparison::findKeysAnswering()
{
    // For each answer, the newest entry holding it whose key no newer entry
    // has (a lookup stops at the newest entry of a key).
    for (const bool answer : {false, true}) {
        // Starts from the comparison's own address, which no text's data can have, so a caller
        // testing a key against it gets no false match when no entry qualifies.
        mKeyAnswering[answer] = this;
        for (unsigned i = 0; i < kRememberedStates; ++i) {
            const void *key = mRememberedKeys[i];
            // Skips an entry hidden by a newer one with the same key. For keys P Q R S with the
            // answers false, true, true, false, the result is P for false and Q for true.
            if (std::find(mRememberedKeys, mRememberedKeys + i, key) != mRememberedKeys + i)
                continue;
            if (mRememberedAnswers[i] == answer) {
                mKeyAnswering[answer] = key;
                break;
            }
        }
    }
}

void Comparison::resolveQuickIfStale()
{
    if (mPlanGeneration != modelChangeGeneration())
        resolvePlan();
}

unsigned char Comparison::quickPlan(const Trait *&trait, uint32_t &slot)
{
    // Must come before the copies below, since resolving may replace all three values. With kind 0
    // the caller gets a null trait and slot 0.
    resolveQuickIfStale();
    trait = mPlanTrait;
    slot = mPlanSlot;
    return mPlanKind;
}

// Works out afresh which pair can be answered without a call and returns whether one can. It is
// kept out of line because it runs only when the plan is stale, while its callers may be on the
// per-step path.
[[gnu::noinline]] bool Comparison::resolvePlan()
{
    mPlanKind = 0;
    mPlanTrait = nullptr;
    if (mStateGetter) {
        const Trait *trait = mStateTrait->getTrait();
        // The constant's texts must be the ones remembered: a state met
        // before is then answered from them.
        if (engineReadersInUse(TextReader) && trait && mStateTrait->getSpecies() && mRememberedConstantKey &&
            comparisonvalue::textKey(mStateText->getString()) == mRememberedConstantKey) {
            mPlanKind = 1;
            mPlanTrait = trait;
        }
    } else if (mTraitNumberGetter) {
        // Nothing has to be remembered for this pair, so it can be planned before its first
        // question.
        const Trait *trait = mNumberTrait->getTrait();
        if (engineReadersInUse(NumberReader) && trait && mNumberTrait->getSpecies()) {
            mPlanKind = 2;
            mPlanTrait = trait;
        }
    }
    mPlanSlot = mPlanTrait ? mPlanTrait->slotHint() : 0;
    // Stamped even when no plan was found, so that a comparison that cannot be planned does not
    // try again until the change count moves.
    mPlanGeneration = modelChangeGeneration();
    return mPlanKind != 0;
}

bool Comparison::getValue(Individual *individual, SimulationSite *site)
{
    return valueFor(individual, site);
}

bool Comparison::readersValue(Individual *individual, SimulationSite *site)
{
    const GetterAnswers &answers = getterAnswers();
    const Subject subject{individual,
                          site,
                          behaviorIndividual(individual),
                          behaviorSite(site),
                          answers,
                          engineReadersInUse(TruthReader),
                          engineReadersInUse(NumberReader),
                          engineReadersInUse(TextReader),
                          engineReadersInUse(CountReader)};
    return holds(subject);
}

bool Comparison::holds(const Subject &subject)
{
    const size_t count = mCompared.size();
    if (count == 0)
        return true;
    // Handled before the test for a single getter, because these two types judge each getter by
    // itself and a list of one is a real question for them. Every getter must agree.
    if (mType == Empty || mType == NotEmpty) {
        const bool wantEmpty = mType == Empty;
        for (const Compared &entry : mCompared)
            if (isEmptyValue(entry, subject) != wantEmpty)
                return false;
        return true;
    }
    if (count == 1)
        return true;

    // Only neighbours are compared. "less" over 1, 3, 2 fails at 3 < 2, while "!=" over 1, 2, 1
    // holds although the first and last are equal. A getter in the middle is asked once for each
    // of its two pairs.
    for (size_t i = 0; i + 1 < count; ++i) {
        const Compared &a = mCompared[i];
        const Compared &b = mCompared[i + 1];
        bool pairHolds = false;
        if (isOrdering(mType)) {
            // If either value is NaN, all four orderings are false and the list fails.
            const float x = orderValue(a, subject);
            const float y = orderValue(b, subject);
            switch (mType) {
            case More:
                pairHolds = x > y;
                break;
            case Less:
                pairHolds = x < y;
                break;
            case MoreOrEqual:
                pairHolds = x >= y;
                break;
            default:
                // Only LessOrEqual reaches this, as isOrdering lets in just the four types.
                pairHolds = x <= y;
                break;
            }
        } else if (mType == Equal || mType == EqualWhole) {
            pairHolds = equal(a, b, subject);
        } else if (mType == NotEqual) {
            // Being the plain negation of equal, this holds for whatever equal refuses: a NaN on
            // either side, or two individuals or positions.
            pairHolds = !equal(a, b, subject);
        } else {
            // Both are asked, whatever the first answers.
            const bool x = truthOf(a, subject);
            const bool y = truthOf(b, subject);
            pairHolds = mType == And ? (x && y) : (x || y);
        }
        if (!pairHolds)
            return false;
    }
    return true;
}

jovXMLElement *Comparison::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("Comparison");
    element->addElement(new jovXMLElement("ComparisonType", typeWord(mType)));
    if (!getName().IsEmpty())
        element->addElement(new jovXMLElement("Nickname", getName()));
    // The getters are written in list order, because both the orderings and the choice of
    // neighbouring pairs depend on it.
    for (const Compared &entry : mCompared) {
        if (entry.owned)
            element->addElement(entry.getter->makeXMLRepresentation());
        else
            element->addElement(new jovXMLElement("InfoGetter", entry.getter->getID()));
    }
    return element;
}

} // namespace ZylModel
