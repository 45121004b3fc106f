#include "ui/controls/ActionTextEdits.h"

#include "action/Action.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/DrawTool.h"

#include <QPointer>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

void appendEditActions(const jovXMLElement *element, const char *name, ActionOrigin giver,
                       std::vector<KeptAction> *list)
{
    for (jovXMLElement *action : element->getChildren(jovString(name)))
        list->emplace_back(action->getValue(false), giver);
}

// The field's text takes the place of "CUR_TEDIT_VALUE" in its actions: in
// an action the program builds from values (a view's id, a parameter's),
// where an encoded value may spell that word, the word is spelled so that it
// reads back the same and no text takes its place.
jovString keptAsBuilt(const jovString &built)
{
    jovString text = built;
    text.Replace(jovString("CUR_TEDIT_VALUE"), jovString("CURUNDERSCORE_CHARTEDIT_VALUE"));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// action text edit

ActionTextEdit::ActionTextEdit(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, const jovString &id,
                               bool numbersOnly, bool multiLine)
    : jovTextEdit(parent, tool, id, numbersOnly, multiLine), jovTextEditDelegate(), ModelUser(nullptr)
{
    delegate = this;
}

ActionTextEdit::ActionTextEdit(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                               jovXMLElement *element)
    : ActionTextEdit(parent, tool, jovString(), false, false)
{
    configureWithXML(element);
}

ActionTextEdit::~ActionTextEdit()
{
    delegate = nullptr;
}

void ActionTextEdit::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovTextEdit::configureWithXML(element, getDrawTool());
    ModelUser::configureWithXML(element);
    const ActionOrigin giver = descriptionGiver();
    appendEditActions(element, "TabEnterAction", giver, &mEnterActions);
    appendEditActions(element, "EnterReturnAction", giver, &mEnterActions);
    appendEditActions(element, "LoseFocusAction", giver, &mLoseFocusActions);
    appendEditActions(element, "DoneEditingAction", giver, &mDoneEditingActions);
    appendEditActions(element, "GainFocusAction", giver, &mGainFocusActions);
}

void ActionTextEdit::bindBothModels()
{
    bindModel(getModel(), getModelId());
}

void ActionTextEdit::doActions(const std::vector<KeptAction> &actions)
{
    QPointer<ActionTextEdit> alive(this);
    // A copy: an action may change the lists, or take the field away.
    const std::vector<KeptAction> copy = actions;
    for (const KeptAction &action : copy) {
        if (!alive)
            return;
        jovString text = action.text();
        std::shared_ptr<jovTools::PageTextTable> pageTexts;
        if (text.Contains("CUR_TEDIT_VALUE")) {
            // The text as it stands, as a read of the field's data holder
            // gives it: the action reads it as a literal, holding no live
            // tag. A text a page put in the field stays the page's data: the
            // action reads it through a tag naming it in the action's own
            // page's texts, which gives it as the page's text, and whatever
            // the action makes of it (a holder it is stored in, a command)
            // stays the page's.
            const jovString value = getText();
            if (writtenByPage())
                pageTexts = std::make_shared<jovTools::PageTextTable>();
            text.Replace(jovString("CUR_TEDIT_VALUE"),
                         pageTexts ? pageTexts->keep(value) : ActionText::encodeTrimmed(value));
        }
        // The page's texts go with the text to the action made of it.
        const jovTools::jovDataHolder::PageTextsHandover handover(text, pageTexts);
        performAction(KeptAction(text, action.giver()));
    }
}

void ActionTextEdit::onEnterReturnKey(jovTools::jovTextEdit *)
{
    QPointer<ActionTextEdit> alive(this);
    // Giving up the focus runs the lose-focus lists; a field that had no
    // focus runs them all the same.
    leaveField();
    if (!alive)
        return;
    doActions(mEnterActions);
    if (alive)
        doActions(mDoneEditingActions);
}

void ActionTextEdit::onTabKey(jovTools::jovTextEdit *) {}

void ActionTextEdit::onChar(char, jovTools::jovTextEdit *) {}

void ActionTextEdit::onLoseFocus(jovTools::jovTextEdit *)
{
    QPointer<ActionTextEdit> alive(this);
    doActions(mLoseFocusActions);
    if (alive)
        doActions(mDoneEditingActions);
}

void ActionTextEdit::onGainFocus(jovTools::jovTextEdit *)
{
    doActions(mGainFocusActions);
}

void ActionTextEdit::setData(jovString data)
{
    setText(data);
    doActions(mLoseFocusActions);
}

jovString ActionTextEdit::getViewableSaveType()
{
    return "View";
}

void ActionTextEdit::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *) {}

// ---------------------------------------------------------------------------
// parameter text edit

int ParameterTextEdit::sIdCounter = 0;

ParameterTextEdit::ParameterTextEdit(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                     jovXMLElement *element)
    : ActionTextEdit(parent, tool, jovString(), false, false)
{
    configureWithXML(element);
}

void ParameterTextEdit::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    ModelUser::configureWithXML(element);
    ActionTextEdit::configureWithXML(element);

    if (getViewId().IsEmpty()) {
        const jovString id = jovString("ParamTextEdit_") + jovString::stringFromInt(sIdCounter++);
        registerViewable(id, this, false);
        registerDataHolder(id, jovString());
    }

    jovXMLElement *parameter = jovTools::elementreading::firstChild(element, "ParameterId");
    if (!parameter)
        return;
    // The lab's id of a model value, read as the lab's text always was:
    // blanks at its ends are no part of it.
    mParameterId = parameter->getValue(false);
    mParameterId.TrimSurroundingWhitespace();
    const jovString editId = getViewId();
    const jovString modelId = getModelId();
    std::vector<KeptAction> &loseFocus = getLoseFocusActions();
    const ActionOrigin giver = descriptionGiver();
    // The value is the field's text, put in when the action runs; the id
    // (which whoever made the view may have chosen) is joined as no part of
    // the text.
    loseFocus.insert(loseFocus.begin(),
                     KeptAction(keptAsBuilt(ActionText("setparameter").arg("parameterid", mParameterId))
                                    + "*value=CUR_TEDIT_VALUE"
                                    + keptAsBuilt(ActionText::given(jovString()).arg("model", modelId)),
                                giver));
    loseFocus.emplace_back(keptAsBuilt(ActionText("updateparameteredit")
                                           .arg("parameterid", mParameterId)
                                           .arg("editid", editId)
                                           .arg("model", modelId)),
                           giver);
    ZylModel::VisibleModel *model = getModel();
    initWithParameter(model ? model->getValueForId(mParameterId) : nullptr);
}

void ParameterTextEdit::onLoseFocus(jovTools::jovTextEdit *edit)
{
    // A numbers-only field left with a text that is no number (emptied, or
    // a lone "-" or ".") is refused as a letter is: the field shows the
    // parameter's value again, as if it had not been touched.
    bool number = false;
    getText().ToDouble(&number);
    if (isNumbersOnly() && !number) {
        ZylModel::VisibleModel *model = getModel();
        if (jovTools::jovValue *value = model ? model->getValueForId(mParameterId) : nullptr)
            initWithParameter(value);
    }
    ActionTextEdit::onLoseFocus(edit);
}

bool ParameterTextEdit::initWithParameter(jovTools::jovValue *value)
{
    if (!value) {
        setData("Bad param ID");
        return false;
    }
    jovString text;
    value->getValue(&text, "string", getSigFigs());
    // A page's text the model holds is the page's in the field too, and in
    // what the field's actions take of it.
    ZylModel::VisibleModel *model = getModel();
    const bool pages = model && model->holdsPageTextIn(value);
    setText(text, pages);
    if (pages)
        markWriter(true);
    return true;
}

// ---------------------------------------------------------------------------
// trait text edit

TraitTextEdit::TraitTextEdit(jovTools::jovViewable *parentView, const jovString &traitName,
                             ZylModel::Individual *individual, ZylModel::SimulationSite *site,
                             ZylModel::VisibleModel *model, int index, jovXMLElement *element)
    : ActionTextEdit(parentView, DrawTool::getDrawTool(), jovString(), false, false)
{
    addViewableType("TraitTextEdit");
    setDefaultTarget(jovTools::BROADCAST_SUBSCRIBERS);
    setModel(model);
    bindBothModels();
    configureWithXML(element);
    mTraitName = traitName;
    mIndex = index;
    mSite = site;
    setIndividual(individual);
}

TraitTextEdit::~TraitTextEdit() = default;

void TraitTextEdit::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovTextEdit::configureWithXML(element, getDrawTool());
    ModelUser::configureWithXML(element);
    bindBothModels();
    if (getViewId().IsEmpty())
        registerViewable(jovString::getUniqueString(), this, false);
    const jovString editId = getViewId();
    const jovString actions[] = {
        ActionText("setindividualtrait").arg("traittextedit", editId),
        ActionText("broadcastmessage").words("*eventid=IndividualTraitSet").arg("model", getModelId()),
        jovString("action=updatedosteppers"),
    };
    const ActionOrigin giver = descriptionGiver();
    for (const jovString &action : actions) {
        getLoseFocusActions().emplace_back(keptAsBuilt(action), giver);
        getEnterActions().emplace_back(keptAsBuilt(action), giver);
    }
}

void TraitTextEdit::setIndividual(ZylModel::Individual *individual)
{
    mIndividual = individual;
    if (individual)
        setText(individual->getTraitValueAsString(mTraitName, 3));
}

jovString TraitTextEdit::Access::getText()
{
    return mEdit->jovTextEdit::getText();
}

jovString TraitTextEdit::Access::getTraitName()
{
    return mEdit->mTraitName;
}

ZylModel::Individual *TraitTextEdit::Access::getIndividual()
{
    return mEdit->mIndividual;
}

ZylModel::VisibleModel *TraitTextEdit::Access::getModel()
{
    return mEdit->ModelUser::getModel();
}

ZylModel::SimulationSite *TraitTextEdit::Access::getSimulationSite()
{
    return mEdit->mSite;
}

} // namespace vornik
