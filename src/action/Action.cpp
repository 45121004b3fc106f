#include "action/Action.h"

#include "action/jovComboAction.h"

#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <limits>
#include <utility>

using jovTools::jovString;

namespace vornik {

namespace {

// Percent codes decoded in the URL form, in this order.
const char *const kPercentCodes[][2] = {
    {"%20", " "},  {"%21", "!"}, {"%22", "\""}, {"%23", "#"}, {"%24", "$"}, {"%25", "%"},
    {"%26", "&"},  {"%27", "'"}, {"%28", "("},  {"%29", ")"}, {"%2A", "*"}, {"%2B", "+"},
    {"%2C", ","},  {"%2D", "-"}, {"%2E", "."},  {"%2F", "/"}, {"%3A", ":"}, {"%3B", ";"},
    {"%3C", "<"},  {"%3D", "="}, {"%3E", ">"},  {"%3F", "?"}, {"%40", "@"}, {"%5B", "["},
    {"%5C", "\\"}, {"%5D", "]"}, {"%5E", "^"},  {"%60", "`"}, {"%7B", "{"}, {"%7C", "|"},
    {"%7D", "}"},  {"%7E", "~"},
};

jovString decodeUrlText(jovString text)
{
    text.Replace('+', ' ');
    for (const auto &code : kPercentCodes)
        text.Replace(jovString(code[0]), jovString(code[1]));
    text.Replace(jovString("__QM__"), jovString("?"));
    text.Replace(jovString("__AMP__"), jovString("&"));
    text.Replace('&', '*');
    return text;
}

// Whether the text holds the argument "replacechars=true" of its own: at the
// start or after a separator, never inside another argument's value.
bool asksForUrlDecoding(const jovString &text)
{
    const QByteArray &bytes = text.toByteArray();
    const QByteArray word("replacechars=true");
    for (int at = bytes.indexOf(word); at >= 0; at = bytes.indexOf(word, at + 1)) {
        const char before = at == 0 ? '*' : bytes.at(at - 1);
        if (before == '*' || before == '?' || before == '&')
            return true;
    }
    return false;
}

// A loop count beyond the range of int stays at its end instead of wrapping.
int clampedCount(long count)
{
    return static_cast<int>(std::clamp<long>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

Action::Action() : mCreationTime(std::time(nullptr)) {}

Action::Action(const Action *other) : mCreationTime(std::time(nullptr))
{
    if (!other)
        return;
    mArguments = other->mArguments;
    mComboAction = other->mComboAction;
    if (mComboAction)
        mComboAction->hold();
    mComboArguments = other->mComboArguments;
    mLoops = other->mLoops;
    mLoopsDataHolder = other->mLoopsDataHolder;
    mName = other->mName;
    mSourceText = other->mSourceText;
    mOrigin = other->mOrigin;
    mPlace = other->mPlace;
    for (const Action *sub : other->mSubActions) {
        Action *copy = new Action(sub);
        copy->mParent = this;
        mSubActions.push_back(copy);
    }
}

Action::Action(jovTools::jovXMLElement *element) : Action(element, 1) {}

Action::Action(jovTools::jovXMLElement *element, int level) : mCreationTime(std::time(nullptr))
{
    if (!element)
        return;
    if (jovTools::jovXMLElement *loopsHolder = element->getFirstChild("LoopsDataholder", "", "", false, false)) {
        mLoopsDataHolder = loopsHolder->getValue(false);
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
        mArguments = loadArgumentsIntoMap(element->getValue(false));
        mName = getArgumentValue("action", true);
        mSourceText = toString();
    }
}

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
    if (mTracksParent && mParent) {
        Action *parent = mParent;
        mParent = nullptr;
        if (--parent->mLiveChildren == 0 && parent->mDisposed)
            delete parent;
    }
    if (jovTools::jovComboAction *combo = mComboAction) {
        mComboAction = nullptr;
        combo->release();
    }
}

void Action::dispose(Action *action)
{
    if (!action)
        return;
    action->mDisposed = true;
    if (action->mLiveChildren == 0)
        delete action;
}

void Action::adoptParent(Action *parent)
{
    if (mTracksParent && mParent) {
        if (--mParent->mLiveChildren == 0 && mParent->mDisposed)
            delete mParent;
    }
    mParent = parent;
    mTracksParent = parent != nullptr;
    if (parent)
        ++parent->mLiveChildren;
}

jovString Action::getQuoteString(const jovString &text)
{
    if (text.Find(jovString("*usequotes=t"), true) >= 0)
        return jovString("\"");
    const jovString marker("*quotestring=");
    int at = text.Find(marker, true);
    if (at < 0)
        return jovString();
    jovString rest = text.Sub(at + marker.Length(), -1);
    int star = rest.Find('*');
    return star < 0 ? rest : rest.Left(star);
}

Action::ArgumentMap Action::loadArgumentsIntoMap(const jovString &input)
{
    jovString text = input;
    const jovString quote = getQuoteString(text);
    if (!quote.IsEmpty())
        text.Replace(jovString("quotestring=") + quote, jovString());

    ArgumentMap arguments;
    jovTools::jovStringParser parser(text, jovString("*"), quote);
    for (const jovString &word : parser.toStringVector()) {
        jovString key;
        jovString value;
        int eq = word.Find('=');
        if (eq >= 0) {
            key = word.Left(eq);
            value = word.Sub(eq + 1, -1);
        }
        key.TrimSurroundingWhitespace();
        value.TrimSurroundingWhitespace();
        arguments[key] = value;
    }
    return arguments;
}

Action *Action::actionFromUrl(const jovString &input)
{
    jovString text = input;
    const int question = input.Find('?');
    const int equals = input.Find('=');
    if (question >= 0 && (equals < 0 || question <= equals))
        text = input.Sub(question + 1, -1);
    if (asksForUrlDecoding(input))
        text = decodeUrlText(text);

    ArgumentMap arguments = loadArgumentsIntoMap(text);
    auto it = arguments.find(jovString("action"));
    if (it == arguments.end())
        return nullptr;
    Action *action = new Action();
    action->mArguments = std::move(arguments);
    action->mName = action->mArguments[jovString("action")];
    action->mSourceText = text;
    return action;
}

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
    value.Replace(jovString("UNDERSCORE_CHAR"), jovString("_"));
    return value;
}

jovString Action::encodeLiteralText(const jovString &text)
{
    return ActionText::encode(text);
}

jovString Action::getArgumentValue(const jovString &key, bool evaluate) const
{
    auto it = mArguments.find(key);
    if (it == mArguments.end())
        return jovString();
    return argumentValueOf(it->second, evaluate);
}

jovString Action::argumentValueOf(const jovString &stored, bool evaluate)
{
    jovString value = stored;
    // Blocks open with "[", data tags and the logic's escape words hold "_",
    // quotes protect text: a value with none of these evaluates to itself.
    if (evaluate && (value.Find('[') >= 0 || value.Find('_') >= 0 || value.Find('"') >= 0))
        value = jovTools::jovStringLogic::evaluate(value);
    return decodeWithoutFormingTags(value);
}

jovString Action::decodeWithoutFormingTags(const jovString &value)
{
    // Escape words spell characters, never a tag: a "$$_" that decoding forms
    // is broken, so no later expansion (a setdh storing the value, a holder
    // read afterwards) takes it up with the reader's rights. The tags the
    // text held before decoding are left as they were.
    const jovString opener("$$_");
    if (value.Find('_') < 0)
        return value;
    const QByteArray &bytes = value.toByteArray();
    jovString out;
    int from = 0;
    while (true) {
        const int at = bytes.indexOf("$$_", from);
        const jovString piece = value.Sub(from, at < 0 ? -1 : at - from);
        const jovString decoded = decodeEscapeWords(piece);
        out += decoded.Contains(opener) ? jovTools::jovDataHolder::inertText(decoded) : decoded;
        if (at < 0)
            break;
        out += opener;
        from = at + opener.Length();
    }
    return out;
}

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

int Action::getLoops() const
{
    if (!mLoopsDataHolder.IsEmpty()) {
        jovString value = jovTools::jovDataHolder::getDataHolderValue(mLoopsDataHolder, jovString());
        if (value.IsNumber())
            return clampedCount(value.ToLong(nullptr));
    }
    return mLoops;
}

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

void Action::setComboArguments(const ComboArguments &arguments)
{
    mComboArguments = arguments;
    for (Action *sub : mSubActions)
        sub->setComboArguments(arguments);
}

void Action::addSubAction(Action *sub)
{
    if (!sub)
        return;
    sub->mParent = this;
    mSubActions.push_back(sub);
}

std::vector<Action *> Action::takeSubActions()
{
    std::vector<Action *> taken;
    taken.swap(mSubActions);
    return taken;
}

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
