#pragma once
// The ordered list of trait definitions a species, a site definition or the
// model owns. The only place definitions are created (addTrait, from a
// creation record) and destroyed; it finds, renames, reorders and removes
// them, can keep users from editing traits whose values they changed, and
// reads and writes the owner's "Trait" elements.

#include "model/core/TraitOwner.h"

#include <memory>

namespace ZylModel {

class AlleleToDiscTraitMap;
class AlleleToQuantTraitMap;
class BehaviorRule;
class ParameterOwnerImp;
class TempLinkedParamValue;
class VisibleModel;
struct TraitCreationInfo;

class TraitOwnerImp : public TraitOwner
{
public:
    TraitOwnerImp();
    // Destroys every trait through its own kind.
    ~TraitOwnerImp() override;

    TraitOwnerImp(const TraitOwnerImp &) = delete;
    TraitOwnerImp &operator=(const TraitOwnerImp &) = delete;

    Trait *getTrait(const jovTools::jovString &name) override;
    std::vector<Trait *> getAllTraits() override;
    int getNumberOfTraits() override;
    bool isTraitEditable(const jovTools::jovString &name) override;
    bool changeTraitIndex(int from, int to) override;
    bool changeTraitIndex(const jovTools::jovString &name, int to) override;
    bool changeTraitName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override;
    // Calls cleanUpRemoveTrait, drops the trait from every list of this
    // object and destroys it through its kind. Its initializer and rule,
    // which the model may still hold as registered owners, live on until
    // this list is destroyed.
    void removeTrait(const jovTools::jovString &name) override;
    void removeTrait(int index) override;
    bool hasTrait(Trait *trait) override;
    void addTraitXMLElements(jovTools::jovXMLElement *parent) override;

    // Reads the "Trait" elements in order; true when every one was created.
    virtual bool loadTraits(VisibleModel *model, const std::vector<jovTools::jovXMLElement *> &traitElements,
                            jovTools::jovXMLElement *ownerElement, std::vector<TempLinkedParamValue> &pendingLinks,
                            std::vector<jovTools::jovString> *errors);
    virtual void traitChanged(Trait *trait);
    virtual void traitChanged(const jovTools::jovString &name);
    // Empties the changed traits (only while changes are restricted).
    virtual void reset();
    virtual bool loadDiscreteTrait(const jovTools::jovString &name, VisibleModel *model,
                                   jovTools::jovXMLElement *traitElement,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors);
    virtual bool loadQuantTrait(const jovTools::jovString &name, VisibleModel *model,
                                jovTools::jovXMLElement *traitElement, std::vector<TempLinkedParamValue> &pendingLinks,
                                std::vector<jovTools::jovString> *errors);
    virtual bool loadIndividualTrait(const jovTools::jovString &name, VisibleModel *model,
                                     jovTools::jovXMLElement *traitElement,
                                     std::vector<TempLinkedParamValue> &pendingLinks,
                                     std::vector<jovTools::jovString> *errors);
    virtual bool loadPositionTrait(const jovTools::jovString &name, VisibleModel *model,
                                   jovTools::jovXMLElement *traitElement,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors);
    virtual bool loadQuantListTrait(const jovTools::jovString &name, VisibleModel *model,
                                    jovTools::jovXMLElement *traitElement,
                                    std::vector<TempLinkedParamValue> &pendingLinks,
                                    std::vector<jovTools::jovString> *errors);
    // A plain list has no genetic architecture: both throw "Error creating
    // trait". A species reads maps over its loci.
    virtual bool loadAlleleToDiscTraitMap(jovTools::jovXMLElement *element, AlleleToDiscTraitMap *&map,
                                          std::vector<jovTools::jovString> *errors);
    virtual bool loadAlleleToQuantTraitMap(jovTools::jovXMLElement *element, AlleleToQuantTraitMap *&map,
                                           std::vector<jovTools::jovString> *errors);
    // Creates, checks and inserts a definition (before index when it is a
    // valid index, else at the end). Null when refused; a used or unset name
    // also shows an alert.
    virtual Trait *addTrait(TraitCreationInfo *info, int index);
    // Called before a trait is removed; does nothing here.
    virtual void cleanUpRemoveTrait(Trait *trait);

    bool getRestrictTraitChanges() const { return mRestrictTraitChanges; }
    void setRestrictTraitChanges(bool restrict) { mRestrictTraitChanges = restrict; }

protected:
    // Loads the rule an "InitializingBehaviorRule" element describes; null
    // when it cannot be made. The behaviour-rule reader replaces this.
    virtual BehaviorRule *loadInitializingRule(jovTools::jovXMLElement *element, VisibleModel *model,
                                               std::vector<TempLinkedParamValue> &pendingLinks,
                                               std::vector<jovTools::jovString> *errors);

    std::vector<Trait *> mTraits;

private:
    Trait *createTrait(TraitCreationInfo *info);
    bool readInitializingRule(jovTools::jovXMLElement *kindElement, VisibleModel *model,
                              std::vector<TempLinkedParamValue> &pendingLinks,
                              std::vector<jovTools::jovString> *errors, TraitCreationInfo &info);
    bool finishTrait(TraitCreationInfo &info, std::vector<jovTools::jovString> *errors, Trait *&made);
    // After a trait element was read: its initialising rule, then the trait
    // made when the element read correctly ("Incorrect initialization" when not).
    bool finishReadTrait(bool correct, jovTools::jovXMLElement *kindElement, VisibleModel *model,
                         std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors,
                         TraitCreationInfo &info, Trait *&made);

    bool mRestrictTraitChanges = false;
    std::vector<Trait *> mChangedTraits;
    // Initializers and rules of removed traits (the model may hold them).
    std::vector<std::unique_ptr<ParameterOwnerImp>> mRetiredInitializers;
    std::vector<std::unique_ptr<BehaviorRule>> mRetiredRules;
};

} // namespace ZylModel
