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

#include <vector>

namespace ZylModel {

class Individual;
class SimulationSite;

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

    // Whether the comparison holds for the individual at its site.
    bool getValue(Individual *individual, SimulationSite *site);

    Type getType() const { return mType; }
    int getNumComparedGetters() const { return int(mCompared.size()); }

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
        bool owned = false;
    };

    bool truthOf(const Compared &entry, Individual *individual, SimulationSite *site);
    float orderValue(const Compared &entry, Individual *individual, SimulationSite *site);
    bool equal(const Compared &a, const Compared &b, Individual *individual, SimulationSite *site);
    bool isEmptyValue(const Compared &entry, Individual *individual, SimulationSite *site);

    Type mType = Equal;
    std::vector<InfoGetter *> mOwned;
    std::vector<Compared> mCompared;
};

} // namespace ZylModel
