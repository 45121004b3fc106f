#pragma once
// The single dispatcher: every command enters as an action string through
// PerformAction, is parsed, checked and either executed at once, queued for its
// model, or held in the manager's own queue. Queues are flushed once per tick.

#include "action/ActionOrigin.h"
#include "jovTools/events/ActionQueueKey.h"
#include "jovTools/events/KeptAction.h"
#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ZylModel {
class VisibleModel;
}
namespace jovTools {
class jovComboAction;
class PageTextTable;
} // namespace jovTools

namespace vornik {

class Action;
class ActionHost;
class ActionPerformer;
class ActionQueue;

class ActionManager : public QObject, public ActionQueueKey, public jovTools::Listener
{
    Q_OBJECT
public:
    // Result codes.
    enum Result {
        Performed = 0,
        PerformerFailed = 1,   // also: no manager, or the model has no queue
        Queued = 2,            // put into the model's queue
        NotYetDue = 4,         // queue operations: the timestep is still ahead
        NoPerformer = 8,
        CheckFailed = 16,      // data-holder requirement, condition or mouse mode
        QueueEmpty = 32,
        HeldWhileLoading = 64,
        Held = 128             // "queue" asked for, or all queues paused
    };

    static ActionManager *Init();
    static void Release();
    static ActionManager *instance() { return sActionManager; }

    // Whether actions are running now: a perform, a flush or a combo run of
    // the manager is on the call stack.
    static bool RunningActions() { return sRunDepth > 0; }
    // Carries out the work once no action runs any more: at once when none
    // runs, otherwise when the outermost perform, flush or combo run has
    // returned. For what must not happen under a running flush, such as
    // releasing the manager when an action quits the program.
    static void AfterRunningActions(std::function<void()> work);

    // The application object installs itself here; null means it does not exist.
    static void setHost(ActionHost *host) { sHost = host; }
    static ActionHost *host() { return sHost; }

    // place: where the lab writes the action, for messages naming it (Action::getPlace).
    // origin: who gave the text, with no default: every caller names whom it acts for.
    // pageTexts: the page's texts the text names (Action::getPageTexts); when
    // none are given, those handed over with the text itself, if any
    // (jovDataHolder::PageTextsHandover).
    // An action that would wait in a queue past the limit of what waits is
    // refused (ActionQueue::insertAction): PerformerFailed.
    static int PerformAction(const jovTools::jovString &text, ZylModel::VisibleModel *callerModel,
                             bool replaceChars, ActionOrigin origin,
                             const jovTools::jovString &place = jovTools::jovString(),
                             const std::shared_ptr<const jovTools::PageTextTable> &pageTexts = nullptr);
    int performAction(const jovTools::jovString &text, ZylModel::VisibleModel *callerModel,
                      bool replaceChars, ActionOrigin origin,
                      const jovTools::jovString &place = jovTools::jovString(),
                      const std::shared_ptr<const jovTools::PageTextTable> &pageTexts = nullptr);
    // Performs action text that was kept to be performed later (by a menu
    // entry, a key, a window) with the origin of whoever handed it over.
    static int PerformKept(const KeptAction &kept, ZylModel::VisibleModel *callerModel = nullptr,
                           const jovTools::jovString &place = jovTools::jovString());
    int executeAction(Action *action);
    bool actionIsValid(Action *action);
    // Whether the "reqdataholdervalue" requirements of an action hold.
    static bool requirementsHold(const jovTools::jovString &requirements);

    ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel);
    ZylModel::VisibleModel *getModelForActions(const std::vector<Action *> &actions,
                                               ZylModel::VisibleModel *callerModel);
    static ZylModel::VisibleModel *GetModelForActions(const std::vector<Action *> &actions,
                                                      ZylModel::VisibleModel *callerModel);

    // Runs a combo action (or script) in a queue of its own, with the argument
    // values the invoking action gives it. A run started from inside runs
    // already kMaxComboNesting deep (a combo action running itself, directly
    // or through others) is a runaway: it is refused, every run it was started
    // from ends at once (only their finishing broadcasts still go out), and the
    // outermost run shows one alert and answers false, as do the runs inside it.
    // A run whose steps were refused room in its queue (ActionQueue::insertAction)
    // runs the steps that wait, and answers false.
    static bool DoComboAction(jovTools::jovComboAction *combo, Action *invoking);
    bool doComboAction(jovTools::jovComboAction *combo, Action *invoking);
    static constexpr int kMaxComboNesting = 50;

    // The first action taken from a queue (a combo run's, a model's, the
    // manager's own) that failed since the last call: no performer knew it
    // (NoPerformer) or its performer failed (PerformerFailed). "comboaction"
    // answers only whether its combo ran; a caller that must tell what the
    // actions inside did asks here. The action is as it was run, with the
    // combo's arguments put in; the combo id is empty outside combo runs.
    struct QueuedFailure
    {
        int result = Performed;
        jovTools::jovString action;
        jovTools::jovString comboId;
        bool failed() const { return result != Performed; }
    };
    QueuedFailure takeQueuedFailure();

    // queues
    static void AddActionQueue(ActionQueue *queue);
    // The queued action carries the origin of whoever gave the text.
    static int PutActionInQueue(const jovTools::jovString &text, ActionQueue *queue, bool replaceChars,
                                ActionOrigin origin);
    static bool FlushAllQueues();
    static void RetireQueue(ActionQueue *queue);
    static void RetireQueueWithKey(ActionQueueKey *key);
    static void RetireInactiveQueues();
    static void PauseAllQueues();
    static void UnpauseAllQueues();
    static void ClearTimestepActionsInAllQueues();
    static bool KillActiveScript(const jovTools::jovString &modelId);

    void addActionQueue(ActionQueue *queue);
    int putActionInQueue(const jovTools::jovString &text, ActionQueue *queue, bool replaceChars, ActionOrigin origin);
    bool flushAllQueues();
    bool flushActionQueue(ActionQueue *queue);
    int executeActionInQueue(ActionQueue *queue, int skip);
    void retireQueue(ActionQueue *queue);
    void retireQueueWithKey(ActionQueueKey *key);
    void retireInactiveQueues();
    void deleteRetiredQueues();
    void clearTimestepActionsInAllQueues();
    bool killActiveScript(const jovTools::jovString &modelId);

    bool initLog();
    bool logString(const jovTools::jovString &text);
    const jovTools::jovString &getLogPath() const { return mLogPath; }

    void listen(ListenerEvent event, void *source) override;

    // state
    ActionQueue *getOwnQueue() const { return mOwnQueue; }
    ActionQueue *getQueueForKey(const ActionQueueKey *key) const;
    vornik::ActionPerformer *getPerformerForName(const jovTools::jovString &name) const;
    const std::vector<vornik::ActionPerformer *> &getPerformers() const { return mPerformers; }
    size_t getPerformerTableSize() const { return mPerformerTable.size(); }
    bool isPending() const { return mPending; }
    // Marks that actions wait in a queue (and tells the host, which keeps
    // its clock running while they do).
    void setPending(bool pending);
    bool isPaused() const { return mPaused; }
    ActionQueue *getActiveScriptQueue() const { return mActiveScriptQueue; }
    void setActiveScriptQueue(ActionQueue *queue) { mActiveScriptQueue = queue; }
    const std::multimap<int64_t, ActionQueue *> &getQueues() const { return mQueues; }
    const std::vector<ActionQueue *> &getRetiredQueues() const { return mRetiredQueues; }
    // For an action name no performer knows (also one made without a window),
    // one line, "Action: unknown action "<name>"" followed by the place, through
    // the report of content problems; each line once, whether a lab's load or a
    // run met it first. Callers decide whether to look (development mode).
    void noteUnknownActionName(const jovTools::jovString &name, const jovTools::jovString &place);
    // For a combo action id no combo action (or script) is registered under,
    // one line, "Action: unknown combo action "<id>"" followed by the place,
    // the same way: on standard error, in an alert in development mode, each
    // line once. A run meets it when "comboaction" names it (the place is the
    // running action's); a lab's load looks in development mode.
    void noteUnknownComboId(const jovTools::jovString &id, const jovTools::jovString &place);
    void noteUnknownComboId(const Action *action, const jovTools::jovString &id);
    // For an output log action ("writeoutputlog", "addlogmessage",
    // "enableoutputlog", "clearoutputlog") whose "id" names no output log,
    // one line, "Action "<name>": no output log "<id>"" followed by the
    // place, the same way.
    void noteUnknownOutputLog(const Action *action, const jovTools::jovString &id);
    // How many of those lines are written (and kept to be written once); the
    // next says that further ones are not named, and then none is.
    static constexpr int kMaxUnknownNamed = 256;
    // Where a running action is written: its combo action (or script) and
    // file, else the place it was performed with.
    static jovTools::jovString placeOf(const Action *action);

    static ActionManager *sActionManager;
    static bool sComboRunning;

private:
    // Counts the manager's frames on the call stack; the outermost carries
    // out the work left for after them.
    class RunGuard;

    ActionManager();
    ~ActionManager() override;

    void addPerformer(vornik::ActionPerformer *performer, bool enterNames);
    // Puts the action in the queue to wait: `waiting`, or PerformerFailed when
    // it is refused for want of room.
    int waitIn(ActionQueue *queue, Action *action, Result waiting);
    // In development mode, one line on standard error for an action name no
    // performer knows, with the combo action and file it came from when known.
    void noteUnknownAction(const Action *action, const jovTools::jovString &name);
    // One line on standard error for an action whose text is refused as a
    // whole (Action::getRefusal), naming where it is written when known; in
    // development mode an alert too, as for an unknown action.
    void noteRefusedText(const Action *action);
    // A name as those lines show it: at most 200 characters, then "...".
    static jovTools::jovString shownUnknownName(const jovTools::jovString &name);
    // Writes the line unless it was written, or kMaxUnknownNamed were.
    void noteUnknownOnce(const jovTools::jovString &line);
    // Ends a combo run whose nested runs went kMaxComboNesting deep.
    void endRunawayRun(ActionQueue *queue, jovTools::jovComboAction *combo);

    std::map<jovTools::jovString, vornik::ActionPerformer *> mPerformerTable;
    std::vector<vornik::ActionPerformer *> mPerformers;
    jovTools::jovString mLogPath;
    bool mPending = false;
    bool mDeleteRetiredQueues = false;
    bool mPaused = false;
    ActionQueue *mActiveScriptQueue = nullptr;
    ActionQueue *mOwnQueue = nullptr;
    std::multimap<int64_t, ActionQueue *> mQueues;
    std::vector<ActionQueue *> mRetiredQueues;
    std::vector<jovTools::jovString> mComboChain; // ids of the combo runs now on the call stack
    bool mComboRunaway = false;                    // a run on the stack went kMaxComboNesting deep
    jovTools::jovString mRunawayChain;             // the combo ids that went that deep, for the alert
    QueuedFailure mQueuedFailure;
    std::set<jovTools::jovString> mNotedUnknown; // the lines noteUnknownActionName and noteUnknownComboId wrote
    bool mUnknownUnnamed = false;                // past kMaxUnknownNamed: no more such lines
    std::set<jovTools::jovString> mAlertedRefusals; // a page's refused texts development mode alerted

    static ActionHost *sHost;
    static int sRunDepth;
    static std::vector<std::function<void()>> sAfterRunning;
};

} // namespace vornik
