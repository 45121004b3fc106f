#include "jovTools/text/jovActionWords.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace jovTools {
namespace actionwords {

namespace {

const QByteArray kUseQuotes("usequotes=t");
const QByteArray kQuoteString("quotestring=");
const QByteArray kReplaceChars("replacechars=true");

// Percent codes decoded in link form, in this order.
const char *const kPercentCodes[][2] = {
    {"%20", " "},  {"%21", "!"}, {"%22", "\""}, {"%23", "#"}, {"%24", "$"}, {"%25", "%"},
    {"%26", "&"},  {"%27", "'"}, {"%28", "("},  {"%29", ")"}, {"%2A", "*"}, {"%2B", "+"},
    {"%2C", ","},  {"%2D", "-"}, {"%2E", "."},  {"%2F", "/"}, {"%3A", ":"}, {"%3B", ";"},
    {"%3C", "<"},  {"%3D", "="}, {"%3E", ">"},  {"%3F", "?"}, {"%40", "@"}, {"%5B", "["},
    {"%5C", "\\"}, {"%5D", "]"}, {"%5E", "^"},  {"%60", "`"}, {"%7B", "{"}, {"%7C", "|"},
    {"%7D", "}"},  {"%7E", "~"},
};

// One key or value of link form as it reads.
jovString decodeLinkPart(jovString part)
{
    part.Replace('+', ' ');
    for (const auto &code : kPercentCodes)
        part.Replace(jovString(code[0]), jovString(code[1]));
    part.Replace(jovString("__QM__"), jovString("?"));
    part.Replace(jovString("__AMP__"), jovString("&"));
    return part;
}

bool startsAt(const QByteArray &bytes, int at, const QByteArray &what)
{
    return at + what.size() <= bytes.size() && std::memcmp(bytes.constData() + at, what.constData(), what.size()) == 0;
}

bool isSeparator(char c, bool link)
{
    return c == '*' || (link && c == '&');
}

struct Word
{
    QByteArray raw;  // as the text has it, quote marks and all
    QByteArray text; // without the quote marks
    bool names = false; // "quotestring=<mark>", taken as it stands
};

// The words of one reading. A word that begins with "quotestring=" runs to the
// next separator as it stands: the mark it names holds quote marks.
std::vector<Word> split(const QByteArray &bytes, bool link, const QByteArray &quote)
{
    std::vector<Word> words;
    const int n = bytes.size();
    int p = 0;
    for (;;) {
        Word word;
        const int start = p;
        if (startsAt(bytes, p, kQuoteString)) {
            while (p < n && !isSeparator(bytes.at(p), link))
                ++p;
            word.raw = bytes.mid(start, p - start);
            word.text = word.raw;
            word.names = true;
        } else {
            bool inQuotes = false;
            while (p < n) {
                if (!quote.isEmpty() && startsAt(bytes, p, quote)) {
                    inQuotes = !inQuotes;
                    p += quote.size();
                    continue;
                }
                if (!inQuotes && isSeparator(bytes.at(p), link))
                    break;
                word.text.append(bytes.at(p));
                ++p;
            }
            word.raw = bytes.mid(start, p - start);
        }
        words.push_back(std::move(word));
        if (p >= n)
            break;
        ++p; // the separator
    }
    return words;
}

QByteArray markOf(const Word &word)
{
    return word.raw.mid(kQuoteString.size());
}

// Whether the words' own settings ask for exactly this reading: the quote
// mark (none, the double quote of "usequotes", or one "quotestring" mark)
// and, unless the caller sets it, the link form.
bool agrees(const std::vector<Word> &words, bool link, bool linkForced, const QByteArray &quote)
{
    bool asksLink = false;
    bool asksOther = false;
    bool asksThis = false;
    for (const Word &word : words) {
        if (startsAt(word.raw, 0, kReplaceChars))
            asksLink = true;
        QByteArray asked;
        if (startsAt(word.raw, 0, kUseQuotes))
            asked = "\"";
        else if (word.names)
            asked = markOf(word);
        if (asked.isEmpty())
            continue;
        if (asked == quote)
            asksThis = true;
        else
            asksOther = true;
    }
    if (!linkForced && asksLink != link)
        return false;
    return !asksOther && (quote.isEmpty() || asksThis);
}

// The most marks tried as quotes of one text: each is a reading of the whole
// text, and a text read as it asks names one.
constexpr size_t kMaxMarksTried = 8;

// The marks "quotestring=" could name in a reading: those of the words that
// begin where a word of it may begin, the first kMaxMarksTried of them.
std::vector<QByteArray> candidateMarks(const QByteArray &bytes, bool link)
{
    std::vector<QByteArray> marks;
    for (int at = bytes.indexOf(kQuoteString); at >= 0 && marks.size() < kMaxMarksTried;
         at = bytes.indexOf(kQuoteString, at + 1)) {
        if (at > 0 && !isSeparator(bytes.at(at - 1), link))
            continue;
        int end = at + kQuoteString.size();
        while (end < bytes.size() && !isSeparator(bytes.at(end), link))
            ++end;
        const QByteArray mark = bytes.mid(at + kQuoteString.size(), end - at - kQuoteString.size());
        if (!mark.isEmpty() && mark != "\"" && std::find(marks.begin(), marks.end(), mark) == marks.end())
            marks.push_back(mark);
    }
    return marks;
}

// A key as a refusal names it: at most 100 bytes.
jovString shownKey(const jovString &key)
{
    return key.Length() <= 100 ? key : key.Left(100) + "...";
}

} // namespace

Reading read(const jovString &input, bool urlForm, bool forceLinkForm)
{
    Reading reading;
    jovString text = input;
    bool prefixed = false;
    if (urlForm) {
        const int question = input.Find('?');
        const int equals = input.Find('=');
        if (question >= 0 && (equals < 0 || question <= equals)) {
            text = input.Sub(question + 1, -1);
            prefixed = true;
        }
    }
    const bool linkForced = urlForm && forceLinkForm;
    const QByteArray &bytes = text.toByteArray();

    // The readings in the order they are preferred: a link (with its prefix)
    // in link form first, any other text first as it stands.
    std::vector<bool> links;
    if (linkForced)
        links = {true};
    else if (!urlForm)
        links = {false};
    else if (prefixed)
        links = {true, false};
    else
        links = {false, true};

    bool found = false;
    bool link = false;
    QByteArray quote;
    std::vector<Word> words;
    for (const bool candidateLink : links) {
        std::vector<QByteArray> quotes{QByteArray(), QByteArray("\"")};
        for (const QByteArray &mark : candidateMarks(bytes, candidateLink))
            quotes.push_back(mark);
        for (const QByteArray &candidateQuote : quotes) {
            std::vector<Word> candidateWords = split(bytes, candidateLink, candidateQuote);
            if (agrees(candidateWords, candidateLink, linkForced, candidateQuote)) {
                found = true;
                link = candidateLink;
                quote = candidateQuote;
                words = std::move(candidateWords);
                break;
            }
        }
        if (found)
            break;
    }
    reading.text = text;
    if (!found) {
        reading.refusal = jovString("its settings for quotes and link form contradict one another");
        return reading;
    }
    reading.linkForm = link;
    reading.quote = jovString(quote);

    std::map<jovString, jovString> seen;
    std::vector<jovString> decoded;
    for (const Word &word : words) {
        if (link)
            decoded.push_back(decodeLinkPart(jovString(word.raw)));
        Argument argument;
        if (!(word.names && !quote.isEmpty() && markOf(word) == quote)) {
            const jovString wordText(word.text);
            const int eq = wordText.Find('=');
            if (eq >= 0) {
                argument.key = wordText.Left(eq);
                argument.value = wordText.Sub(eq + 1, -1);
                if (link) {
                    argument.key = decodeLinkPart(argument.key);
                    argument.value = decodeLinkPart(argument.value);
                }
            }
        }
        argument.key.TrimSurroundingWhitespace();
        argument.value.TrimSurroundingWhitespace();
        if (!argument.key.IsEmpty()) {
            const auto it = seen.find(argument.key);
            if (it != seen.end() && it->second != argument.value) {
                reading.refusal = jovString("the argument \"") + shownKey(argument.key)
                                  + "\" is given twice with different values";
                reading.arguments.clear();
                return reading;
            }
            seen.emplace(argument.key, argument.value);
        }
        reading.arguments.push_back(std::move(argument));
    }
    if (link)
        reading.text = jovString::fromStringVect(decoded, '*');
    return reading;
}

bool holdsArgument(const jovString &text, const jovString &key, bool forceLinkForm)
{
    const Reading reading = read(text, true, forceLinkForm);
    for (const Argument &argument : reading.arguments) {
        if (argument.key == key)
            return true;
    }
    return false;
}

} // namespace actionwords
} // namespace jovTools
