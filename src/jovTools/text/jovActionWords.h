#pragma once
// How an action text splits into its arguments: words separated by "*"
// (in link form also by "&"), each "key=value", with an optional quote mark
// that protects separators. Only the text's own arguments set how it is read
// ("usequotes=t...", "quotestring=<mark>", "replacechars=true"): the reading
// taken is the one whose own arguments ask for exactly the quoting and the
// link form it was read with, so a word inside another argument's value,
// quoted or not, never changes how the text splits or decodes. In link form
// each key and value is decoded on its own after the split (a "%2A" in a
// value stays a "*" of that value), and a "%22" quotes as the double quote
// does (a link hands its double quotes over so). A text whose own words ask
// for the double quote of "usequotes" and for "quotestring" marks reads with
// the double quote, its "quotestring" words plain arguments. A link, and a
// text whose words "&" separates from the first on, is read in link form
// first when its own words ask for it. The reading is chosen from one scan of
// the text's setting words; reading or refusing a text costs time in
// proportion to its length.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
namespace actionwords {

struct Argument
{
    jovString key;
    jovString value;
};

struct Reading
{
    // In the order of the text; keys and values trimmed, in link form decoded.
    // A word without "=" has the empty key and value. Empty when refused.
    std::vector<Argument> arguments;
    // The text read (after a link's prefix); in link form its words decoded
    // and joined by "*".
    jovString text;
    jovString quote; // the quote mark the text was read with; empty: none
    bool linkForm = false;
    // Why the text is refused as a whole (a key given twice with two values,
    // or settings of its reading that contradict one another); empty when it
    // is read.
    jovString refusal;
};

// urlForm: a link's prefix (up to a "?" before the first "=") is dropped and
// the text may ask for link form; forceLinkForm: read it in link form whether
// it asks or not (a link of a page). Without urlForm the text is never read
// in link form (an action of a lab's XML).
Reading read(const jovString &text, bool urlForm, bool forceLinkForm = false);

// Whether the text, read in URL form, holds an argument with that key of
// its own: the check before the program appends an argument to a text.
bool holdsArgument(const jovString &text, const jovString &key, bool forceLinkForm = false);

} // namespace actionwords
} // namespace jovTools
