#pragma once
// One parsed action string: "key=value" arguments separated by "*", the
// argument "action" naming the command, optional sub-actions with loop counts,
// and an optional timestep.

#include "action/ActionOrigin.h"
#include "jovTools/text/jovString.h"

#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovXMLElement;
class jovComboAction;
class PageTextTable;
} // namespace jovTools

namespace vornik {

class Action
{
public:
    using ArgumentMap = std::map<jovTools::jovString, jovTools::jovString>;

    Action();
    explicit Action(const Action *other);              // deep copy, no parent
    // XML form. Sub-actions nested deeper than kMaxNesting levels are left out;
    // loaders check nestingDepth first and refuse such an element with a message.
    explicit Action(jovTools::jovXMLElement *element);
    virtual ~Action();

    // The most levels of "Action" elements inside one another an action may have.
    static constexpr int kMaxNesting = 100;
    // The levels of "Action" elements from the element down (the element
    // itself counts as one), found without recursion; at most kMaxNesting + 1.
    static int nestingDepth(const jovTools::jovXMLElement *element);

    // Destroys an action once nothing needs it any more: an action whose expanded
    // sub-actions are still queued stays alive (they read its timestep) until the
    // last of them is gone. Queues and the manager release actions only this way.
    static void dispose(Action *action);
    // Keeps an action alive while it runs: what it does may dispose of it
    // (a lab load clears the timed actions of every queue, the one running
    // among them); it is then destroyed when the hold ends, and the holder
    // sees that it was disposed of meanwhile.
    class Hold
    {
    public:
        explicit Hold(Action *action);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        Action *mAction;
    };
    bool isDisposed() const { return mDisposed; }

    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

    // URL form; a new action owned by the caller, or null when the text names
    // no action or is refused (see readUrl).
    static Action *actionFromUrl(const jovTools::jovString &text);
    // URL form as the action manager reads it: null when the text names no
    // action; a refused action (getRefusal, no arguments) when the text holds
    // a key twice with two values or settings of its reading that contradict
    // one another. linkForm: read in link form whether the text asks or not;
    // the action then holds "replacechars=true" unless the text has the key.
    static Action *readUrl(const jovTools::jovString &text, bool linkForm);
    // Text form: the arguments of a text, split at "*" with the quote mark its
    // own arguments name (empty for a refused text); see jovActionWords.h.
    static ArgumentMap loadArgumentsIntoMap(const jovTools::jovString &text);
    static jovTools::jovString getQuoteString(const jovTools::jovString &text);
    // Replaces the escape words by the characters they stand for.
    static jovTools::jovString decodeEscapeWords(const jovTools::jovString &value);
    // decodeEscapeWords, where a "$$_" the words form is broken (it reads the
    // same but is never expanded): escape words spell a value, never a tag.
    static jovTools::jovString decodeWithoutFormingTags(const jovTools::jovString &value);
    // A text to be put into an action string as (part of) one argument value,
    // written so that it arrives unchanged (ActionText::encode, which this is):
    // it neither splits the string nor holds data-holder tags, logic blocks or
    // escape words of its own. decodeEscapeWords turns the words back after
    // the value has been evaluated.
    static jovTools::jovString encodeLiteralText(const jovTools::jovString &text);

    jovTools::jovString getArgumentValue(const jovTools::jovString &key, bool evaluate = true) const;
    // What getArgumentValue makes of an argument's stored text.
    static jovTools::jovString argumentValueOf(const jovTools::jovString &stored, bool evaluate);
    void setArgumentValue(const jovTools::jovString &key, const jovTools::jovString &value);
    bool hasArgument(const jovTools::jovString &key) const { return mArguments.count(key) > 0; }
    std::vector<jovTools::jovString> getArguments() const;
    const ArgumentMap &argumentMap() const { return mArguments; }

    jovTools::jovString toString() const;
    int getTimestep() const;
    int getLoops() const;

    Action *getParent() const { return mParent; }
    void setParent(Action *parent) { mParent = parent; }
    // Makes this action an expanded sub-action of the parent, keeping the parent
    // alive for as long as this action lives.
    void adoptParent(Action *parent);
    std::time_t getCreationTime() const { return mCreationTime; }

    jovTools::jovComboAction *getComboAction() const { return mComboAction; }
    void setComboAction(jovTools::jovComboAction *combo);
    // The argument values of the combo run this action belongs to; each run
    // keeps its own, so a waiting action never sees the values of a later run.
    using ComboArguments = std::shared_ptr<const ArgumentMap>;
    const ComboArguments &getComboArguments() const { return mComboArguments; }
    void setComboArguments(const ComboArguments &arguments);

    const std::vector<Action *> &getSubActions() const { return mSubActions; }
    void addSubAction(Action *sub);
    // Hands the sub-action list to the caller (a queue expanding the action).
    std::vector<Action *> takeSubActions();

    int getLoopsField() const { return mLoops; }
    void setLoops(int loops) { mLoops = loops; }
    const jovTools::jovString &getLoopsDataHolder() const { return mLoopsDataHolder; }
    void setLoopsDataHolder(const jovTools::jovString &id) { mLoopsDataHolder = id; }

    const jovTools::jovString &getName() const { return mName; }
    // The text its arguments were read from; once it waits in a queue its
    // written form (toString), as it keeps its text only in its arguments then.
    jovTools::jovString getSourceText() const { return mSourceLetGo ? toString() : mSourceText; }
    // Why the action's text is refused as a whole; empty when it is not. A
    // refused action has no arguments; the manager answers it as a failure.
    const jovTools::jovString &getRefusal() const { return mRefusal; }

    ActionOrigin getOrigin() const { return mOrigin; }
    // Sets the origin of this action and of all its sub-actions.
    void setOrigin(ActionOrigin origin);

    // The page's texts its text names (jovTools::PageTextTable), shared with
    // its copies; null when it names none. Its arguments are read, and it is
    // performed, with this table in use.
    const std::shared_ptr<const jovTools::PageTextTable> &getPageTexts() const { return mPageTexts; }
    void setPageTexts(std::shared_ptr<const jovTools::PageTextTable> texts);
    // Keeps a page's text in the action's own table and gives the tag that
    // names it there; what its copies name stays as it was.
    jovTools::jovString keepPageText(const jovTools::jovString &text);

    // The room the action takes while it waits in a queue
    // (jovTools::waitingwork), in the share of pages for a page's action and
    // in the lab's for any other: its own texts, and the page's texts and
    // combo values it shares with its copies, counted once for all of them.
    // Held until the action is destroyed; false, holding none, when it would
    // take its share past the limit. An action that waits lets go of the text
    // it was read from: its arguments hold what it says, so a value it was
    // given is held, and counted, once.
    bool holdWaitingRoom();
    bool holdsWaitingRoom() const { return mWaitingBytes >= 0; }

    // Where the lab writes the action, for messages naming it (' in scene
    // "Intro" of .../scenes.xml'); empty when not known. Set with its
    // sub-actions, and kept by copies and in queues.
    const jovTools::jovString &getPlace() const { return mPlace; }
    void setPlace(const jovTools::jovString &place);

private:
    Action(jovTools::jovXMLElement *element, int level);
    // Ends one reference to the action (a sub-action's or a hold): one
    // disposed of goes with the last.
    static void letGo(Action *action);

    ArgumentMap mArguments;
    Action *mParent = nullptr;
    std::time_t mCreationTime;
    jovTools::jovComboAction *mComboAction = nullptr;
    ComboArguments mComboArguments;
    int mLoops = 1;
    jovTools::jovString mLoopsDataHolder;
    std::vector<Action *> mSubActions;
    jovTools::jovString mName;
    jovTools::jovString mSourceText;
    ActionOrigin mOrigin = ActionOrigin::Program;
    jovTools::jovString mPlace;
    jovTools::jovString mRefusal;
    std::shared_ptr<const jovTools::PageTextTable> mPageTexts;
    // The room held while waiting (-1: none), and the shared parts it was
    // counted with, kept alive until it is given back.
    long long mWaitingBytes = -1;
    bool mWaitingAsPage = false;
    bool mSourceLetGo = false; // the source text was let go (getSourceText)
    std::shared_ptr<const void> mWaitingTexts;
    std::shared_ptr<const void> mWaitingCombo;
    bool mTracksParent = false; // this action holds a reference on its parent
    int mLiveChildren = 0;      // expanded sub-actions that still refer to this one, and holds
    bool mDisposed = false;
};

} // namespace vornik
