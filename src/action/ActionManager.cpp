#include "action/ActionManager.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionPerformer.h"
#include "action/Commands.h"
#include "action/ActionQueue.h"
#include "action/ApplicationActionPerformer.h"
#include "action/FolivantActionPerformer.h"
#include "action/HtmlActionPerformer.h"
#include "action/ModelActionPerformer.h"
#include "action/PageActionRules.h"
#include "action/UIActionPerformer.h"
#include "action/jovComboAction.h"
#include "model/core/VisibleModel.h"
#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <exception>

using jovTools::jovString;

namespace vornik {

ActionManager *ActionManager::sActionManager = nullptr;
bool ActionManager::sComboRunning = false;
ActionHost *ActionManager::sHost = nullptr;
int ActionManager::sRunDepth = 0;
std::vector<std::function<void()>> ActionManager::sAfterRunning;

class ActionManager::RunGuard
{
public:
    RunGuard() : mUncaught(std::uncaught_exceptions()) { ++sRunDepth; }
    ~RunGuard()
    {
        // The work may release the manager: nothing of it is touched here, and
        // the frame this guard ends returns without touching it either. While
        // an exception passes, the work waits for the next outermost frame.
        if (--sRunDepth == 0 && !sAfterRunning.empty() && std::uncaught_exceptions() <= mUncaught)
            runAfterRunning();
    }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

private:
    const int mUncaught;

    static void runAfterRunning()
    {
        std::vector<std::function<void()>> work;
        work.swap(sAfterRunning);
        for (std::function<void()> &one : work)
            one();
    }
};

void ActionManager::AfterRunningActions(std::function<void()> work)
{
    if (!work)
        return;
    if (sRunDepth > 0)
        sAfterRunning.push_back(std::move(work));
    else
        work();
}

namespace {

// Whether the host is loading a lab; the manager then holds actions.
bool labLoading()
{
    ActionHost *host = ActionManager::host();
    return host && host->isLabLoading();
}

// The page's limits. An action's origin says whether it is a page's, and
// travels with it into queues and combo runs. jovcore (data holders,
// settings) cannot see actions: it sees a page scope, which the manager opens
// here and nowhere else, from the origin of the action it handles.
jovTools::pageaccess::PageScope limitsOf(const Action *action)
{
    return jovTools::pageaccess::PageScope(action->getOrigin() == ActionOrigin::Page);
}

// An action brought into being while a page's action or request is handled
// (by a loop, a listener, a field it writes, an input, a queue) is the page's
// too, so that the page's rules hold for it.
ActionOrigin originOfNew(ActionOrigin asked)
{
    return jovTools::pageaccess::inPageScope() ? ActionOrigin::Page : asked;
}

// A combo run is the page's when a page's action starts it or a page brought
// the combo action into being, whoever starts it then.
bool isPageRun(const jovTools::jovComboAction *combo, const Action *invoking)
{
    return combo->isFromPage() || (invoking && invoking->getOrigin() == ActionOrigin::Page);
}

// Keeps a combo action alive for as long as one of its runs is on the call
// stack: an action of the run may delete it.
class ComboHold
{
public:
    explicit ComboHold(jovTools::jovComboAction *combo) : mCombo(combo) { mCombo->hold(); }
    ~ComboHold() { mCombo->release(); }
    ComboHold(const ComboHold &) = delete;
    ComboHold &operator=(const ComboHold &) = delete;

private:
    jovTools::jovComboAction *mCombo;
};

// The action's line of the action log (see "action log" below).
jovString loggedForm(const Action *action);

bool folderIsWritable(const jovString &folder)
{
    if (folder.IsEmpty())
        return false;
    QFileInfo info(folder.toQString());
    return info.isDir() && info.isWritable();
}

} // namespace

// ---------------------------------------------------------------------------
// construction

ActionManager *ActionManager::Init()
{
    if (!sActionManager) {
        sActionManager = new ActionManager();
        // Actions configured on event listeners enter here.
        jovTools::Listener::setActionPerformer([](const jovString &text) {
            PerformAction(text, nullptr, false, ActionOrigin::Listener);
        });
        jovTools::pageaccess::setRefusalLog([](const jovString &line) {
            if (sActionManager)
                sActionManager->logString(line);
        });
    }
    return sActionManager;
}

void ActionManager::Release()
{
    ActionManager *manager = sActionManager;
    sActionManager = nullptr;
    jovTools::Listener::setActionPerformer(nullptr);
    jovTools::pageaccess::setRefusalLog(nullptr);
    delete manager;
}

ActionManager::ActionManager() : QObject(nullptr), ActionQueueKey(), jovTools::Listener(nullptr)
{
    mDeleteRetiredQueues = jovTools::programkeys::flag("disable.queue.deletion");

    registerActionCommands();

    mOwnQueue = new ActionQueue(nullptr, this);
    addActionQueue(mOwnQueue);

    initLog();

    registerAsListener("comboactionstarted", "ALL_MODELS");
    registerAsListener("comboactionfinished", "ALL_MODELS");

    const bool gui = jovGlobals::gHasGui;
    addPerformer(new HtmlActionPerformer(), gui);
    addPerformer(new FolivantActionPerformer(), true);
    if (gui) {
        auto *ui = new UIActionPerformer();
        jovTools::Listener::registerListener("WindowStackUpdated", ui, "ALL_MODELS");
        addPerformer(ui, true);
    }
    addPerformer(new ApplicationActionPerformer(), true);
    addPerformer(new ModelActionPerformer(), true);
}

ActionManager::~ActionManager()
{
    for (vornik::ActionPerformer *performer : mPerformers)
        delete performer;
    mPerformers.clear();
    mPerformerTable.clear();

    for (auto &entry : mQueues)
        entry.second->setActive(false);
    retireInactiveQueues();
    deleteRetiredQueues();
    mOwnQueue = nullptr;
    mActiveScriptQueue = nullptr;
    jovTools::Listener::unregisterListener(this, "");
}

void ActionManager::addPerformer(vornik::ActionPerformer *performer, bool enterNames)
{
    mPerformers.push_back(performer);
    if (!enterNames)
        return;
    for (const char *name : performer->getActionNames())
        mPerformerTable[jovString(name)] = performer;
}

ActionPerformer *ActionManager::getPerformerForName(const jovString &name) const
{
    auto it = mPerformerTable.find(name);
    return it == mPerformerTable.end() ? nullptr : it->second;
}

ActionQueue *ActionManager::getQueueForKey(const ActionQueueKey *key) const
{
    if (!key)
        return nullptr;
    auto it = mQueues.find(key->getKeySerial());
    return it == mQueues.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// performing

int ActionManager::PerformAction(const jovString &text, ZylModel::VisibleModel *callerModel, bool replaceChars,
                                 ActionOrigin origin, const jovString &place,
                                 const std::shared_ptr<const jovTools::PageTextTable> &pageTexts)
{
    if (!sActionManager)
        return PerformerFailed;
    return sActionManager->performAction(text, callerModel, replaceChars, origin, place, pageTexts);
}

int ActionManager::PerformKept(const KeptAction &kept, ZylModel::VisibleModel *callerModel, const jovString &place)
{
    return PerformAction(kept.text(), callerModel, false, kept.giver(), place);
}

int ActionManager::performAction(const jovString &input, ZylModel::VisibleModel *callerModel, bool replaceChars,
                                 ActionOrigin origin, const jovString &place,
                                 const std::shared_ptr<const jovTools::PageTextTable> &pageTexts)
{
    const RunGuard running;
    // Taken before anything else is read: no other text takes it.
    std::shared_ptr<const jovTools::PageTextTable> texts =
        pageTexts ? pageTexts : jovTools::jovDataHolder::PageTextsHandover::take(input);
    Action *action = Action::readUrl(input, replaceChars);
    if (!action)
        return Performed;
    action->setPageTexts(std::move(texts));
    action->setOrigin(originOfNew(origin));
    if (!place.IsEmpty())
        action->setPlace(place);
    if (!action->getRefusal().IsEmpty()) {
        noteRefusedText(action);
        Action::dispose(action);
        return PerformerFailed;
    }
    // Its arguments are read here already: a page's with the page's reach.
    const auto scope = limitsOf(action);

    const int timestep = action->getTimestep();
    const bool noPause = action->getArgumentValue("nopause", true).ToBool(nullptr);
    const bool queue = action->getArgumentValue("queue", true).ToBool(nullptr);
    const bool hold = (noPause || queue) ? queue : mPaused;

    ZylModel::VisibleModel *model = nullptr;
    bool foundById = false;
    if (sHost) {
        const jovString modelId = action->getArgumentValue("model", true);
        if (!modelId.IsEmpty()) {
            model = sHost->getModel(modelId);
            foundById = model != nullptr;
        }
        if (!callerModel)
            callerModel = sHost->getModel(jovString());
    }
    if (!foundById)
        model = getModelForAction(action, callerModel);

    if (model) {
        ActionQueue *modelQueue = getQueueForKey(model);
        if (!modelQueue) {
            Action::dispose(action);
            return PerformerFailed;
        }
        if (model->isProcessingStep() || timestep >= 0)
            return waitIn(modelQueue, action, Queued);
    }

    if (labLoading())
        return waitIn(mOwnQueue, action, HeldWhileLoading);
    if (hold)
        return waitIn(mOwnQueue, action, Held);
    const int result = executeAction(action);
    Action::dispose(action);
    return result;
}

int ActionManager::waitIn(ActionQueue *queue, Action *action, Result waiting)
{
    bool refused = false;
    queue->insertAction(action, &refused);
    if (refused)
        return PerformerFailed;
    setPending(true);
    return waiting;
}

ZylModel::VisibleModel *ActionManager::getModelForAction(Action *action, ZylModel::VisibleModel *callerModel)
{
    if (!action)
        return nullptr;
    if (sHost) {
        const jovString modelId = action->getArgumentValue("model", true);
        if (!modelId.IsEmpty()) {
            if (ZylModel::VisibleModel *model = sHost->getModel(modelId))
                return model;
        }
    }
    if (vornik::ActionPerformer *performer = getPerformerForName(action->getArgumentValue("action", true))) {
        if (ZylModel::VisibleModel *model = performer->getModelForAction(action, callerModel))
            return model;
    }
    if (callerModel && !action->getArgumentValue("timestep", true).IsEmpty())
        return callerModel;
    for (Action *sub : action->getSubActions()) {
        if (ZylModel::VisibleModel *model = getModelForAction(sub, callerModel))
            return model;
    }
    return nullptr;
}

ZylModel::VisibleModel *ActionManager::getModelForActions(const std::vector<Action *> &actions,
                                                          ZylModel::VisibleModel *callerModel)
{
    for (Action *action : actions) {
        if (ZylModel::VisibleModel *model = getModelForAction(action, callerModel))
            return model;
    }
    return nullptr;
}

ZylModel::VisibleModel *ActionManager::GetModelForActions(const std::vector<Action *> &actions,
                                                          ZylModel::VisibleModel *callerModel)
{
    return sActionManager ? sActionManager->getModelForActions(actions, callerModel) : nullptr;
}

bool ActionManager::requirementsHold(const jovString &requirements)
{
    if (requirements.IsEmpty())
        return true;
    jovTools::jovStringParser parser(requirements, jovString("#"), jovString());
    for (const jovString &requirement : parser.toStringVector()) {
        jovString id;
        jovString accepted;
        const int comma = requirement.Find(',');
        if (comma >= 0) {
            id = requirement.Left(comma);
            accepted = requirement.Sub(comma + 1, -1);
        }
        // A page's requirement cannot probe a secret's value.
        const jovString value = jovTools::pageaccess::pageMayReadKey(id)
                                    ? jovTools::jovDataHolder::getDataHolderValue(id, jovString())
                                    : jovString();
        bool holds = false;
        jovTools::jovStringParser alternatives(accepted, jovString("+"), jovString());
        for (jovString alternative : alternatives.toStringVector()) {
            bool negate = false;
            bool contains = false;
            if (alternative.GetChar(0) == '!') {
                negate = true;
                alternative = alternative.Sub(1, -1);
            }
            if (alternative.GetChar(0) == '~') {
                contains = true;
                alternative = alternative.Sub(1, -1);
            }
            bool satisfied = contains ? value.Find(alternative, true) >= 0 : value == alternative;
            if (negate)
                satisfied = !satisfied;
            if (satisfied) {
                holds = true;
                break;
            }
        }
        if (!holds)
            return false;
    }
    return true;
}

bool ActionManager::actionIsValid(Action *action)
{
    if (!jovGlobals::gHasGui || !action)
        return true;
    const jovString required = action->getArgumentValue("requiredmousemode", true);
    if (required.IsEmpty())
        return true;
    jovString separator(",");
    if (required.Find(',') < 0 && required.Find('+') >= 0)
        separator = jovString("+");
    const jovString mode = jovTools::jovMouse::getMode();
    jovTools::jovStringParser entries(required, separator, jovString());
    for (const jovString &entry : entries.toStringVector()) {
        if (entry.ToLower() == mode)
            return true;
    }
    return false;
}

int ActionManager::executeAction(Action *action)
{
    if (!action)
        return Performed;
    const RunGuard running;
    if (!action->getRefusal().IsEmpty()) {
        noteRefusedText(action);
        return PerformerFailed;
    }
    if (sHost)
        sHost->resetTimeout();
    // What this action reads and brings into being is its origin's doing.
    const auto scope = limitsOf(action);

    if (action->getComboAction())
        action->getComboAction()->replaceComboArguments(action);
    // Its tags name its own page's texts while it is performed.
    const std::shared_ptr<const jovTools::PageTextTable> pageTexts = action->getPageTexts();
    const jovTools::jovDataHolder::PageTextsInUse texts(pageTexts.get());

    const jovString name = action->getArgumentValue("action", true);
    if (labLoading() && name == "loadexperiment")
        return HeldWhileLoading;

    if (!requirementsHold(action->getArgumentValue("reqdataholdervalue", true)))
        return CheckFailed;
    const jovString conditions = action->getArgumentValue("conditions", false);
    if (!conditions.IsEmpty()) {
        const jovString result = jovTools::jovStringLogic::evaluate(jovString("BOOL[") + conditions + "]");
        if (!(result == "true"))
            return CheckFailed;
    }
    if (!actionIsValid(action))
        return CheckFailed;

    if (!mLogPath.IsEmpty())
        logString(loggedForm(action));

    if (action->getArgumentValue("record", true).ToBool(nullptr)
        && !jovTools::programkeys::flag("instrumentation.disabled")
        && !jovTools::programkeys::flag("disable.instrumentation") && sHost) {
        sHost->recordAction(action);
    }

    if (action->getOrigin() == ActionOrigin::Page) {
        if (const char *reason = pageRefusalReason(name)) {
            jovTools::pageaccess::reportRefusal(jovString("Action refused (page): ") + name + ": " + reason);
            return PerformerFailed;
        }
    }

    vornik::ActionPerformer *performer = getPerformerForName(name);
    if (!performer) {
        noteUnknownAction(action, name);
        return NoPerformer;
    }
    // Whatever the performer writes from a page's text it read is the page's.
    const jovTools::jovDataHolder::ActionReads reads;
    return performer->performAction(action) == 0 ? Performed : PerformerFailed;
}

jovString ActionManager::placeOf(const Action *action)
{
    const jovTools::jovComboAction *combo = action->getComboAction();
    if (!combo)
        return action->getPlace();
    jovString place = jovString(combo->isScript() ? " in script \"" : " in combo action \"") + combo->getId() + "\"";
    if (!combo->getSourceFile().IsEmpty())
        place += jovString(" of ") + combo->getSourceFile();
    return place;
}

void ActionManager::noteRefusedText(const Action *action)
{
    jovString place = placeOf(action);
    if (place.IsEmpty() && action->getOrigin() == ActionOrigin::Page)
        place = jovString(" from a page");
    // A message names texts as they are: a place may hold a page's words
    // (a menu entry's label, a view's id), and no tag in them is expanded
    // where the message is shown.
    const jovString line =
        jovTools::jovDataHolder::inertText(jovString("Action refused: ") + action->getRefusal() + place);
    if (action->getOrigin() != ActionOrigin::Page) {
        jovTools::reportContentProblem(line);
        return;
    }
    jovTools::pageaccess::reportRefusal(line);
    // A page can send ever new texts: development mode alerts once for each,
    // and for a bounded number of them.
    if (!sHost || !sHost->inDevMode() || mAlertedRefusals.count(line)
        || static_cast<int>(mAlertedRefusals.size()) >= kMaxUnknownNamed)
        return;
    mAlertedRefusals.insert(line);
    jovTools::jovPrompt::alert(line, jovString());
}

void ActionManager::noteUnknownAction(const Action *action, const jovString &name)
{
    if (name.IsEmpty() || !sHost || !sHost->inDevMode())
        return;
    noteUnknownActionName(name, placeOf(action));
}

void ActionManager::noteUnknownActionName(const jovString &name, const jovString &place)
{
    for (const vornik::ActionPerformer *performer : mPerformers) {
        for (const char *known : performer->getActionNames()) {
            if (name == known)
                return;
        }
    }
    noteUnknownOnce(jovString("Action: unknown action \"") + shownUnknownName(name) + "\"" + place);
}

void ActionManager::noteUnknownComboId(const jovString &id, const jovString &place)
{
    if (id.IsEmpty() || jovTools::jovComboAction::getComboAction(id))
        return;
    noteUnknownOnce(jovString("Action: unknown combo action \"") + shownUnknownName(id) + "\"" + place);
}

jovString ActionManager::shownUnknownName(const jovString &name)
{
    constexpr int kShown = 200;
    if (name.Length() <= kShown)
        return name;
    // Cut before a character, not inside one.
    int cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(name.GetChar(cut)) & 0xC0) == 0x80)
        --cut;
    return name.Left(cut) + "...";
}

void ActionManager::noteUnknownOnce(const jovString &given)
{
    // Shown as it is, as a refusal is (see noteRefusedText).
    const jovString line = jovTools::jovDataHolder::inertText(given);
    // A page can meet ever new names: what is kept, and written, is bounded.
    if (mUnknownUnnamed || mNotedUnknown.count(line))
        return;
    if (static_cast<int>(mNotedUnknown.size()) >= kMaxUnknownNamed) {
        mUnknownUnnamed = true;
        jovTools::reportContentProblem("Action: further unknown actions and combo actions are not named");
        return;
    }
    mNotedUnknown.insert(line);
    jovTools::reportContentProblem(line);
}

void ActionManager::noteUnknownComboId(const Action *action, const jovString &id)
{
    noteUnknownComboId(id, action ? placeOf(action) : jovString());
}

void ActionManager::noteUnknownOutputLog(const Action *action, const jovString &id)
{
    if (!action)
        return;
    noteUnknownOnce(jovString("Action \"") + shownUnknownName(action->getArgumentValue("action", false))
                    + "\": no output log \"" + shownUnknownName(id) + "\"" + placeOf(action));
}

void ActionManager::listen(ListenerEvent event, void *)
{
    if (event.isEvent("comboactionstarted"))
        sComboRunning = true;
    else if (event.isEvent("comboactionfinished"))
        sComboRunning = false;
}

// ---------------------------------------------------------------------------
// combo actions

bool ActionManager::DoComboAction(jovTools::jovComboAction *combo, Action *invoking)
{
    return sActionManager ? sActionManager->doComboAction(combo, invoking) : false;
}

bool ActionManager::doComboAction(jovTools::jovComboAction *combo, Action *invoking)
{
    if (!combo)
        return false;
    const RunGuard running;
    const ComboHold hold(combo);
    if (mComboRunaway)
        return false; // the runs on the stack are ending
    if (static_cast<int>(mComboChain.size()) >= kMaxComboNesting) {
        // A runaway: the runs inside one another end here, all of them, and
        // the outermost says so once. Without that, a combo action that runs
        // another one twice would start a new chain at every level on the
        // way back, without end. The alert shows the last few ids.
        mComboRunaway = true;
        const size_t shown = std::min<size_t>(mComboChain.size(), 5);
        mRunawayChain = shown < mComboChain.size() ? jovString("... > ") : jovString();
        for (size_t i = mComboChain.size() - shown; i < mComboChain.size(); ++i)
            mRunawayChain += mComboChain[i] + " > ";
        mRunawayChain += combo->getId();
        return false;
    }
    combo->setComboArgValuesFromAction(invoking);
    // This run keeps its own copy of the values: a later run cannot change them.
    std::vector<Action *> actions = combo->generateActions(combo->getArguments());
    // A page's run stays the page's, also where it waits in its queue.
    const bool pageRun = isPageRun(combo, invoking);
    if (pageRun) {
        for (Action *action : actions)
            action->setOrigin(ActionOrigin::Page);
    }
    ZylModel::VisibleModel *defaultModel = sHost ? sHost->getModel(jovString()) : nullptr;
    ZylModel::VisibleModel *model = getModelForActions(actions, defaultModel);

    auto *queue = new ActionQueue(model, nullptr);
    queue->setStopAtUnreachedStep(combo->isScript());
    if (combo->isScript()) {
        if (mActiveScriptQueue) {
            jovTools::jovPrompt::alert("Script already running - script aborted", jovString());
            for (Action *action : actions)
                Action::dispose(action);
            delete queue;
            return true;
        }
        mActiveScriptQueue = queue;
        jovTools::jovDataHolder::setDataHolderValue("LastActiveScript", combo->getId(), jovString());
        jovTools::Broadcaster::Broadcast("ScriptStarted", "ALL_MODELS", ListenerEventArgs(),
                                         jovTools::BROADCAST_DEFAULT_TARGET);
    }
    addActionQueue(queue);

    // The run's values, taken before its steps go into the queue: a step
    // refused room there is destroyed at once.
    const Action::ComboArguments comboArguments =
        actions.empty() ? Action::ComboArguments() : actions.front()->getComboArguments();
    auto marked = [combo, &comboArguments, pageRun](const char *event) {
        Action *action =
            Action::actionFromUrl(ActionText("broadcastmessage").arg("eventid", event).arg("ComboId", combo->getId()));
        if (!action)
            return action; // refused: the id gives a key of the text again
        action->setComboAction(combo);
        if (pageRun)
            action->setOrigin(ActionOrigin::Page);
        action->setComboArguments(comboArguments);
        return action;
    };
    // A refusal names the steps the author wrote before the program's own broadcasts.
    queue->insertAction(marked("comboactionstarted"), nullptr, true);
    for (Action *action : actions)
        queue->insertAction(action);
    queue->insertAction(marked("comboactionfinished"), nullptr, true);

    setPending(true);
    queue->setCancelDataHolder(combo->getId() + "-Kill");
    // A run whose steps could not all wait in its queue is not performed as written.
    const bool stepsRefused = queue->refusedCount() > 0;
    mComboChain.push_back(combo->getId());
    flushActionQueue(queue);
    mComboChain.pop_back();
    if (!mComboRunaway)
        return !stepsRefused;

    endRunawayRun(queue, combo);
    if (mComboChain.empty()) {
        mComboRunaway = false;
        jovTools::jovPrompt::alert(
            "Combo Action Error",
            jovString("Combo action \"") + combo->getId() + "\" was stopped: combo actions started inside one another "
                + jovString::stringFromInt(kMaxComboNesting) + " deep (" + mRunawayChain
                + "). A combo action probably runs itself without a condition that ends it.");
        mRunawayChain = jovString();
    }
    return false;
}

void ActionManager::endRunawayRun(ActionQueue *queue, jovTools::jovComboAction *combo)
{
    // What the run had left is dropped; its finishing broadcast, the last of
    // its actions while it has not run, still goes out, so that whoever
    // follows the run (the manager's running flag, a script) sees it end.
    queue->drainHoldQueue();
    Action *finish = nullptr;
    if (!queue->isEmpty()) {
        Action *last = queue->actionAt(queue->size() - 1);
        if (last->getComboAction() == combo
            && last->getArgumentValue("eventid", false) == jovString("comboactionfinished"))
            finish = queue->takeActionAt(queue->size() - 1);
    }
    queue->deleteActions();
    if (finish) {
        executeAction(finish);
        Action::dispose(finish);
    }
}

ActionManager::QueuedFailure ActionManager::takeQueuedFailure()
{
    QueuedFailure failure = mQueuedFailure;
    mQueuedFailure = QueuedFailure();
    return failure;
}

// ---------------------------------------------------------------------------
// queues

void ActionManager::AddActionQueue(ActionQueue *queue)
{
    if (sActionManager)
        sActionManager->addActionQueue(queue);
}

void ActionManager::addActionQueue(ActionQueue *queue)
{
    if (!queue)
        return;
    const int64_t serial = queue->getKey() ? queue->getKey()->getKeySerial() : 0;
    mQueues.emplace(serial, queue);
}

int ActionManager::PutActionInQueue(const jovString &text, ActionQueue *queue, bool replaceChars, ActionOrigin origin)
{
    if (!sActionManager)
        return -1;
    return sActionManager->putActionInQueue(text, queue, replaceChars, origin);
}

int ActionManager::putActionInQueue(const jovString &input, ActionQueue *queue, bool replaceChars,
                                    ActionOrigin origin)
{
    Action *action = Action::readUrl(input, replaceChars);
    if (action) {
        action->setOrigin(originOfNew(origin));
        if (!action->getRefusal().IsEmpty()) {
            noteRefusedText(action);
            Action::dispose(action);
            return PerformerFailed;
        }
        if (queue) {
            queue->insertAction(action);
            setPending(true);
        } else {
            Action::dispose(action);
        }
    }
    return 0;
}

void ActionManager::setPending(bool pending)
{
    mPending = pending;
    if (pending && sHost)
        sHost->actionsWaiting();
}

bool ActionManager::FlushAllQueues()
{
    return sActionManager ? sActionManager->flushAllQueues() : false;
}

bool ActionManager::flushAllQueues()
{
    const RunGuard running;
    if (!mPending) {
        // Not under an action that runs (a tick of a local event loop an
        // action opened): a retired queue may still be flushing up the stack.
        if (sRunDepth == 1)
            deleteRetiredQueues();
        return false;
    }
    mPending = false;

    const std::vector<std::pair<int64_t, ActionQueue *>> snapshot(mQueues.begin(), mQueues.end());
    bool any = false;
    bool markedInactive = false;
    for (const auto &entry : snapshot) {
        ActionQueue *queue = entry.second;
        if (!queue->isActive())
            continue;
        if (flushActionQueue(queue))
            any = true;
        if (!queue->isEmpty()) {
            setPending(true);
        } else if (!queue->getKey()) {
            queue->setActive(false);
            markedInactive = true;
            if (queue == mActiveScriptQueue)
                mActiveScriptQueue = nullptr;
        }
    }
    if (markedInactive)
        retireInactiveQueues();
    return any;
}

bool ActionManager::flushActionQueue(ActionQueue *queue)
{
    const RunGuard running;
    if (!queue || queue->isFlushing() || !queue->isActive())
        return false;
    if (queue->getModel() && queue->getModel()->isProcessingStep())
        return true;

    queue->setFlushing(true);
    const int count = queue->size();
    const jovString cancelId = queue->getCancelDataHolder();
    jovTools::jovDataHolder::setDataHolderValue(cancelId, jovString(), jovString());

    int skip = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        // A queue retired by what ran (its model deleted by a lab load, or
        // replaced) runs nothing more.
        if (mPaused || mComboRunaway || !queue->isActive())
            break;
        if (!cancelId.IsEmpty()) {
            const jovString cancel = jovTools::jovDataHolder::getDataHolderValue(cancelId, jovString());
            if (cancel.ToLower().GetChar(0) == 't') {
                queue->deleteActions();
                break;
            }
        }
        const int result = executeActionInQueue(queue, skip);
        if (result == NotYetDue && queue->stopsAtUnreachedStep())
            break;
        if (result == Queued || result == HeldWhileLoading)
            break;
        if (result == Performed)
            any = true;
        if (result == NotYetDue)
            ++skip;
    }
    queue->setFlushing(false);
    if (queue->drainHoldQueue())
        flushActionQueue(queue);
    return any;
}

int ActionManager::executeActionInQueue(ActionQueue *queue, int skip)
{
    if (queue->isEmpty())
        return QueueEmpty;
    if (skip >= queue->size())
        return PerformerFailed;
    Action *action = queue->actionAt(skip);
    if (ZylModel::VisibleModel *model = queue->getModel()) {
        if (model->isProcessingStep())
            return Queued;
        if (action->getTimestep() > model->getGlobalTimestep())
            return NotYetDue;
    }
    // What the action does may dispose of it (a lab load clears the timed
    // actions of every queue, this one among them): then it is no longer
    // in the list, and goes when the hold ends.
    const Action::Hold hold(action);
    const int result = executeAction(action);
    if (result == HeldWhileLoading)
        return result;
    if ((result == PerformerFailed || result == NoPerformer) && !mQueuedFailure.failed()) {
        mQueuedFailure.result = result;
        mQueuedFailure.action = action->toString();
        if (jovTools::jovComboAction *combo = action->getComboAction())
            mQueuedFailure.comboId = combo->getId();
    }
    if (action->isDisposed())
        return result;
    // The action may have changed the queue while it ran; remove it wherever it is now.
    auto &list = queue->actions();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == action) {
            list.erase(it);
            break;
        }
    }
    Action::dispose(action);
    return result;
}

void ActionManager::RetireQueue(ActionQueue *queue)
{
    if (sActionManager)
        sActionManager->retireQueue(queue);
}

void ActionManager::retireQueue(ActionQueue *queue)
{
    if (!queue)
        return;
    for (auto &entry : mQueues) {
        if (entry.second == queue)
            queue->setActive(false);
    }
}

void ActionManager::RetireQueueWithKey(ActionQueueKey *key)
{
    if (sActionManager)
        sActionManager->retireQueueWithKey(key);
}

void ActionManager::retireQueueWithKey(ActionQueueKey *key)
{
    if (ActionQueue *queue = getQueueForKey(key))
        queue->setActive(false);
}

void ActionManager::RetireInactiveQueues()
{
    if (sActionManager)
        sActionManager->retireInactiveQueues();
}

void ActionManager::retireInactiveQueues()
{
    for (auto it = mQueues.begin(); it != mQueues.end();) {
        if (!it->second->isActive()) {
            ActionQueue *queue = it->second;
            if (queue == mActiveScriptQueue)
                mActiveScriptQueue = nullptr;
            mRetiredQueues.push_back(queue);
            it = mQueues.erase(it);
            // It never runs again: what waits in it is let go, and its room
            // in what waits given back, once no action runs (one of them may
            // be running now).
            AfterRunningActions([queue] {
                const ActionManager *manager = sActionManager;
                if (manager
                    && std::find(manager->mRetiredQueues.begin(), manager->mRetiredQueues.end(), queue)
                           != manager->mRetiredQueues.end())
                    queue->deleteActions(true);
            });
        } else {
            ++it;
        }
    }
}

void ActionManager::deleteRetiredQueues()
{
    if (!mDeleteRetiredQueues)
        return;
    std::vector<ActionQueue *> retired;
    retired.swap(mRetiredQueues);
    for (ActionQueue *queue : retired)
        delete queue;
}

void ActionManager::PauseAllQueues()
{
    if (sActionManager)
        sActionManager->mPaused = true;
}

void ActionManager::UnpauseAllQueues()
{
    if (sActionManager)
        sActionManager->mPaused = false;
}

void ActionManager::ClearTimestepActionsInAllQueues()
{
    if (sActionManager)
        sActionManager->clearTimestepActionsInAllQueues();
}

void ActionManager::clearTimestepActionsInAllQueues()
{
    for (auto &entry : mQueues) {
        auto &list = entry.second->actions();
        std::vector<Action *> kept;
        kept.reserve(list.size());
        for (Action *action : list) {
            if (action->getTimestep() >= 0)
                Action::dispose(action);
            else
                kept.push_back(action);
        }
        list.swap(kept);
    }
}

bool ActionManager::KillActiveScript(const jovString &modelId)
{
    return sActionManager ? sActionManager->killActiveScript(modelId) : false;
}

bool ActionManager::killActiveScript(const jovString &modelId)
{
    const RunGuard running;
    if (!mActiveScriptQueue)
        return false;
    ZylModel::VisibleModel *model = nullptr;
    if (sHost) {
        model = sHost->getModel(modelId);
        sHost->stopSimulation(model);
    }
    mActiveScriptQueue->setActive(false);
    mActiveScriptQueue = nullptr;
    sComboRunning = false;
    performAction("action=broadcastmessage*eventid=ScriptFinished", model, false, ActionOrigin::Program);
    return true;
}

// ---------------------------------------------------------------------------
// action log

namespace {

// A text of an action's table at least this long is written whole into the
// action log once for the table, which the passes of a loop and the copies
// of an action share: a later line names its length instead.
constexpr int kLoggedOnceFrom = 4096;
// The tables whose long texts were written whole, the latest kLoggedTables
// of them, with the indexes of those texts.
constexpr size_t kLoggedTables = 64;

struct LoggedWhole
{
    std::map<quint64, std::set<int>> indexes;
    std::deque<quint64> order;

    // Whether the text of the table and index is written now for the first time.
    bool first(quint64 table, int index)
    {
        auto it = indexes.find(table);
        if (it == indexes.end()) {
            if (order.size() == kLoggedTables) {
                indexes.erase(order.front());
                order.pop_front();
            }
            order.push_back(table);
            it = indexes.emplace(table, std::set<int>()).first;
        }
        return it->second.insert(index).second;
    }
};

LoggedWhole &loggedWhole()
{
    static LoggedWhole logged;
    return logged;
}

// The action's line of the action log: its written form, the texts of its
// table spelt out (a long one whole once for the table).
jovString loggedForm(const Action *action)
{
    const std::shared_ptr<const jovTools::PageTextTable> &texts = action->getPageTexts();
    if (!texts)
        return action->toString();
    // A page's texts in its own table are written out as the values they
    // are, inert, as the builder writes a value: read back, they run nothing.
    // A long one is written whole once for its table, not into every pass.
    return texts->spelt(action->toString(), [&texts](int index, const jovString &kept, bool pages) {
        if (kept.Length() >= kLoggedOnceFrom && !loggedWhole().first(texts->number(), index))
            return jovString("(") + jovString::stringFromInt(kept.Length()) + " bytes, written whole above)";
        return pages ? ActionText::encode(kept) : kept;
    });
}

} // namespace

bool ActionManager::initLog()
{
    if (!sHost || !sHost->inDevMode())
        return false;
    if (!mLogPath.IsEmpty())
        return true;
    jovString folder;
    if (folderIsWritable(sHost->getBaseDir()))
        folder = sHost->getBaseDir();
    else if (folderIsWritable(sHost->getSaveDir()))
        folder = sHost->getSaveDir();
    else if (folderIsWritable(sHost->getTempDir()))
        folder = sHost->getTempDir();
    if (folder.IsEmpty())
        return false;
    const QString path = folder.toQString() + QStringLiteral("/actions.log");
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    file.write("Action Log\n\n");
    mLogPath = jovString(path);
    // It holds the text of every action, a page's among them.
    jovTools::pagefiles::notePageTextFile(mLogPath);
    return true;
}

bool ActionManager::logString(const jovString &text)
{
    if (mLogPath.IsEmpty())
        return false;
    QFile file(mLogPath.toQString());
    if (!file.open(QIODevice::Append))
        return false;
    QByteArray line;
    line += '[';
    line += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")).toLatin1();
    line += "] ";
    line += text.toQString().toLatin1();
    line += '\n';
    return file.write(line) == line.size();
}

} // namespace vornik
