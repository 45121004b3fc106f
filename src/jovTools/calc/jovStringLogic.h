#pragma once
// The macro language of author-written texts: "BOOL[...]" conditions and
// "NUM[...]" arithmetic blocks, comparison operators joined by & % |, double
// quotes that protect text, and the escape words EMPTY_STR, SPACE_STR and
// QUOTE_STR. Static operations only.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {

class jovStringLogic
{
public:
    jovStringLogic() = delete;

    // The text with its blocks computed; see the class comment.
    static jovString evaluate(jovString text);

    // Pieces joined by & or % (and) and | (or), evaluated strictly left to right.
    static bool evaluateConditional(const jovString &text);

    // One comparison; rewrites text in place (blanks removed, escape words and
    // data tags replaced).
    static bool evaluateSimpleConditional(jovString &text);

    // Applies the escape words in place and returns the same text.
    static jovString &replaceMacrosAndEscapedChars(jovString &text);

    // The innermost "NUM..." or "BOOL..." tag, or the empty text.
    static jovString getMoreRecentMacroTag(std::vector<jovString> &tags);
};

} // namespace jovTools
