#pragma once
// The text fields of a lab, built on the toolkit's text edit:
//  - ActionTextEdit ("ActionTextEdit", "TextEdit") performs its action
//    strings when the student presses Enter or Return, leaves the field,
//    enters it, or when its data holder is written; the field's text takes
//    the place of every "CUR_TEDIT_VALUE" in them. The text goes in as a
//    literal (Action::encodeLiteralText): whatever the student typed stays
//    one argument value, never another argument, action, tag or block.
//    It reads as it stands, holding no live tag, the same as a read of the
//    field's data holder (its ViewId); a text a page put in the field (see
//    jovTextEdit) goes in as the page's text.
//  - ParameterTextEdit ("ParameterTextEdit") shows one model parameter and,
//    when the student leaves the field, sets the parameter from its text
//    ("setparameter") and then shows the value the parameter took
//    ("updateparameteredit"). A numbers-only field left holding no number
//    (emptied) is refused: it shows the parameter's value again first.
//  - TraitTextEdit, made by the info window, shows one trait of one
//    individual; described in XML it also sets that trait from its text.
//
// Order of the lists per event:
//   Enter or Return     lose-focus, done-editing (the field gives up the
//                       focus), enter, done-editing
//   focus lost          lose-focus, done-editing
//   focus gained        gain-focus
//   data holder written lose-focus
//
// Description of an action text edit: the text edit's settings (see
// jovTextEdit), then "TabEnterAction" and "EnterReturnAction" (enter list),
// "LoseFocusAction", "DoneEditingAction" and "GainFocusAction". A parameter
// text edit reads the model ("ModelId", else "Model") first and
// "ParameterId" last; without a ViewId it is called "ParamTextEdit_" and a
// running number.
// Main thread only.

#include "app/models/ModelCommandViews.h"
#include "data/ModelUser.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovTextEdit.h"

#include <vector>

namespace jovTools {
class jovGraphicsTool;
class jovValue;
class jovXMLElement;
} // namespace jovTools

namespace ZylModel {
class Individual;
class SimulationSite;
class VisibleModel;
} // namespace ZylModel

namespace vornik {

class ActionTextEdit : public jovTools::jovTextEdit, public jovTools::jovTextEditDelegate, public ModelUser
{
public:
    // A field with the id (registered when not empty), telling itself of
    // keys and focus changes; its lists empty.
    ActionTextEdit(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, const jovTools::jovString &id,
                   bool numbersOnly, bool multiLine);
    // A one-line field configured from the element.
    ActionTextEdit(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~ActionTextEdit() override;

    // The text edit's settings and the model, then the action lists
    // (appended to). Null does nothing.
    void configureWithXML(jovTools::jovXMLElement *element) override;

    // Performs each string with "CUR_TEDIT_VALUE" replaced by the current
    // text (taken anew for each string) for the field's model.
    void doActions(const std::vector<KeptAction> &actions);

    // The delegate: what keys and focus changes do.
    void onEnterReturnKey(jovTools::jovTextEdit *edit) override;
    void onTabKey(jovTools::jovTextEdit *edit) override;
    void onChar(char key, jovTools::jovTextEdit *edit) override;
    void onLoseFocus(jovTools::jovTextEdit *edit) override;
    void onGainFocus(jovTools::jovTextEdit *edit) override;

    // The data holder: sets the text, then performs the lose-focus list.
    void setData(jovTools::jovString data) override;
    // "View": text edits are not saved.
    jovTools::jovString getViewableSaveType() override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;

    std::vector<KeptAction> &getEnterActions() { return mEnterActions; }
    std::vector<KeptAction> &getLoseFocusActions() { return mLoseFocusActions; }
    std::vector<KeptAction> &getGainFocusActions() { return mGainFocusActions; }
    std::vector<KeptAction> &getDoneEditingActions() { return mDoneEditingActions; }

protected:
    // Binds the viewable's model as the model user's.
    void bindBothModels();

private:
    std::vector<KeptAction> mEnterActions;
    std::vector<KeptAction> mLoseFocusActions;
    std::vector<KeptAction> mGainFocusActions;
    std::vector<KeptAction> mDoneEditingActions;
};

class ParameterTextEdit : public ActionTextEdit
{
public:
    ParameterTextEdit(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);

    // The model, the action text edit's settings, a generated ViewId when it
    // has none, then with "ParameterId" P (ViewId E, model M) the first
    // lose-focus action "action=setparameter*parameterid=P*value=CUR_TEDIT_VALUE*model=M"
    // (the field's own text), the last
    // "action=updateparameteredit*parameterid=P*editid=E*model=M", and the
    // parameter's value shown. P, E and M are encoded values.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Shows the value as text with the field's significant figures and
    // answers true (a text that may be a page's, ZylModel::VisibleModel::
    // holdsPageTextIn, as the page's); for null writes "Bad param ID"
    // through the data holder (the lose-focus list runs) and answers false.
    bool initWithParameter(jovTools::jovValue *value);
    // Left by the student: a numbers-only field whose text is no number
    // (emptied, a lone "-") is refused and shows the parameter's value again
    // before the lose-focus list runs.
    void onLoseFocus(jovTools::jovTextEdit *edit) override;

    const jovTools::jovString &getParameterId() const { return mParameterId; }

    // Numbers the generated ViewIds; 0 at start.
    static int sIdCounter;

private:
    jovTools::jovString mParameterId;
};

class TraitTextEdit : public ActionTextEdit
{
public:
    // Under the parent view (none without), with the lab's drawing tool,
    // bound to the model, configured from the element (may be null), showing
    // the individual's trait. Its broadcasts reach only its subscribers.
    TraitTextEdit(jovTools::jovViewable *parentView, const jovTools::jovString &traitName,
                  ZylModel::Individual *individual, ZylModel::SimulationSite *site, ZylModel::VisibleModel *model,
                  int index, jovTools::jovXMLElement *element);
    ~TraitTextEdit() override;

    // The text edit's settings and the model; a generated ViewId when it has
    // none; then "setindividualtrait" with the ViewId, the
    // "IndividualTraitSet" broadcast for the model and "updatedosteppers",
    // appended to the lose-focus and the enter lists. Null does nothing.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Shows the individual's trait (3 significant figures); null keeps the text.
    void setIndividual(ZylModel::Individual *individual);

    const jovTools::jovString &getTraitName() const { return mTraitName; }
    ZylModel::Individual *getIndividual() const { return mIndividual; }
    ZylModel::SimulationSite *getSimulationSite() const { return mSite; }
    int getIndex() const { return mIndex; }

    // What "setindividualtrait" reads of the edit.
    TraitEditAccess *access() { return &mAccess; }

private:
    class Access : public TraitEditAccess
    {
    public:
        explicit Access(TraitTextEdit *edit) : mEdit(edit) {}
        jovTools::jovString getText() override;
        jovTools::jovString getTraitName() override;
        ZylModel::Individual *getIndividual() override;
        ZylModel::VisibleModel *getModel() override;
        ZylModel::SimulationSite *getSimulationSite() override;

    private:
        TraitTextEdit *mEdit;
    };

    jovTools::jovString mTraitName;
    ZylModel::Individual *mIndividual = nullptr;
    ZylModel::SimulationSite *mSite = nullptr;
    int mIndex = 0;
    Access mAccess{this};
};

} // namespace vornik
