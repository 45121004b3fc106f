#pragma once
// A named, reusable list of actions with declared arguments, run as one command
// by "comboaction". Inside its actions a declared argument is written as its
// name between two "#". Combo actions outlive the lab that declared them by a
// configurable number of lab loads.
//
// A combo action a page brought into being (a script it ran from a file) is
// the page's for good: every run of it is a page's run, whoever starts it. A
// page may not replace one the lab defines (pageMayRegister).

#include "action/ActionOrigin.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <memory>
#include <vector>

namespace vornik {
class Action;
}

namespace jovTools {

class jovXMLElement;

class jovComboAction : public Broadcaster
{
public:
    using ArgumentMap = std::map<jovString, jovString>;

    // Registered at once under its id; `origin` says who brought it into being.
    explicit jovComboAction(jovXMLElement *element, vornik::ActionOrigin origin = vornik::ActionOrigin::Program);
    ~jovComboAction() override;

    jovComboAction(const jovComboAction &) = delete;
    jovComboAction &operator=(const jovComboAction &) = delete;

    // Creates a combo action for every "ComboAction" child of the element. The
    // file the element was read from only names it in messages.
    static void loadComboActions(jovXMLElement *element, const jovString &file = jovString());
    // False, after an alert naming the file (unless `alert` is false), when
    // actions inside the element are nested deeper than an action may be;
    // such an element is not loaded.
    static bool checkNesting(const jovXMLElement *element, const jovString &file, bool alert = true);
    static jovComboAction *getComboAction(const jovString &id);
    // Whether a page may register a combo action under the id, or delete the
    // one registered there: only where none is, or the page's own.
    static bool pageMayRegister(const jovString &id);
    static void ageCombos();
    // Destroys the combo actions whose age reached the maximum (the lifespan when negative).
    static void deleteComboActions(int maxAge);
    // Takes one combo action out of both registries and destroys it.
    static bool deleteComboAction(const jovString &id);

    // A combo action is kept alive while something holds it: every action
    // marked with it (its runs' actions, running or waiting) and a run in
    // progress. Deleting a held combo action takes it out of the registries
    // at once; it is destroyed when the last holder lets go, so that a run
    // that deletes its own combo action goes on with a live one.
    void hold() { ++mHolds; }
    void release();

    // Copies of the template actions, marked with this combo action; the caller owns them.
    std::vector<vornik::Action *> generateActions() const;
    // Copies of the template actions carrying the argument values of one run.
    std::vector<vornik::Action *> generateActions(const ArgumentMap &runArguments) const;
    // The declared arguments with the values the invoking action gives them.
    ArgumentMap argumentValuesFromAction(const vornik::Action *action) const;
    void setComboArgValuesFromAction(const vornik::Action *action);
    // Substitutes "#name#" in every argument of the action by the run's value.
    void replaceComboArguments(vornik::Action *action) const;
    // Installed into the action manager: substitution for an action of any combo run.
    static void replaceArgumentsOfAction(vornik::Action *action);

    void appendTemplateAction(vornik::Action *action);

    const jovString &getId() const { return mId; }
    // The file the combo action was read from, when known (for messages).
    const jovString &getSourceFile() const { return mSourceFile; }
    void setSourceFile(const jovString &file) { mSourceFile = file; }
    const ArgumentMap &getArguments() const { return mArguments; }
    const std::vector<vornik::Action *> &getTemplateActions() const { return mTemplates; }
    bool isScript() const { return mScript; }
    // Brought into being by a page: its runs are the page's.
    bool isFromPage() const { return mFromPage; }
    int getAge() const { return mAge; }
    // False once a newer combo action took its id; one deleted while still
    // held is also no longer current once another is registered under its id.
    bool isCurrent() const { return mCurrent && (!mDeleted || !getComboAction(mId)); }

    static std::map<jovString, jovComboAction *> sComboActionMap;
    static std::vector<jovComboAction *> sAllComboActions;
    static int sComboLifespan;

protected:
    void setScript(bool script) { mScript = script; }

private:
    // Destroys the combo action now, or once nothing holds it any more.
    static void destroy(jovComboAction *combo);

    jovString mId;
    jovString mSourceFile;
    ArgumentMap mArguments;
    std::vector<vornik::Action *> mTemplates;
    bool mScript = false;
    bool mFromPage = false;
    int mAge = 0;
    bool mCurrent = true;
    int mHolds = 0;
    bool mDeleted = false;
};

} // namespace jovTools
