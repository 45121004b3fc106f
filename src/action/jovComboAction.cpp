/*
 * Keeps the registry of combo actions and turns each one into fresh actions for a run. A new
 * object enters two registries: a map from id to the newest combo action, and a list that also
 * keeps those whose id was taken over, so they can still age and be destroyed. A run reads its
 * values with argumentValuesFromAction, copies the templates with generateActions, and has
 * replaceComboArguments fill the placeholders in each copy. Deletion removes the registry entries
 * first and frees the object only when its hold count is zero.
 */
#include "action/jovComboAction.h"

#include "action/Action.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

std::map<jovString, jovComboAction *> jovComboAction::sComboActionMap;
std::vector<jovComboAction *> jovComboAction::sAllComboActions;
// The age limit deleteComboActions uses when it is given a negative maximum.
int jovComboAction::sComboLifespan = 2;

jovComboAction::jovComboAction(jovXMLElement *element, vornik::ActionOrigin origin)
    : Broadcaster(BROADCAST_SUBSCRIBERS), mFromPage(origin == vornik::ActionOrigin::Page)
{
    if (element) {
        mId = element->getChildValue("Id");
        for (jovXMLElement *child : element->getAllChildren()) {
            if (child->getName() == "Argument")
                mArguments[child->getValue(false)] = jovString();
            else if (child->getName() == "Action")
                mTemplates.push_back(new vornik::Action(child));
        }
    }
    auto existing = sComboActionMap.find(mId);
    // The older holder of the id must be marked before the map entry is overwritten, as the map is
    // the way to find it. It stays in the list, where age will remove it.
    if (existing != sComboActionMap.end())
        existing->second->mCurrent = false;
    sComboActionMap[mId] = this;
    sAllComboActions.push_back(this);
}

jovComboAction::~jovComboAction()
{
    // The templates belong to this object. The registries are not touched here, so an object must
    // be out of both before it is deleted.
    for (vornik::Action *action : mTemplates)
        vornik::Action::dispose(action);
    mTemplates.clear();
}

void jovComboAction::loadComboActions(jovXMLElement *element, const jovString &file)
{
    if (!element)
        return;
    for (jovXMLElement *child : element->getAllChildren()) {
        // The new object is not lost: its constructor puts it in the registries, which keep it
        // from then on.
        if (child->getName() == "ComboAction" && checkNesting(child, file))
            (new jovComboAction(child))->setSourceFile(file);
    }
}

bool jovComboAction::checkNesting(const jovXMLElement *element, const jovString &file, bool alert)
{
    if (!element)
        return true;
    for (jovXMLElement *child : element->getAllChildren()) {
        // Only direct "Action" children are measured, and the first one that is too deep rejects
        // the whole element.
        if (child->getName() == "Action" && vornik::Action::nestingDepth(child) > vornik::Action::kMaxNesting) {
            if (!alert)
                return false;
            jovString text = jovString("Actions are nested more than ")
                             + jovString::stringFromInt(vornik::Action::kMaxNesting) + " levels deep in "
                             + element->getName() + " \"" + element->getChildValue("Id") + "\"";
            if (!file.IsEmpty())
                text += jovString(" of ") + file;
            text += "; it is not loaded.";
            jovPrompt::alert("Action Load Error", text);
            return false;
        }
    }
    return true;
}

jovComboAction *jovComboAction::getComboAction(const jovString &id)
{
    auto it = sComboActionMap.find(id);
    return it == sComboActionMap.end() ? nullptr : it->second;
}

bool jovComboAction::pageMayRegister(const jovString &id)
{
    const jovComboAction *existing = getComboAction(id);
    return !existing || existing->mFromPage;
}

void jovComboAction::ageCombos()
{
    for (jovComboAction *combo : sAllComboActions)
        ++combo->mAge;
}

void jovComboAction::deleteComboActions(int maxAge)
{
    // With the lifespan of 2, ages 0 and 1 are kept and age 2 is removed. A maximum of 0 removes
    // all of them, since ages start at 0.
    const int threshold = maxAge >= 0 ? maxAge : sComboLifespan;
    std::vector<jovComboAction *> kept;
    std::vector<jovComboAction *> removed;
    for (jovComboAction *combo : sAllComboActions)
        (combo->mAge < threshold ? kept : removed).push_back(combo);
    // The list is replaced before anything is destroyed, so it does not hold pointers to freed
    // objects.
    sAllComboActions = kept;
    for (jovComboAction *combo : removed) {
        auto it = sComboActionMap.find(combo->mId);
        // The id may by now belong to a newer combo action, whose entry must survive the removal
        // of the old one.
        if (it != sComboActionMap.end() && it->second == combo)
            sComboActionMap.erase(it);
        destroy(combo);
    }
}

bool jovComboAction::deleteComboAction(const jovString &id)
{
    auto it = sComboActionMap.find(id);
    if (it == sComboActionMap.end())
        return false;
    jovComboAction *combo = it->second;
    sComboActionMap.erase(it);
    // Only the combo action the map points to is taken out; older ones that had the same id stay
    // in the list until they age out.
    for (auto all = sAllComboActions.begin(); all != sAllComboActions.end(); ++all) {
        if (*all == combo) {
            sAllComboActions.erase(all);
            break;
        }
    }
    destroy(combo);
    return true;
}

void jovComboAction::destroy(jovComboAction *combo)
{
    combo->mDeleted = true;
    // While holds remain, the object lives on outside the registries, and release deletes it
    // later.
    if (combo->mHolds == 0)
        delete combo;
}

void jovComboAction::release()
{
    // May free the object, so a caller must not use it after its last release. Each release must
    // match one earlier hold.
    if (--mHolds == 0 && mDeleted)
        delete this;
}

void jovComboAction::appendTemplateAction(vornik::Action *action)
{
    if (action)
        mTemplates.push_back(action);
}

std::vector<vornik::Action *> jovComboAction::generateActions() const
{
    return generateActions(mArguments);
}

std::vector<vornik::Action *> jovComboAction::generateActions(const ArgumentMap &runArguments) const
{
    // One read-only copy of the values is shared by all actions of the run, so a later
    // setComboArgValuesFromAction does not change a run already generated.
    auto values = std::make_shared<const ArgumentMap>(runArguments);
    std::vector<vornik::Action *> actions;
    actions.reserve(mTemplates.size());
    for (const vornik::Action *templateAction : mTemplates) {
        auto *copy = new vornik::Action(templateAction);
        copy->setComboAction(const_cast<jovComboAction *>(this));
        copy->setComboArguments(values);
        actions.push_back(copy);
    }
    return actions;
}

namespace {

// Marks a value that took in a page's text: it goes into the run's actions
// as the page's text (see replaceComboArguments).
const char kPageValueMark = '\x01';

} // namespace

jovComboAction::ArgumentMap jovComboAction::argumentValuesFromAction(const vornik::Action *action) const
{
    ArgumentMap values;
    for (const auto &entry : mArguments) {
        // A new watch for each argument, made before the value is read, so that one argument's
        // page text does not mark the others.
        const jovDataHolder::PageTextWatch watch;
        const jovString value = action ? action->getArgumentValue(entry.first, true) : jovString();
        values[entry.first] = watch.tookIn() ? jovString(QByteArray(1, kPageValueMark)) + value : value;
    }
    return values;
}

void jovComboAction::setComboArgValuesFromAction(const vornik::Action *action)
{
    mArguments = argumentValuesFromAction(action);
}

void jovComboAction::replaceComboArguments(vornik::Action *action) const
{
    if (!action)
        return;
    // The values of the action's own run come first; the stored ones serve only actions that carry
    // none.
    const ArgumentMap &values = action->getComboArguments() ? *action->getComboArguments() : mArguments;
    // The tag each page's text went in as, kept once for the action.
    std::map<jovString, jovString> pageTags;
    for (const jovString &key : action->getArguments()) {
        jovString value = action->getArgumentValue(key, false);
        // Replacements build on each other in map order. With a = "#b#" and b = "5", "#a#" becomes
        // "#b#" and then "5"; with b = "#a#" instead, "#b#" ends as "#a#", because a has already
        // had its turn.
        for (const auto &argument : values) {
            const jovString placeholder = jovString("#") + argument.first + "#";
            if (!value.Contains(placeholder))
                continue;
            // A page's text goes in as a tag naming it in the action's own
            // page's texts, which reads it back as the page's: it is never
            // decoded nor expanded again with the lab's rights, and whatever
            // the action makes of it stays the page's.
            if (argument.second.GetChar(0) == kPageValueMark) {
                auto tag = pageTags.find(argument.first);
                // The text is kept without its leading mark, and once per combo argument, however
                // many of the action's arguments use it.
                if (tag == pageTags.end())
                    tag = pageTags.emplace(argument.first, action->keepPageText(argument.second.Sub(1))).first;
                value.Replace(placeholder, tag->second);
            } else {
                value.Replace(placeholder, argument.second);
            }
        }
        action->setArgumentValue(key, value);
    }
}

void jovComboAction::replaceArgumentsOfAction(vornik::Action *action)
{
    // An action that belongs to no combo run is left as it is.
    if (action && action->getComboAction())
        action->getComboAction()->replaceComboArguments(action);
}

} // namespace jovTools
