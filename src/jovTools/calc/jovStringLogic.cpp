/*
 * Turns text with nested macro blocks into plain text. evaluate scans it once with a stack of open
 * blocks; when a block closes, blockValue computes its text and the result joins the enclosing
 * block, so inner blocks are finished before outer ones. Conditions go through
 * evaluateConditional, which splits at the joining marks, and evaluateSimpleConditional, which
 * picks one operator and hands both sides to compareNumbers or compareTexts. Escape words are
 * applied before data tags are replaced, so inserted data is not stripped of its own quotes and
 * backslashes in that step. The functions keep no state between calls.
 */
#include "jovTools/calc/jovStringLogic.h"

#include "jovTools/calc/jovExpressionEvaluator.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovNumerics.h"

namespace jovTools {

namespace {

// One open block while a text is evaluated.
struct Block
{
    jovString tag;    // empty for the base level, "(", "BOOL[" or a "NUM" tag
    char closer;      // 0 for the base level (never matches), ")" or "]"
    jovString text;
    jovString macro;  // the innermost "NUM" or "BOOL" tag open at this level, or empty
};

enum ComparisonOperator {
    OpNotEqualNumber, // !==
    OpEqualNumber,    // ==
    OpLessOrEqual,    // <=
    OpGreaterOrEqual, // >=
    OpNotEqualText,   // !=
    OpNotContains,    // !~
    OpEqualText,      // =
    OpContains,       // ~
    OpLess,           // <
    OpGreater,        // >
    OpLessWord,       // _LT_
    OpGreaterWord,    // _GT_
    OpCount
};

// Indexed by ComparisonOperator, and also the search order in evaluateSimpleConditional, so an
// operator must stand before any shorter one it contains. With "==" ahead of "!==", the text 3!==4
// would split into "3!" and "4".
const char *const kOperatorTexts[OpCount] = {"!==", "==", "<=", ">=", "!=", "!~",
                                             "=",   "~",  "<",  ">",  "_LT_", "_GT_"};

bool compareNumbers(ComparisonOperator op, const jovString &leftText, const jovString &rightText)
{
    const float left = float(leftText.ToDouble());
    float low = 0.0f;
    float high = 0.0f;
    const bool isRange = rightText.Find(':') >= 0;
    // A right side such as 2:5 is a range with both ends included, so 5==2:5 holds. The ordering
    // operators look at the lower end only: 3<2:5 tests 3 < 2. A range written high to low matches
    // nothing.
    if (isRange) {
        low = float(rightText.BeforeFirst(':').ToDouble());
        high = float(rightText.AfterFirst(':').ToDouble());
    } else {
        low = float(rightText.ToDouble());
        high = low;
    }
    const bool equal = isRange ? (low <= left && left <= high) : (left == low);
    switch (op) {
    case OpEqualNumber: return equal;
    case OpNotEqualNumber: return !equal;
    case OpLessOrEqual: return left <= low;
    case OpGreaterOrEqual: return left >= low;
    case OpLess:
    case OpLessWord: return left < low;
    case OpGreater:
    case OpGreaterWord: return left > low;
    default: return false;
    }
}

bool compareTexts(ComparisonOperator op, const jovString &left, const jovString &right)
{
    const jovString lowerLeft = left.ToLower();
    const jovString lowerRight = right.ToLower();
    // The word false, in any case, and an empty side count as the same value, so an unset entry
    // compared with false is equal to it. This overrides the plain comparison for all four text
    // operators.
    const bool falseMatchesEmpty = (lowerLeft == "false" && right.IsEmpty())
                                   || (lowerRight == "false" && left.IsEmpty());
    switch (op) {
    // Equality respects case but containment does not: Abc=abc is false, while Abc~abc is true.
    case OpEqualText: return falseMatchesEmpty || left == right;
    case OpNotEqualText: return !falseMatchesEmpty && left != right;
    case OpContains: return falseMatchesEmpty || lowerLeft.Find(lowerRight) >= 0;
    case OpNotContains: return !falseMatchesEmpty && lowerLeft.Find(lowerRight) < 0;
    default: return false;
    }
}

// The value of a block that closes under the given macro tag.
jovString blockValue(const jovString &macroTag, const jovString &text)
{
    // The first letter decides the kind of result. A parenthesis block arrives with the tag of the
    // macro around it, so a group inside "NUM[" is computed as a number and one inside "BOOL["
    // becomes the word true or false.
    const char kind = macroTag.GetChar(0);
    if (kind == 'N') {
        // "NUM[" writes eight figures; a tag with a character between "NUM" and
        // "[" carries no count of its own and rounds to a whole number.
        const int figures = macroTag == "NUM[" ? 8 : 0;
        double value = 0.0;
        // An expression that cannot be evaluated counts as 0, whatever was left in value.
        if (!jovExpressionEvaluator::evaluateString(text, value))
            value = 0.0;
        return jovSigFig(float(value), figures);
    }
    if (kind == 'B')
        return jovStringLogic::evaluateConditional(text) ? jovString("true") : jovString("false");
    return text;
}

// The text with the escape words and quotes of the language applied.
jovString applyEscapeWords(jovString text)
{
    // Doubled backslashes are set aside before escaped quotes. In the other order, a doubled
    // backslash followed by a closing quote would have its second half taken as the start of an
    // escaped quote. The placeholders then survive the stripping of the remaining backslashes and
    // quotes.
    text.Replace(jovString("\\\\"), jovString("BACKSLASH_LITERAL_STR"));
    text.Replace(jovString("\\\""), jovString("QUOTE_LITERAL_STR"));
    text.StripChar('\\');
    text.StripChar('"');
    text.Replace(jovString("BACKSLASH_LITERAL_STR"), jovString("\\"));
    text.Replace(jovString("QUOTE_LITERAL_STR"), jovString("\""));
    // These words are replaced after the stripping, so the quote that QUOTE_STR spells stays in
    // the text.
    text.Replace(jovString("EMPTY_STR"), jovString());
    text.Replace(jovString("SPACE_STR"), jovString(" "));
    text.Replace(jovString("QUOTE_STR"), jovString("\""));
    return text;
}

} // namespace

jovString jovStringLogic::evaluate(jovString text)
{
    if (text.IsEmpty())
        return jovString();

    // Each block remembers the macro tag in force at its level, so closing a
    // block finds the enclosing one at once: deep nesting stays linear.
    std::vector<Block> blocks;
    // Kept equal to the macro of the top block: set when a macro opens and restored from the
    // enclosing block when one closes.
    jovString macroTag;
    bool inQuotes = false;

    auto openBlock = [&](const jovString &tag, char closer) {
        const bool isMacro = tag.StartsWith("NUM") || tag.StartsWith("BOOL");
        const jovString macro = isMacro ? tag : (blocks.empty() ? jovString() : blocks.back().macro);
        blocks.push_back(Block{tag, closer, jovString(), macro});
    };
    auto ensureBaseLevel = [&]() {
        if (blocks.empty())
            openBlock(jovString(), '\0');
    };

    const int length = text.Length();
    for (int i = 0; i < length; ++i) {
        const char c = text.GetChar(i);

        if (c == '"') {
            // A leading quote opens the base level, like an ordinary character.
            ensureBaseLevel();
            blocks.back().text.Append(c);
            inQuotes = !inQuotes;
            continue;
        }
        // Between quotes, brackets and tags are copied as plain characters, so a "]" there closes
        // nothing. The quotes themselves stay in the block text until applyEscapeWords strips
        // them.
        if (inQuotes) {
            ensureBaseLevel();
            blocks.back().text.Append(c);
            continue;
        }
        // Outside a macro a parenthesis is ordinary text.
        if (c == '(' && !macroTag.IsEmpty()) {
            openBlock("(", ')');
            continue;
        }
        if (c == 'B' && text.Sub(i, 5) == "BOOL[") {
            openBlock("BOOL[", ']');
            macroTag = "BOOL[";
            // The tag has five characters; the loop's own increment skips the fifth.
            i += 4;
            continue;
        }
        if (c == 'N' && text.Sub(i, 3) == "NUM") {
            int bracket = -1;
            if (text.GetChar(i + 3) == '[')
                bracket = i + 3;
            else if (text.GetChar(i + 4) == '[')
                bracket = i + 4;
            if (bracket >= 0) {
                // Both forms keep their exact spelling, so "NUM3[" stays distinct from "NUM[" when
                // blockValue chooses the figures.
                const jovString tag = text.Sub(i, bracket - i) + "[";
                openBlock(tag, ']');
                macroTag = tag;
                i = bracket;
                continue;
            }
        }
        // Only the innermost block can close, so a ")" directly inside "NUM[" with no open "(" is
        // plain text.
        if (!blocks.empty() && blocks.back().closer != '\0' && c == blocks.back().closer) {
            const jovString blockText = blocks.back().text;
            blocks.pop_back();
            // The value must be computed before macroTag is restored, since the closing block's
            // own tag decides how its text is read. In NUM[(1+2)*3] the group gives 3 first, the
            // outer text becomes 3*3 and the result is 9.
            const jovString value = blockValue(macroTag, blockText);
            macroTag = blocks.empty() ? jovString() : blocks.back().macro;
            if (blocks.empty())
                return value; // the text began with the block: the rest is not read
            blocks.back().text.Append(value);
            continue;
        }

        ensureBaseLevel();
        jovString &blockText = blocks.back().text;
        blockText.Append(c);
        // Done once, on the whole text gathered at this level, because an escape word or data tag
        // is complete only when its last character has been added.
        if (i == length - 1) {
            replaceMacrosAndEscapedChars(blockText);
            blockText = jovDataHolder::replaceDataTagsWithData(blockText);
        }
    }

    // More than one block here means a closer is missing. The text is still answered, with what
    // the innermost open block has gathered.
    if (blocks.size() != 1)
        jovDebugPrint("Trouble - nested block count should be 1 at end of parsing eval string: "
                      + text);
    return blocks.empty() ? jovString() : blocks.back().text;
}

// With no precedence between the marks, true|false&false is false: the first two pieces give true,
// and joining that with false gives false. Every piece is evaluated, even when the answer is
// already settled. An empty piece counts as false.
bool jovStringLogic::evaluateConditional(const jovString &text)
{
    if (text.IsEmpty())
        return false;

    bool answer = false;
    bool first = true;
    char pendingMark = '\0';
    jovString piece;
    auto takePiece = [&]() {
        jovString work = piece;
        const bool value = evaluateSimpleConditional(work);
        if (first)
            answer = value;
        else if (pendingMark == '|')
            answer = answer || value;
        else
            answer = answer && value;
        first = false;
        piece = jovString();
    };

    const int length = text.Length();
    for (int i = 0; i < length; ++i) {
        const char c = text.GetChar(i);
        // A mark in the last position has no piece after it and is kept as ordinary text.
        const bool isMark = (c == '&' || c == '%' || c == '|') && i < length - 1;
        if (isMark) {
            takePiece();
            pendingMark = c;
        } else {
            piece.Append(c);
        }
    }
    takePiece();
    return answer;
}

bool jovStringLogic::evaluateSimpleConditional(jovString &text)
{
    // Blanks removed and escape words spelled form no tag.
    text = jovDataHolder::decodeFormingNoTag(
        text, [](const jovString &piece) { return applyEscapeWords(piece.RemoveWhiteSpace()); });
    text = jovDataHolder::replaceDataTagsWithData(text);

    const jovString lower = text.ToLower();
    if (lower == "true")
        return true;
    if (lower == "false" || text.IsEmpty())
        return false;

    // Table order decides, not position: a=b<=c splits at "<=" and is compared as numbers,
    // although "=" comes first in the text.
    for (int op = 0; op < OpCount; ++op) {
        const jovString opText(kOperatorTexts[op]);
        const int at = text.Find(opText);
        if (at < 0)
            continue;
        jovString left = text.Left(at);
        jovString right = text.Sub(at + opText.Length());
        left.TrimSurroundingWhitespace();
        right.TrimSurroundingWhitespace();
        const ComparisonOperator which = ComparisonOperator(op);
        switch (which) {
        case OpEqualText:
        case OpNotEqualText:
        case OpContains:
        case OpNotContains:
            return compareTexts(which, left, right);
        default:
            return compareNumbers(which, left, right);
        }
    }

    // Without an operator only the word true holds, in any case, and a leading "!" turns the
    // answer round: !false and !abc are true, abc is false.
    bool negate = false;
    jovString rest = text;
    if (rest.GetChar(0) == '!') {
        negate = true;
        rest = rest.Sub(1);
    }
    const bool isTrue = rest.ToLower() == "true";
    return negate ? !isTrue : isTrue;
}

jovString &jovStringLogic::replaceMacrosAndEscapedChars(jovString &text)
{
    // The words and quotes spell characters, never a tag (a tag they form is
    // broken): a text taken in whole, such as a page's, gains no tag here.
    text = jovDataHolder::decodeFormingNoTag(text, &applyEscapeWords);
    return text;
}

// Searches from the back, so tags must be ordered from outermost to innermost. For "NUM[" followed
// by "(" the answer is "NUM[".
jovString jovStringLogic::getMoreRecentMacroTag(std::vector<jovString> &tags)
{
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
        if (it->Left(3) == "NUM" || it->Left(4) == "BOOL")
            return *it;
    }
    return jovString();
}

} // namespace jovTools
