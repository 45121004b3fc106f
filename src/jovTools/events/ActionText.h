#pragma once
// Action text the program builds from its own words and values it was given
// (a site's name, a view's id, a file's path, an event's value, what a
// student typed): every value is written so that it stays the value of its
// one argument whatever it holds. Its separators ("*", "&", "?") and "=",
// the marks of quoting and of the link form ("\"", "%", "+"), line breaks,
// data-holder tags, logic blocks and escape words of its own all travel as
// escape words, which the action decodes when the argument is read, into a
// text that is never expanded again. Built this way, no value names another action, adds
// an argument, or changes how its text is split or decoded, also when the
// text is performed in the link form ("replacechars").
//
//   ActionText("samplesitetrait").arg("site", siteName).arg("x", x).text()
//     == "action=samplesitetrait*site=<siteName, encoded>*x=<x, encoded>"

#include "jovTools/text/jovString.h"

namespace vornik {

class ActionText
{
public:
    // "action=<name>": the name is one of the program's own words.
    explicit ActionText(const char *actionName);

    // Appends "*<key>=<value>", the value encoded; the key is the program's own word.
    ActionText &arg(const char *key, const jovTools::jovString &value);
    // As arg, but the value is read as a lab's text is, blanks at its ends
    // trimmed: for a value made of a lab's own text, and what a student typed.
    ActionText &argTrimmed(const char *key, const jovTools::jovString &value);
    // Appends the program's own literal words as they are ("*countonly=true").
    ActionText &words(const char *literal);

    // Action text given whole (a lab's action, a page's link), to which the
    // program adds arguments of its own with argUnlessHeld or arg.
    static ActionText given(const jovTools::jovString &text);
    // arg, unless the text already holds the argument of its own (read as
    // the text is read; linkForm: as a link, see actionwords::holdsArgument):
    // the program never adds a key a text holds.
    ActionText &argUnlessHeld(const char *key, const jovTools::jovString &value, bool linkForm = false);

    const jovTools::jovString &text() const { return mText; }
    operator const jovTools::jovString &() const { return mText; }

    // A value written so that it arrives unchanged as (part of) one argument
    // value, for texts given with placeholders that a value replaces: the
    // characters above become escape words (Action::decodeEscapeWords).
    // Blanks at the value's ends included.
    static jovTools::jovString encode(const jovTools::jovString &value);
    // encode, for a text that names its own quote mark ("quotestring="):
    // each character of the mark is written as a word too ("HEX7E_CHAR"
    // for "~"), so that the value holds no mark to open or close the text's
    // quotes. A mark made only of capitals, digits and underscores is left
    // as it is: the words themselves are made of those.
    static jovTools::jovString encodeWithMark(const jovTools::jovString &value, const jovTools::jovString &mark);
    // A value written so that it arrives as one whole key, for texts given
    // with placeholders in their keys. Keys are read as they stand (no
    // escape word in one is decoded), so only what would end the key or its
    // word is written as an escape word: the separators ("*", "&"), "=" and
    // "?". Whatever the value holds, it gives that one key: never another
    // argument, nor a value of its own.
    static jovTools::jovString encodeKey(const jovTools::jovString &value);
    // As encode, but blanks at the ends stay blanks, which the reader trims
    // as it trims the ends of every value (see argTrimmed).
    static jovTools::jovString encodeTrimmed(const jovTools::jovString &value);
    // Whether the reader takes the character off the ends of a value that
    // encodeTrimmed wrote: a blank, carriage return, vertical tab or form
    // feed. Tabs and line breaks are written as words and stay.
    static bool trimmedAtEnds(char c) { return c == ' ' || c == '\r' || c == '\v' || c == '\f'; }

private:
    ActionText() = default;
    ActionText &argEncoded(const char *key, const jovTools::jovString &encoded);
    static jovTools::jovString encodeValue(const jovTools::jovString &value, bool exactEnds);

    jovTools::jovString mText;
};

} // namespace vornik
