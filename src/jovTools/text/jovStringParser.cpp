/*
 * Splits a text into words in one left-to-right scan and answers queries from the resulting list.
 * Both constructors and the single-character overload end in the parse() that takes a separator
 * string, which rebuilds mWords; the getters only read that list, so they reflect the latest
 * parse. The number and boolean getters fetch through getWord(), trim their own copy and turn an
 * exception on the way into a jovStringParseException.
 */
#include "jovTools/text/jovStringParser.h"

#include "jovTools/text/jovStringParseException.h"

#include <cstring>

namespace jovTools {


jovStringParser::jovStringParser(const jovString &text, char separator, const jovString &quote)
{
    parse(text, separator, quote);
}

jovStringParser::jovStringParser(const jovString &text, const jovString &separator,
                                 const jovString &quote)
{
    parse(text, separator, quote);
}

void jovStringParser::parse(const jovString &text, char separator, const jovString &quote)
{
    parse(text, jovString::stringFromChar(separator), quote);
}

void jovStringParser::parse(const jovString &text, const jovString &separator, const jovString &quote)
{
    mWords.clear();
    const QByteArray &bytes = text.toByteArray();
    const QByteArray &sep = separator.toByteArray();
    // An empty separator never matches (the whole text is one word); a quote
    // equal to the separator is no quote.
    const QByteArray q = (quote == separator) ? QByteArray() : quote.toByteArray();

    // Copy runs of ordinary bytes at once, stopping only at quotes and (outside
    // quotes) separators; at one position a quote wins over a separator.
    QByteArray word;
    bool inQuotes = false;
    int p = 0;
    const int n = bytes.size();
    while (p < n) {
        const int nextQuote = q.isEmpty() ? -1 : bytes.indexOf(q, p);
        // Inside quotes no separator is looked for, so separators stay in the word; a quote left
        // open takes the rest of the text with it. With separator , and quote " the text a,"b,c",d
        // gives a, then b,c, then d.
        const int nextSep = (inQuotes || sep.isEmpty()) ? -1 : bytes.indexOf(sep, p);
        if (nextQuote < 0 && nextSep < 0) {
            word.append(bytes.constData() + p, n - p);
            break;
        }
        const bool quoteFirst = nextQuote >= 0 && (nextSep < 0 || nextQuote <= nextSep);
        const int next = quoteFirst ? nextQuote : nextSep;
        word.append(bytes.constData() + p, next - p);
        if (quoteFirst) {
            inQuotes = !inQuotes;
            // An empty quote or separator is not searched for, so the one found here has a length
            // above zero; p moves on and the loop ends.
            p = next + q.size();
        } else {
            mWords.emplace_back(word);
            word.clear();
            p = next + sep.size();
        }
    }
    // What follows the last separator is a word even when empty: "a," gives "a" and "", and an
    // empty text gives one empty word.
    mWords.emplace_back(word);
}

jovString jovStringParser::getWord(int index) const
{
    if (index < 0 || index >= static_cast<int>(mWords.size()))
        return jovString();
    return mWords[static_cast<size_t>(index)];
}

long jovStringParser::getLong(int index) const
{
    // Declared outside the try so that the message can show the word.
    jovString word;
    try {
        word = getWord(index);
        word.TrimSurroundingWhitespace();
        return word.ToLong(nullptr);
    } catch (...) {
        throw jovStringParseException(jovString("Unable to convert string to long:") + word);
    }
}

float jovStringParser::getDouble(int index) const
{
    jovString word;
    try {
        word = getWord(index);
        word.TrimSurroundingWhitespace();
        return static_cast<float>(word.ToDouble(nullptr));
    } catch (...) {
        throw jovStringParseException(jovString("Unable to convert string to double:") + word);
    }
}

bool jovStringParser::getBoolean(int index) const
{
    jovString word;
    try {
        word = getWord(index);
        word.TrimSurroundingWhitespace();
        return word.ToLower().GetChar(0) == 't';
    } catch (...) {
        throw jovStringParseException(jovString("Unable to convert string to bool:") + word);
    }
}

bool jovStringParser::hasWord(const jovString &word) const
{
    for (const jovString &w : mWords) {
        if (w == word)
            return true;
    }
    return false;
}

jovString jovStringParser::getValueForKey(const jovString &text, const jovString &key, char separator)
{
    const jovStringParser parser(text, separator, jovString());
    for (const jovString &word : parser.mWords) {
        const int eq = word.Find('=');
        // Only the first = divides, so a=b=c has key a and value b=c. Keys are not trimmed: "a=1;
        // b=2" split at ; has " b" as its second key.
        const jovString wordKey = eq < 0 ? word : word.Left(eq);
        if (wordKey == key)
            return eq < 0 ? word : word.Sub(eq + 1, -1);
    }
    return jovString();
}

} // namespace jovTools
