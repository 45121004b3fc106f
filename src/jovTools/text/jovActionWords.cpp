#include "jovTools/text/jovActionWords.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace jovTools {
namespace actionwords {

namespace {

const QByteArray kUseQuotes("usequotes=t");
const QByteArray kQuoteString("quotestring=");
const QByteArray kReplaceChars("replacechars=true");
const QByteArray kDoubleQuote("\"");
// How a link hands over a double quote.
const QByteArray kLinkDoubleQuote("%22");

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
    const QByteArray &bytes = part.toByteArray();
    const bool plus = bytes.indexOf('+') >= 0;
    const bool percent = bytes.indexOf('%') >= 0;
    const bool underscore = bytes.indexOf("__") >= 0;
    if (!plus && !percent && !underscore)
        return part;
    if (plus)
        part.Replace('+', ' ');
    if (percent) {
        for (const auto &code : kPercentCodes)
            part.Replace(jovString(code[0]), jovString(code[1]));
    }
    if (underscore) {
        part.Replace(jovString("__QM__"), jovString("?"));
        part.Replace(jovString("__AMP__"), jovString("&"));
    }
    return part;
}

bool startsAt(const char *data, int n, int at, const QByteArray &what)
{
    return at + what.size() <= n && std::memcmp(data + at, what.constData(), size_t(what.size())) == 0;
}

bool isSeparator(char c, bool link)
{
    return c == '*' || (link && c == '&');
}

// Where a quote mark stands in a text: a test at each position in constant
// time, whatever the length of the mark.
class QuoteMarks
{
public:
    QuoteMarks(const char *data, int n, const QByteArray &mark, bool link)
        : mData(data), mN(n), mMark(mark), mLinkQuote(link && mark == kDoubleQuote)
    {
        if (mMark.size() > 1)
            mStarts = occurrences(data, n, mark);
    }

    // The length of the mark that begins at p; 0 when none does.
    int at(int p) const
    {
        if (mMark.isEmpty())
            return 0;
        if (mMark.size() == 1) {
            if (mData[p] == mMark.at(0))
                return 1;
            if (mLinkQuote && startsAt(mData, mN, p, kLinkDoubleQuote))
                return kLinkDoubleQuote.size();
            return 0;
        }
        return !mStarts.empty() && mStarts[size_t(p)] ? mMark.size() : 0;
    }

    // Whether the text has the mark beginning anywhere before the position.
    static bool occursBefore(const char *data, int n, const QByteArray &mark, bool link, int before)
    {
        if (mark.size() == 1 && std::memchr(data, mark.at(0), size_t(std::max(0, before))))
            return true;
        if (link && mark == kDoubleQuote)
            return !occurrences(data, std::min(n, before + kLinkDoubleQuote.size() - 1), kLinkDoubleQuote, true).empty();
        if (mark.size() == 1)
            return false;
        return !occurrences(data, std::min(n, before + mark.size() - 1), mark, true).empty();
    }

private:
    // The positions where the mark begins (matches may overlap), in time
    // proportional to the text and the mark. firstOnly: an empty vector when
    // there is none, else one that is not empty.
    static std::vector<char> occurrences(const char *data, int n, const QByteArray &mark, bool firstOnly = false)
    {
        const int m = mark.size();
        std::vector<char> starts;
        if (m == 0 || n < m)
            return starts;
        std::vector<int> fail(size_t(m), 0);
        for (int i = 1, k = 0; i < m; ++i) {
            while (k > 0 && mark.at(i) != mark.at(k))
                k = fail[size_t(k - 1)];
            if (mark.at(i) == mark.at(k))
                ++k;
            fail[size_t(i)] = k;
        }
        for (int i = 0, k = 0; i < n; ++i) {
            while (k > 0 && data[i] != mark.at(k))
                k = fail[size_t(k - 1)];
            if (data[i] == mark.at(k))
                ++k;
            if (k == m) {
                if (starts.empty())
                    starts.assign(firstOnly ? 1 : size_t(n), 0);
                if (firstOnly)
                    return starts;
                starts[size_t(i - m + 1)] = 1;
                k = fail[size_t(k - 1)];
            }
        }
        return starts;
    }

    const char *mData;
    int mN;
    QByteArray mMark;
    bool mLinkQuote;
    std::vector<char> mStarts;
};

struct Word
{
    int start = 0; // where it stands in the text, quote marks and all
    int end = 0;
    QByteArray text;      // without the quote marks, when it holds any
    bool quoted = false;  // it held quote marks: its text is the one above
    bool names = false;   // "quotestring=<mark>", taken as it stands
};

// The words of one reading. A word that begins with "quotestring=" runs to the
// next separator as it stands: the mark it names holds quote marks.
std::vector<Word> split(const QByteArray &bytes, bool link, const QByteArray &quote)
{
    const char *data = bytes.constData();
    const int n = bytes.size();
    const QuoteMarks marks(data, n, quote, link);
    const bool quoting = !quote.isEmpty();
    std::vector<Word> words;
    int p = 0;
    for (;;) {
        Word word;
        word.start = p;
        if (startsAt(data, n, p, kQuoteString)) {
            while (p < n && !isSeparator(data[p], link))
                ++p;
            word.names = true;
        } else if (!quoting) {
            while (p < n && !isSeparator(data[p], link))
                ++p;
        } else {
            bool inQuotes = false;
            int piece = p;
            while (p < n) {
                const int length = marks.at(p);
                if (length > 0) {
                    word.text.append(data + piece, p - piece);
                    word.quoted = true;
                    inQuotes = !inQuotes;
                    p += length;
                    piece = p;
                    continue;
                }
                if (!inQuotes && isSeparator(data[p], link))
                    break;
                ++p;
            }
            if (word.quoted)
                word.text.append(data + piece, p - piece);
        }
        word.end = p;
        words.push_back(std::move(word));
        if (p >= n)
            break;
        ++p; // the separator
    }
    return words;
}

// A word of the text that sets how it is read, found where a word may begin
// when nothing is quoted.
struct Setting
{
    enum Kind { LinkForm, UseQuotes, QuoteString } kind;
    int at = 0;
    bool afterAmpersand = false; // a word only in link form
    int markEnd = 0;             // QuoteString: where its mark ends when "&" does not separate
    int linkMarkEnd = 0;         // ... and when it does
};

// Every setting word of the text, in one pass.
std::vector<Setting> settingsOf(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const int n = bytes.size();
    std::vector<Setting> settings;
    int nextStar = -1; // the first "*" at or after a position reached so far
    for (int start = 0; start <= n;) {
        const char c = start < n ? data[start] : '\0';
        Setting setting;
        setting.at = start;
        setting.afterAmpersand = start > 0 && data[start - 1] == '&';
        bool found = true;
        if (c == 'r' && startsAt(data, n, start, kReplaceChars)) {
            setting.kind = Setting::LinkForm;
        } else if (c == 'u' && startsAt(data, n, start, kUseQuotes)) {
            setting.kind = Setting::UseQuotes;
        } else if (c == 'q' && startsAt(data, n, start, kQuoteString)) {
            setting.kind = Setting::QuoteString;
            const int from = start + kQuoteString.size();
            int end = from;
            while (end < n && data[end] != '*' && data[end] != '&')
                ++end;
            setting.linkMarkEnd = end;
            if (nextStar < from) {
                const void *star = std::memchr(data + from, '*', size_t(n - from));
                nextStar = star ? int(static_cast<const char *>(star) - data) : n;
            }
            setting.markEnd = nextStar;
        } else {
            found = false;
        }
        if (found)
            settings.push_back(setting);
        // the next place a word may begin
        int p = start;
        while (p < n && data[p] != '*' && data[p] != '&')
            ++p;
        start = p + 1;
    }
    return settings;
}

QByteArray markOf(const QByteArray &bytes, const Setting &setting, bool link)
{
    const int from = setting.at + kQuoteString.size();
    return bytes.mid(from, (link ? setting.linkMarkEnd : setting.markEnd) - from);
}

bool markIs(const QByteArray &bytes, const Word &word, const QByteArray &quote)
{
    const int length = word.end - word.start - kQuoteString.size();
    return length == quote.size()
           && std::memcmp(bytes.constData() + word.start + kQuoteString.size(), quote.constData(), size_t(length)) == 0;
}

// Whether the words' own settings ask for exactly this reading: the quote
// mark (none, the double quote of "usequotes", or one "quotestring" mark)
// and, unless the caller sets it, the link form. quotesWin: the double quote
// of "usequotes" is read, and "quotestring" words are arguments like others.
bool agrees(const QByteArray &bytes, const std::vector<Word> &words, bool link, bool linkForced,
            const QByteArray &quote, bool quotesWin)
{
    const char *data = bytes.constData();
    const int n = bytes.size();
    bool asksLink = false;
    bool asksOther = false;
    bool asksThis = false;
    bool asksQuotes = false;
    for (const Word &word : words) {
        const int length = word.end - word.start;
        if (startsAt(data, n, word.start, kReplaceChars) && length >= kReplaceChars.size())
            asksLink = true;
        if (startsAt(data, n, word.start, kUseQuotes) && length >= kUseQuotes.size()) {
            asksQuotes = true;
            if (quote == kDoubleQuote)
                asksThis = true;
            else
                asksOther = true;
        } else if (word.names && length > kQuoteString.size() && !quotesWin) {
            if (markIs(bytes, word, quote))
                asksThis = true;
            else
                asksOther = true;
        }
    }
    if (!linkForced && asksLink != link)
        return false;
    if (quotesWin)
        return asksQuotes && !asksOther;
    return !asksOther && (quote.isEmpty() || asksThis);
}

// The most marks tried as quotes of one text: each is a reading of the whole
// text, and a text read as it asks names one.
constexpr size_t kMaxMarksTried = 8;

// What one reading (a link form and a quote mark) needs of the text's
// setting words, as they stand where words may begin with nothing quoted:
// whether it may agree with the text at all. A setting word asking for
// something else must be hidden inside quotes, so the quote mark must stand
// before it; the reading's own request must be there.
bool mayAgree(const QByteArray &bytes, const std::vector<Setting> &settings, bool link, bool linkForced,
              const QByteArray &quote, bool quotesWin)
{
    bool asksLink = false;
    bool asksThis = false;
    int conflict = -1;
    for (const Setting &setting : settings) {
        if (setting.afterAmpersand && !link)
            continue;
        bool conflicts = false;
        switch (setting.kind) {
        case Setting::LinkForm:
            asksLink = true;
            conflicts = !link && !linkForced;
            break;
        case Setting::UseQuotes:
            if (quote == kDoubleQuote)
                asksThis = true;
            else
                conflicts = true;
            break;
        case Setting::QuoteString: {
            if (quotesWin)
                break;
            const QByteArray mark = markOf(bytes, setting, link);
            if (mark.isEmpty())
                break;
            if (mark == quote)
                asksThis = true;
            else
                conflicts = true;
            break;
        }
        }
        if (conflicts && conflict < 0)
            conflict = setting.at;
    }
    if (!linkForced && link && !asksLink)
        return false;
    if (!quote.isEmpty() && !asksThis)
        return false;
    if (conflict < 0)
        return true;
    return !quote.isEmpty() && QuoteMarks::occursBefore(bytes.constData(), bytes.size(), quote, link, conflict);
}

// A key as a refusal names it: at most 100 bytes.
jovString shownKey(const jovString &key)
{
    return key.Length() <= 100 ? key : key.Left(100) + "...";
}

// The first key (by where its second value stands) given twice with two
// values; -1 when there is none.
int firstKeyGivenTwice(const std::vector<Argument> &arguments)
{
    const size_t count = arguments.size();
    if (count <= 16) {
        for (size_t i = 1; i < count; ++i) {
            if (arguments[i].key.IsEmpty())
                continue;
            for (size_t j = 0; j < i; ++j) {
                if (arguments[j].key == arguments[i].key && !(arguments[j].value == arguments[i].value))
                    return int(i);
            }
        }
        return -1;
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&arguments](size_t a, size_t b) { return arguments[a].key < arguments[b].key; });
    int first = -1;
    for (size_t i = 0; i < count;) {
        size_t j = i + 1;
        while (j < count && arguments[order[j]].key == arguments[order[i]].key)
            ++j;
        if (!arguments[order[i]].key.IsEmpty()) {
            // the first value of a key is where it first stands
            for (size_t k = i + 1; k < j; ++k) {
                if (!(arguments[order[k]].value == arguments[order[i]].value)) {
                    if (first < 0 || int(order[k]) < first)
                        first = int(order[k]);
                    break;
                }
            }
        }
        i = j;
    }
    return first;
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
    const char *data = bytes.constData();
    const int n = bytes.size();

    // The readings in the order they are preferred: a link (with its prefix),
    // and a text whose words "&" separates from the first on, in link form
    // first; any other text first as it stands.
    bool ampersandText = false;
    if (urlForm && !linkForced && !prefixed) {
        for (int p = 0; p < n; ++p) {
            if (data[p] == '*' || data[p] == '&') {
                ampersandText = data[p] == '&';
                break;
            }
        }
    }
    std::vector<bool> links;
    if (linkForced)
        links = {true};
    else if (!urlForm)
        links = {false};
    else if (prefixed || ampersandText)
        links = {true, false};
    else
        links = {false, true};

    const std::vector<Setting> settings = settingsOf(bytes);

    bool found = false;
    bool link = false;
    QByteArray quote;
    std::vector<Word> words;
    if (settings.empty()) {
        // Nothing asks for quotes or for link form: read as it stands, or as
        // the caller's link.
        found = true;
        link = linkForced;
        words = split(bytes, link, quote);
    }
    for (const bool candidateLink : links) {
        if (found)
            break;
        std::vector<QByteArray> quotes{QByteArray(), kDoubleQuote};
        for (const Setting &setting : settings) {
            if (quotes.size() >= kMaxMarksTried + 2)
                break;
            if (setting.kind != Setting::QuoteString || (setting.afterAmpersand && !candidateLink))
                continue;
            const QByteArray mark = markOf(bytes, setting, candidateLink);
            if (!mark.isEmpty() && mark != kDoubleQuote && std::find(quotes.begin(), quotes.end(), mark) == quotes.end())
                quotes.push_back(mark);
        }
        // Every reading that asks for its own quotes exactly, then the double
        // quote of "usequotes" over the marks of "quotestring".
        std::vector<std::pair<QByteArray, bool>> tried;
        for (const QByteArray &candidateQuote : quotes)
            tried.emplace_back(candidateQuote, false);
        tried.emplace_back(kDoubleQuote, true);
        for (const auto &candidate : tried) {
            if (!mayAgree(bytes, settings, candidateLink, linkForced, candidate.first, candidate.second))
                continue;
            std::vector<Word> candidateWords = split(bytes, candidateLink, candidate.first);
            if (agrees(bytes, candidateWords, candidateLink, linkForced, candidate.first, candidate.second)) {
                found = true;
                link = candidateLink;
                quote = candidate.first;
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

    reading.arguments.reserve(words.size());
    std::vector<jovString> decoded;
    for (const Word &word : words) {
        if (link)
            decoded.push_back(decodeLinkPart(jovString(bytes.mid(word.start, word.end - word.start))));
        Argument argument;
        if (!(word.names && !quote.isEmpty() && markIs(bytes, word, quote))) {
            const char *from = word.quoted ? word.text.constData() : data + word.start;
            const int length = word.quoted ? word.text.size() : word.end - word.start;
            const void *eq = std::memchr(from, '=', size_t(length));
            if (eq) {
                const int at = int(static_cast<const char *>(eq) - from);
                argument.key = jovString(QByteArray(from, at));
                argument.value = jovString(QByteArray(from + at + 1, length - at - 1));
                if (link) {
                    argument.key = decodeLinkPart(argument.key);
                    argument.value = decodeLinkPart(argument.value);
                }
            }
        }
        argument.key.TrimSurroundingWhitespace();
        argument.value.TrimSurroundingWhitespace();
        reading.arguments.push_back(std::move(argument));
    }
    const int twice = firstKeyGivenTwice(reading.arguments);
    if (twice >= 0) {
        reading.refusal = jovString("the argument \"") + shownKey(reading.arguments[size_t(twice)].key)
                          + "\" is given twice with different values";
        reading.arguments.clear();
        return reading;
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
