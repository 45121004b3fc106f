#pragma once
// Splits a text into words at a separator (one byte or several), with an
// optional quote string that protects separators and is dropped. The words
// are read back by index as text, number or boolean.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {

class jovStringParser
{
public:
    jovStringParser(const jovString &text, char separator, const jovString &quote = jovString());
    jovStringParser(const jovString &text, const jovString &separator,
                    const jovString &quote = jovString());

    // Re-splits; the previous words are dropped first. A quote equal to the
    // separator is ignored. Every split yields at least one (maybe empty) word.
    void parse(const jovString &text, char separator, const jovString &quote = jovString());
    void parse(const jovString &text, const jovString &separator,
               const jovString &quote = jovString());

    int getWordCount() const { return static_cast<int>(mWords.size()); }
    // The word, or the empty string for an index out of range.
    jovString getWord(int index) const;
    // The trimmed word as a number (0 when it is none); a long is the
    // number truncated toward zero.
    long getLong(int index) const;
    float getDouble(int index) const;
    // True when the trimmed, lower-cased word begins with 't'.
    bool getBoolean(int index) const;
    bool hasWord(const jovString &word) const;
    std::vector<jovString> toStringVector() const { return mWords; }

    // In "key=value<sep>key=value...", the value of the first word whose key
    // is the given one; a word without "=" is its own key and value; empty
    // when no key matches.
    static jovString getValueForKey(const jovString &text, const jovString &key, char separator);

private:
    std::vector<jovString> mWords;
};

} // namespace jovTools
