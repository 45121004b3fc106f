#include "model/behavior/condition/Comparison.h"

#include "model/behavior/condition/GetterAnswers.h"
#include "model/core/ZylModelException.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/xml/jovXMLElement.h"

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

bool isOrdering(Comparison::Type type)
{
    return type == Comparison::More || type == Comparison::Less || type == Comparison::MoreOrEqual ||
           type == Comparison::LessOrEqual;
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
        return kind == NumberKind || kind == IndividualKind;
    case Comparison::Equal:
    case Comparison::NotEqual:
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
        return -1;
    }
}

} // namespace

Comparison::Comparison(VisibleModel *model) : InfoGetter("Comparison", jovString(), model) {}

Comparison::~Comparison()
{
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
        if (!child->getAllChildren().empty() || trimmed.IsEmpty()) {
            entry.getter = InfoGetter::loadGetter(child, model, pendingLinks, errors);
            if (entry.getter) {
                entry.owned = true;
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
            valid = false;
            continue;
        }
        entry.kind = kindOf(entry.getter);
        entry.comparison = dynamic_cast<Comparison *>(entry.getter);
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
    return comparison;
}

bool Comparison::truthOf(const Compared &entry, Individual *individual, SimulationSite *site)
{
    if (entry.comparison)
        return entry.comparison->getValue(individual, site);
    return getterAnswers().truth(entry.getter, individual, site);
}

float Comparison::orderValue(const Compared &entry, Individual *individual, SimulationSite *site)
{
    if (entry.kind == NumberKind)
        return getterAnswers().number(entry.getter, individual, site);
    if (entry.kind == IndividualKind)
        return float(getterAnswers().individualCount(entry.getter, individual, site));
    return 0.0f;
}

bool Comparison::equal(const Compared &a, const Compared &b, Individual *individual, SimulationSite *site)
{
    const GetterAnswers &answers = getterAnswers();
    switch (a.kind) {
    case TruthKind:
        return truthOf(a, individual, site) == truthOf(b, individual, site);
    case NumberKind: {
        const float x = answers.number(a.getter, individual, site);
        const float y = orderValue(b, individual, site);
        if (mType == EqualWhole)
            return jovRound(x) == jovRound(y);
        return x == y;
    }
    case SpeciesKind:
        return answers.species(a.getter, individual, site) == answers.species(b.getter, individual, site);
    case SiteKind:
        return answers.site(a.getter, individual, site) == answers.site(b.getter, individual, site);
    case TextKind: {
        // Both answers are read in place; the same getter on both sides
        // keeps its first answer aside before it is read again.
        if (a.getter == b.getter) {
            const jovString first = answers.text(a.getter, individual, site);
            return first == answers.text(b.getter, individual, site);
        }
        return answers.text(a.getter, individual, site) == answers.text(b.getter, individual, site);
    }
    default:
        // Individuals and positions are never equal to anything.
        return false;
    }
}

bool Comparison::isEmptyValue(const Compared &entry, Individual *individual, SimulationSite *site)
{
    const GetterAnswers &answers = getterAnswers();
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
        return answers.text(entry.getter, individual, site).IsEmpty();
    default:
        // Truths and numbers have no value to be missing.
        return true;
    }
}

bool Comparison::getValue(Individual *individual, SimulationSite *site)
{
    const size_t count = mCompared.size();
    if (count == 0)
        return true;
    if (mType == Empty || mType == NotEmpty) {
        const bool wantEmpty = mType == Empty;
        for (const Compared &entry : mCompared)
            if (isEmptyValue(entry, individual, site) != wantEmpty)
                return false;
        return true;
    }
    if (count == 1)
        return true;

    for (size_t i = 0; i + 1 < count; ++i) {
        const Compared &a = mCompared[i];
        const Compared &b = mCompared[i + 1];
        bool holds = false;
        if (isOrdering(mType)) {
            const float x = orderValue(a, individual, site);
            const float y = orderValue(b, individual, site);
            switch (mType) {
            case More:
                holds = x > y;
                break;
            case Less:
                holds = x < y;
                break;
            case MoreOrEqual:
                holds = x >= y;
                break;
            default:
                holds = x <= y;
                break;
            }
        } else if (mType == Equal || mType == EqualWhole) {
            holds = equal(a, b, individual, site);
        } else if (mType == NotEqual) {
            holds = !equal(a, b, individual, site);
        } else {
            // Both are asked, whatever the first answers.
            const bool x = truthOf(a, individual, site);
            const bool y = truthOf(b, individual, site);
            holds = mType == And ? (x && y) : (x || y);
        }
        if (!holds)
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
    for (const Compared &entry : mCompared) {
        if (entry.owned)
            element->addElement(entry.getter->makeXMLRepresentation());
        else
            element->addElement(new jovXMLElement("InfoGetter", entry.getter->getID()));
    }
    return element;
}

} // namespace ZylModel
