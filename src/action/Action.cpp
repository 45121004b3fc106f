/*
 * Turns command text or an XML element into an action that holds arguments, loops and nested
 * sub-actions, and answers questions about them later. Arguments stay stored as read; asking for
 * one evaluates it on request and then decodes its escape words. An action owns its sub-actions
 * and deletes them, while an adopted parent is only counted and lives on until its last child lets
 * go. Origin, place and combo marks pass down to the sub-actions present at the time. An action
 * that waits can also book room for its size, which its destructor gives back.
 */
#include "action/Action.h"

#include "action/jovComboAction.h"

#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/WaitingWork.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <limits>
#include <utility>

using jovTools::jovString;

namespace vornik {

namespace {

// The arguments of a reading; a key given twice with one value is kept once.
Action::ArgumentMap argumentMapOf(const jovTools::actionwords::Reading &reading)
{
    Action::ArgumentMap arguments;
    for (const jovTools::actionwords::Argument &argument : reading.arguments)
        arguments[argument.key] = argument.value;
    return arguments;
}

// A loop count beyond the range of int stays at its end instead of wrapping.
int clampedCount(long count)
{
    // Where long has 64 bits, 3000000000 becomes 2147483647; a plain cast could turn it into a
    // negative count.
    return static_cast<int>(std::clamp<long>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

Action::Action() : mCreationTime(std::time(nullptr)) {}

// Copies the content and the whole tree of sub-actions, but not the creation time, the parent
// link, the count of live children or any waiting room. Those belong to one object: a copied
// booking, for example, would be given back twice. A null source gives a fresh, empty action.
Action::Action(const Action *other) : mCreationTime(std::time(nullptr))
{
    if (!other)
        return;
    mArguments = other->mArguments;
    mComboAction = other->mComboAction;
    // The destructor releases the combo action once for each marked action, so the copy needs a
    // hold of its own.
    if (mComboAction)
        mComboAction->hold();
    mComboArguments = other->mComboArguments;
    mLoops = other->mLoops;
    mLoopsDataHolder = other->mLoopsDataHolder;
    mName = other->mName;
    mSourceText = other->mSourceText;
    mSourceLetGo = other->mSourceLetGo;
    mOrigin = other->mOrigin;
    mPlace = other->mPlace;
    mRefusal = other->mRefusal;
    mPageTexts = other->mPageTexts;
    for (const Action *sub : other->mSubActions) {
        Action *copy = new Action(sub);
        copy->mParent = this;
        mSubActions.push_back(copy);
    }
}

Action::Action(jovTools::jovXMLElement *element) : Action(element, 1) {}

// An element with nested actions becomes a container and its own text is not read; only one
// without them is parsed for arguments. The level starts at 1, and children are built only below
// kMaxNesting, which bounds the recursion here and in the destructor. An action element nested
// deeper is left out.
Action::Action(jovTools::jovXMLElement *element, int level) : mCreationTime(std::time(nullptr))
{
    if (!element)
        return;
    if (jovTools::jovXMLElement *loopsHolder = element->getFirstChild("LoopsDataholder", "", "", false, false)) {
        mLoopsDataHolder = loopsHolder->getValue(false);
        // Stays the answer of getLoops while the holder gives no number.
        mLoops = -1;
    } else if (jovTools::jovXMLElement *loops = element->getFirstChild("Loops", "", "", false, false)) {
        mLoops = clampedCount(loops->getIntValue(false));
    }
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        if (child->getName() == "Action" && level < kMaxNesting) {
            Action *sub = new Action(child, level + 1);
            sub->mParent = this;
            mSubActions.push_back(sub);
        }
    }
    if (mSubActions.empty()) {
        const jovTools::actionwords::Reading reading = jovTools::actionwords::read(element->getValue(false), false);
        mRefusal = reading.refusal;
        mArguments = argumentMapOf(reading);
        // Evaluated once, here, while readUrl takes the name as it is stored.
        mName = getArgumentValue("action", true);
        // Rebuilt from the argument map, so it follows the map's order and can differ from the
        // element's text.
        mSourceText = toString();
    }
}

// Null gives 0 and an element without nested actions gives 1, whatever its own name. The result
// never passes kMaxNesting + 1, which is enough to tell that the tree goes deeper than the
// constructor will build.
int Action::nestingDepth(const jovTools::jovXMLElement *element)
{
    if (!element)
        return 0;
    // Depth-first with an explicit stack; a branch stops counting just past the limit.
    int deepest = 1;
    std::vector<std::pair<const jovTools::jovXMLElement *, int>> pending{{element, 1}};
    while (!pending.empty()) {
        const auto current = pending.back();
        pending.pop_back();
        if (current.second > kMaxNesting)
            continue;
        for (jovTools::jovXMLElement *child : current.first->getAllChildren()) {
            if (child->getName() == "Action") {
                deepest = std::max(deepest, current.second + 1);
                pending.emplace_back(child, current.second + 1);
            }
        }
    }
    return deepest;
}

Action::~Action()
{
    for (Action *sub : mSubActions)
        delete sub;
    mSubActions.clear();
    // Only adoptParent sets this mark. A sub-action merely points to its owner and was never
    // counted there, so it must not let go of it.
    if (mTracksParent && mParent) {
        Action *parent = mParent;
        mParent = nullptr;
        // This can delete the parent, whose destructor may in turn let go of its own parent.
        letGo(parent);
    }
    if (jovTools::jovComboAction *combo = mComboAction) {
        mComboAction = nullptr;
        combo->release();
    }
    // Zero or more means room was taken. The recorded amount and share are given back, not newly
    // computed ones, since arguments and origin may have changed since.
    if (mWaitingBytes >= 0) {
        jovTools::waitingwork::giveBack(mWaitingBytes, mWaitingAsPage ? jovTools::waitingwork::Share::Page
                                                                      : jovTools::waitingwork::Share::Lab);
        // The table recorded at booking time is the one to name here; keepPageText may have put
        // another into mPageTexts meanwhile.
        if (mWaitingTexts)
            jovTools::waitingwork::giveBackShared(mWaitingTexts.get());
        if (mWaitingCombo)
            jovTools::waitingwork::giveBackShared(mWaitingCombo.get());
    }
}

// Deletes the action at once if nothing counts on it; otherwise the last letGo does. With two
// adopted children the count is 2: disposing only marks the action, the first child's end brings
// it to 1, the second's to 0 and deletes it.
void Action::dispose(Action *action)
{
    if (!action)
        return;
    action->mDisposed = true;
    if (action->mLiveChildren == 0)
        delete action;
}

// Counts like a live child, so a disposed action survives as long as the hold does. The action
// must not be null.
Action::Hold::Hold(Action *action) : mAction(action)
{
    ++mAction->mLiveChildren;
}

Action::Hold::~Hold()
{
    letGo(mAction);
}

void Action::letGo(Action *action)
{
    // Reaching 0 alone deletes nothing: an action not yet disposed still belongs to someone else.
    if (--action->mLiveChildren == 0 && action->mDisposed)
        delete action;
}

// Links to a parent that does not own this action. The parent's count keeps it alive for
// getTimestep, and the destructor gives the count back. Null ends the link.
void Action::adoptParent(Action *parent)
{
    if (mTracksParent && mParent)
        letGo(mParent);
    mParent = parent;
    mTracksParent = parent != nullptr;
    if (parent)
        ++parent->mLiveChildren;
}

jovString Action::getQuoteString(const jovString &text)
{
    return jovTools::actionwords::read(text, false).quote;
}

Action::ArgumentMap Action::loadArgumentsIntoMap(const jovString &text)
{
    return argumentMapOf(jovTools::actionwords::read(text, false));
}

// Null stands both for a refused text and for one without an "action" argument; readUrl tells the
// two apart. The caller owns the result.
Action *Action::actionFromUrl(const jovString &text)
{
    Action *action = readUrl(text, false);
    if (action && !action->mRefusal.IsEmpty()) {
        dispose(action);
        return nullptr;
    }
    return action;
}

// Has three outcomes: a refused text gives an action holding only the refusal and the text, a text
// without an "action" argument gives null, and any other gives a filled action. A caller must
// therefore check mRefusal before using the arguments.
Action *Action::readUrl(const jovString &text, bool linkForm)
{
    const jovTools::actionwords::Reading reading = jovTools::actionwords::read(text, true, linkForm);
    if (!reading.refusal.IsEmpty()) {
        Action *refused = new Action();
        refused->mRefusal = reading.refusal;
        refused->mSourceText = reading.text;
        return refused;
    }
    ArgumentMap arguments = argumentMapOf(reading);
    if (arguments.find(jovString("action")) == arguments.end())
        return nullptr;
    Action *action = new Action();
    action->mArguments = std::move(arguments);
    action->mName = action->mArguments[jovString("action")];
    action->mSourceText = reading.text;
    // Read as a link at the caller's word: the action says so as a link's own
    // "replacechars" would.
    if (linkForm && !action->hasArgument("replacechars")) {
        action->mArguments[jovString("replacechars")] = jovString("true");
        // Keeps the text in step with the map: "action=go" becomes "action=go*replacechars=true".
        action->mSourceText += "*replacechars=true";
    }
    return action;
}

namespace {

// Lower-case letters give -1, as the code words are spelled in capitals only.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "HEX" with two upper-case hexadecimal digits and "_CHAR": the character of
// that code, for one that is no capital, digit or underscore (a quote mark a
// text names, ActionText::encodeWithMark). Other codes stay as they are.
jovString decodeCodeWords(const jovString &input)
{
    const QByteArray &bytes = input.toByteArray();
    if (!bytes.contains("HEX"))
        return input;
    static const QByteArray kTail("_CHAR");
    QByteArray out;
    out.reserve(bytes.size());
    int i = 0;
    while (i < bytes.size()) {
        // A whole word is 3 + 2 + 5 = 10 bytes. Near the end mid() returns fewer bytes, so the
        // comparison fails without reading past the text.
        if (bytes.mid(i, 3) == "HEX" && bytes.mid(i + 5, kTail.size()) == kTail) {
            const int high = i + 3 < bytes.size() ? hexDigit(bytes.at(i + 3)) : -1;
            const int low = i + 4 < bytes.size() ? hexDigit(bytes.at(i + 4)) : -1;
            // Meaningless when a digit is -1; the test below checks both digits before the
            // character is used.
            const char c = static_cast<char>(high * 16 + low);
            const bool wordCharacter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            // "HEX27_CHAR" gives 2 * 16 + 7 = 39, an apostrophe. "HEX41_CHAR" would give "A" and
            // stays as it is, since a decoded capital, digit or underscore could complete another
            // escape word.
            if (high >= 0 && low >= 0 && c != '\0' && !wordCharacter) {
                out.append(c);
                i += 5 + kTail.size();
                continue;
            }
        }
        out.append(bytes.at(i));
        // Moves on by one byte only, so in "HEXHEX27_CHAR" the second "HEX" is still found.
        ++i;
    }
    return jovString(out);
}

} // namespace

jovString Action::decodeEscapeWords(const jovString &input)
{
    jovString value = input;
    if (value.Find('_') < 0)
        return value; // every escape word holds an underscore
    value.Replace(jovString("ASTERISK_CHAR"), jovString("*"));
    value.Replace(jovString("STAR_CHAR"), jovString("*"));
    value.Replace(jovString("AMP_CHAR"), jovString("&"));
    value.Replace(jovString("QUESTION_CHAR"), jovString("?"));
    value.Replace(jovString("NEWLINE_CHAR"), jovString("\n"));
    value.Replace(jovString("TAB_CHAR"), jovString("\t"));
    // The words of literal texts (encodeLiteralText); the underscore last, so
    // that no word is formed from the underscores it gives back.
    value.Replace(jovString("DQUOTE_CHAR"), jovString("\""));
    value.Replace(jovString("BACKSLASH_CHAR"), jovString("\\"));
    value.Replace(jovString("LBRACKET_CHAR"), jovString("["));
    value.Replace(jovString("PERCENT_CHAR"), jovString("%"));
    value.Replace(jovString("PLUS_CHAR"), jovString("+"));
    value.Replace(jovString("EQUALS_CHAR"), jovString("="));
    value.Replace(jovString("BLANK_CHAR"), jovString(" "));
    value.Replace(jovString("RETURN_CHAR"), jovString("\r"));
    value.Replace(jovString("VSPACE_CHAR"), jovString("\v"));
    value.Replace(jovString("FORMFEED_CHAR"), jovString("\f"));
    value = decodeCodeWords(value);
    // "STARUNDERSCORE_CHARCHAR" becomes the plain text "STAR_CHAR" here; done earlier, it would
    // end up as an asterisk.
    value.Replace(jovString("UNDERSCORE_CHAR"), jovString("_"));
    return value;
}

jovString Action::encodeLiteralText(const jovString &text)
{
    return ActionText::encode(text);
}

// A missing key and an empty value both give an empty string; hasArgument tells them apart.
jovString Action::getArgumentValue(const jovString &key, bool evaluate) const
{
    auto it = mArguments.find(key);
    if (it == mArguments.end())
        return jovString();
    // Must stay in scope until the value is computed, so that the evaluation runs with this
    // action's page texts in use.
    const jovTools::jovDataHolder::PageTextsInUse texts(mPageTexts.get());
    return argumentValueOf(it->second, evaluate);
}

jovString Action::argumentValueOf(const jovString &stored, bool evaluate)
{
    jovString value = stored;
    // Blocks open with "[", data tags and the logic's escape words hold "_",
    // quotes protect text: a value with none of these evaluates to itself.
    if (evaluate && (value.Find('[') >= 0 || value.Find('_') >= 0 || value.Find('"') >= 0))
        value = jovTools::jovStringLogic::evaluate(value);
    // Decoding comes after evaluation, so a bracket or quote it yields is not evaluated here as
    // logic.
    return decodeWithoutFormingTags(value);
}

jovString Action::decodeWithoutFormingTags(const jovString &value)
{
    // Escape words spell characters, never a tag: a "$$_" that decoding forms
    // is broken, so no later expansion (a setdh storing the value, a holder
    // read afterwards) takes it up with the reader's rights.
    if (value.Find('_') < 0)
        return value;
    return jovTools::jovDataHolder::decodeFormingNoTag(value, &Action::decodeEscapeWords);
}

// Changes the map only: mName and mSourceText keep what they were given at reading.
void Action::setArgumentValue(const jovString &key, const jovString &value)
{
    mArguments[key] = value;
}

std::vector<jovString> Action::getArguments() const
{
    std::vector<jovString> keys;
    keys.reserve(mArguments.size());
    for (const auto &entry : mArguments)
        keys.push_back(entry.first);
    return keys;
}

// Writes stored values, neither evaluated nor decoded, such as "action=go*timestep=3"; no
// arguments give an empty string.
jovString Action::toString() const
{
    jovString out;
    bool first = true;
    for (const auto &entry : mArguments) {
        if (!first)
            out.Append('*');
        first = false;
        out.Append(entry.first).Append('=').Append(entry.second);
    }
    return out;
}

// Gives -1 without a timestep. A leading "+" counts from the parent's step, which may itself be
// relative: "+3" under a parent at 10 gives 13. Without a parent, or with one that has no
// timestep, the base is 0 and "+3" gives 3.
int Action::getTimestep() const
{
    jovString value = getArgumentValue("timestep", true);
    if (value.IsEmpty())
        return -1;
    long base = 0;
    if (value.GetChar(0) == '+') {
        value = value.Sub(1, -1);
        if (mParent) {
            const int parentStep = mParent->getTimestep();
            if (parentStep >= 0)
                base = parentStep;
        }
    }
    value = jovTools::jovDataHolder::replaceDataTagsWithData(value);
    return static_cast<int>(base + value.ToLong(nullptr));
}

// The holder is read at each call, so the count can change while the action exists. The fixed
// count serves when there is no holder or its value is not a number.
int Action::getLoops() const
{
    if (!mLoopsDataHolder.IsEmpty()) {
        jovString value = jovTools::jovDataHolder::getDataHolderValue(mLoopsDataHolder, jovString());
        if (value.IsNumber())
            return clampedCount(value.ToLong(nullptr));
    }
    return mLoops;
}

void Action::setPageTexts(std::shared_ptr<const jovTools::PageTextTable> texts)
{
    mPageTexts = std::move(texts);
}

jovString Action::keepPageText(const jovString &text)
{
    // Other actions and a booked waiting room may share the current table, so the text goes into a
    // copy that then replaces it for this action alone.
    std::shared_ptr<jovTools::PageTextTable> texts =
        mPageTexts ? mPageTexts->copy() : std::make_shared<jovTools::PageTextTable>();
    const jovString tag = texts->keep(text);
    mPageTexts = std::move(texts);
    return tag;
}

// Books room for this action in up to three steps: its own bytes, its page texts and its combo
// arguments. If a step fails, the earlier ones are given back and the action is left unchanged. A
// second call returns true without booking again.
bool Action::holdWaitingRoom()
{
    if (holdsWaitingRoom())
        return true;
    namespace waiting = jovTools::waitingwork;
    const waiting::Share share = waiting::shareOf(mOrigin);
    // A refused text has no arguments to say it: it keeps its text.
    const bool letGoSource = mRefusal.IsEmpty();
    // A sub-action counts here only as one list entry; its own content is not included.
    const long long own = static_cast<long long>(sizeof(Action)) + waiting::bytesOf(mArguments) + mName.Length()
                          + (letGoSource ? 0 : mSourceText.Length()) + mPlace.Length() + mRefusal.Length()
                          + waiting::kEntryBytes * static_cast<long long>(mSubActions.size());
    if (!waiting::take(own, share, false))
        return false;
    if (mPageTexts
        && !waiting::takeShared(mPageTexts.get(),
                                mPageTexts->bytes() + waiting::kEntryBytes * (mPageTexts->size() + 1), share)) {
        waiting::giveBack(own, share);
        return false;
    }
    if (mComboArguments && !waiting::takeShared(mComboArguments.get(), waiting::bytesOf(*mComboArguments), share)) {
        if (mPageTexts)
            waiting::giveBackShared(mPageTexts.get());
        waiting::giveBack(own, share);
        return false;
    }
    waiting::tookRoom(share);
    // Dropped only once all room is taken, since a failed call must leave the text in place.
    if (letGoSource) {
        mSourceText = jovString();
        mSourceLetGo = true;
    }
    mWaitingAsPage = share == waiting::Share::Page;
    mWaitingBytes = own;
    mWaitingTexts = mPageTexts;
    mWaitingCombo = mComboArguments;
    return true;
}

// Holding the new one before releasing the old matters when both are the same: the reverse order
// could drop its last hold. Each sub-action takes a hold of its own.
void Action::setComboAction(jovTools::jovComboAction *combo)
{
    // The combo action stays alive while this action is marked with it.
    if (combo)
        combo->hold();
    if (mComboAction)
        mComboAction->release();
    mComboAction = combo;
    for (Action *sub : mSubActions)
        sub->setComboAction(combo);
}

// The whole tree shares one set of arguments, which is why holdWaitingRoom books it as shared.
void Action::setComboArguments(const ComboArguments &arguments)
{
    mComboArguments = arguments;
    for (Action *sub : mSubActions)
        sub->setComboArguments(arguments);
}

// Passes ownership: the destructor deletes the sub-action directly. Origin, place and combo marks
// set earlier are not handed to it. Null is ignored.
void Action::addSubAction(Action *sub)
{
    if (!sub)
        return;
    sub->mParent = this;
    mSubActions.push_back(sub);
}

// The caller becomes the owner and must dispose of the returned actions; this one keeps an empty
// list.
std::vector<Action *> Action::takeSubActions()
{
    std::vector<Action *> taken;
    taken.swap(mSubActions);
    return taken;
}

// The origin decides which share holdWaitingRoom books from, so it has to be set before that call.
void Action::setOrigin(ActionOrigin origin)
{
    mOrigin = origin;
    for (Action *sub : mSubActions)
        sub->setOrigin(origin);
}

void Action::setPlace(const jovTools::jovString &place)
{
    mPlace = place;
    for (Action *sub : mSubActions)
        sub->setPlace(place);
}

} // namespace vornik
