#include <ostream>
#include "jovTools/text/jovString.h"
#include "jovTools/text/jovBytes.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace jovTools {

namespace {

// Latin-1 case tables, byte for byte: ASCII letters and 0xC0-0xDE (but 0xD7)
// against 0xE0-0xFE (but 0xF7). Multi-byte UTF-8 sequences are not decoded.
struct CaseTables
{
    unsigned char lower[256] = {};
    unsigned char upper[256] = {};
    constexpr CaseTables()
    {
        // Every byte first maps to itself, so digits, signs and other bytes without a case partner
        // pass through unchanged.
        for (int i = 0; i < 256; ++i) {
            lower[i] = static_cast<unsigned char>(i);
            upper[i] = static_cast<unsigned char>(i);
        }
        for (int c = 'A'; c <= 'Z'; ++c) {
            lower[c] = static_cast<unsigned char>(c + 32);
            upper[c + 32] = static_cast<unsigned char>(c);
        }
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c == 0xD7)
                continue;
            lower[c] = static_cast<unsigned char>(c + 32);
            upper[c + 32] = static_cast<unsigned char>(c);
        }
    }
};

// Made by the compiler: no start-up work and no guard on every use.
constexpr CaseTables kCaseTables;

const CaseTables &caseTables()
{
    return kCaseTables;
}

// Copy of the bytes mapped through a case table; shares the bytes when
// nothing changes.
QByteArray mapBytes(const QByteArray &bytes, const unsigned char *table)
{
    const int n = bytes.size();
    const unsigned char *src = reinterpret_cast<const unsigned char *>(bytes.constData());
    int first = 0;
    while (first < n && table[src[first]] == src[first])
        ++first;
    if (first == n)
        return bytes;
    // This constructor copies the bytes, so writing to out cannot touch the source. The bytes
    // before first map to themselves and need no second look.
    QByteArray out(bytes.constData(), n);
    unsigned char *dst = reinterpret_cast<unsigned char *>(out.data());
    for (int i = first; i < n; ++i)
        dst[i] = table[dst[i]];
    return out;
}

bool isTrimSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int lastIndexOfBytes(const QByteArray &hay, const QByteArray &needle)
{
    // The last place where the needle still fits. An empty needle matches there at once, so the
    // result is then the length of hay, not -1.
    const int start = hay.size() - needle.size();
    if (start < 0)
        return -1;
    const char *h = hay.constData();
    const char *w = needle.constData();
    const size_t wl = static_cast<size_t>(needle.size());
    for (int pos = start; pos >= 0; --pos) {
        if (std::memcmp(h + pos, w, wl) == 0)
            return pos;
    }
    return -1;
}

// Atomic, so that calls from several threads each take a different number.
std::atomic<int> sUniqueCounter{0};

} // namespace

jovString::jovString(const char *text) : mBytes(text) {}

jovString::jovString(const QString &text) : mBytes(text.toUtf8()) {}

jovString::jovString(const QStringList &items) : mBytes(items.join(QLatin1Char(',')).toUtf8()) {}

// The length is passed along, so zero bytes inside the vector are kept rather than ending the
// text.
jovString::jovString(const std::vector<char> &bytes)
    : mBytes(bytes.empty() ? QByteArray() : QByteArray(bytes.data(), static_cast<int>(bytes.size())))
{
}

jovString::jovString(const std::vector<jovString> &items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            mBytes.append(", ", 2);
        mBytes.append(items[i].mBytes);
    }
}

bool jovString::operator==(const char *other) const
{
    // A null pointer counts as the empty text.
    if (!other)
        return mBytes.isEmpty();
    // strlen stops at the first zero byte, so a text that holds a zero byte equals no C string.
    const size_t len = std::strlen(other);
    return len == static_cast<size_t>(mBytes.size())
           && std::memcmp(mBytes.constData(), other, len) == 0;
}

bool jovString::operator<(const jovString &other) const
{
    // Orders by unsigned byte value, then by length: "Z" comes before "a", and "ab" before "abc".
    // Two texts are equivalent under this order exactly when == holds, which sorted containers
    // rely on.
    const int la = mBytes.size();
    const int lb = other.mBytes.size();
    const int common = la < lb ? la : lb;
    const int c = common > 0 ? std::memcmp(mBytes.constData(), other.mBytes.constData(),
                                           static_cast<size_t>(common))
                             : 0;
    if (c != 0)
        return c < 0;
    return la < lb;
}

QString jovString::toQString() const
{
    // Conversion ends at the first zero byte, or at the end if there is none; bytes after an
    // embedded zero do not reach the QString.
    return QString::fromUtf8(mBytes.constData(),
                             static_cast<int>(qstrnlen(mBytes.constData(), static_cast<uint>(mBytes.size()))));
}

int jovString::Find(const jovString &what, bool caseSensitive) const
{
    if (caseSensitive)
        return mBytes.indexOf(what.mBytes);
    // Both sides are folded into temporary copies. The position found is valid in the original
    // too, because folding keeps each byte in its place.
    return ToLower().mBytes.indexOf(what.ToLower().mBytes);
}

int jovString::FindLast(const jovString &what, bool caseSensitive) const
{
    // Answers before any folding, which would otherwise copy both texts for a search that cannot
    // succeed.
    if (what.Length() > Length())
        return -1;
    if (caseSensitive)
        return lastIndexOfBytes(mBytes, what.mBytes);
    return lastIndexOfBytes(ToLower().mBytes, what.ToLower().mBytes);
}

bool jovString::IsSameAs(const jovString &other, bool caseSensitive) const
{
    // Folding does not change the length, so texts of different size differ in either mode.
    if (mBytes.size() != other.mBytes.size())
        return false;
    if (caseSensitive)
        return mBytes == other.mBytes;
    // Same result as comparing lower-cased copies, without making them:
    // eight bytes at a time while they are the same, byte by byte where not.
    const char *a = mBytes.constData();
    const char *b = other.mBytes.constData();
    // Copies that still share one buffer are the same without looking at a byte.
    if (a == b)
        return true;
    const unsigned char *lower = kCaseTables.lower;
    const auto sameFolded = [lower](const char *x, const char *y, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (lower[static_cast<unsigned char>(x[i])] != lower[static_cast<unsigned char>(y[i])])
                return false;
        }
        return true;
    };
    const size_t n = size_t(mBytes.size());
    size_t i = 0;
    // With 11 bytes, one word is read at 0 and the last 3 bytes are left to the final call. Only
    // equality of the words matters, so the byte order of the machine plays no part.
    for (; i + 8 <= n; i += 8) {
        if (bytes::load8(a + i) != bytes::load8(b + i) && !sameFolded(a + i, b + i, 8))
            return false;
    }
    return sameFolded(a + i, b + i, n - i);
}

jovString jovString::Left(int count) const
{
    if (count < 0)
        return jovString();
    return jovString(mBytes.left(count));
}

jovString jovString::Right(int count) const
{
    if (count < 0)
        return jovString();
    return jovString(mBytes.right(count));
}

jovString jovString::AfterFirst(const jovString &sep, bool emptyIfMissing) const
{
    // An empty separator is found at 0, so the whole text is returned.
    const int i = mBytes.indexOf(sep.mBytes);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.mid(i + sep.Length()));
}

jovString jovString::AfterFirst(char sep, bool emptyIfMissing) const
{
    const int i = mBytes.indexOf(sep);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.mid(i + 1));
}

jovString jovString::AfterLast(const jovString &sep, bool emptyIfMissing) const
{
    // FindLast places an empty separator at the very end, so here the result is empty, while
    // BeforeLast gives the whole text.
    const int i = FindLast(sep, true);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.mid(i + sep.Length()));
}

jovString jovString::AfterLast(char sep, bool emptyIfMissing) const
{
    const int i = mBytes.lastIndexOf(sep);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.mid(i + 1));
}

jovString jovString::BeforeFirst(const jovString &sep, bool emptyIfMissing) const
{
    const int i = mBytes.indexOf(sep.mBytes);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.left(i));
}

jovString jovString::BeforeFirst(char sep, bool emptyIfMissing) const
{
    const int i = mBytes.indexOf(sep);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.left(i));
}

jovString jovString::BeforeLast(const jovString &sep, bool emptyIfMissing) const
{
    const int i = FindLast(sep, true);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.left(i));
}

jovString jovString::BeforeLast(char sep, bool emptyIfMissing) const
{
    const int i = mBytes.lastIndexOf(sep);
    if (i < 0)
        return emptyIfMissing ? jovString() : *this;
    return jovString(mBytes.left(i));
}

void jovString::StripChar(char c)
{
    if (mBytes.indexOf(c) < 0)
        return;
    // The kept bytes are gathered in a new array; qAsConst in the loop stops Qt from detaching
    // shared bytes merely to read them.
    QByteArray out;
    out.reserve(mBytes.size());
    for (char b : qAsConst(mBytes)) {
        if (b != c)
            out.append(b);
    }
    mBytes = out;
}

jovString &jovString::TrimSurroundingWhitespace()
{
    const int n = mBytes.size();
    int begin = 0;
    while (begin < n && isTrimSpace(mBytes.at(begin)))
        ++begin;
    int end = n;
    // Stopping at begin keeps the range from turning negative: a text of nothing but whitespace
    // ends with begin == end and becomes empty.
    while (end > begin && isTrimSpace(mBytes.at(end - 1)))
        --end;
    if (begin > 0 || end < n)
        mBytes = mBytes.mid(begin, end - begin);
    return *this;
}

bool jovString::Replace(char from, char to)
{
    // The result tells whether the byte occurs, so it is true even when from and to are the same.
    if (mBytes.indexOf(from) < 0)
        return false;
    mBytes.replace(from, to);
    return true;
}

bool jovString::Replace(const jovString &from, const jovString &to)
{
    // An empty pattern has no occurrence to replace.
    if (from.mBytes.isEmpty() || mBytes.indexOf(from.mBytes) < 0)
        return false;
    // The result is built aside from the untouched source, so inserted text is not searched again
    // and from or to may be this very string. Matches are taken left to right without overlap:
    // "aaa" with "aa" replaced by "b" gives "ba".
    QByteArray out;
    const int fl = from.mBytes.size();
    int pos = 0;
    for (;;) {
        const int i = mBytes.indexOf(from.mBytes, pos);
        if (i < 0)
            break;
        out.append(mBytes.constData() + pos, i - pos);
        out.append(to.mBytes);
        pos = i + fl;
    }
    out.append(mBytes.constData() + pos, mBytes.size() - pos);
    mBytes = out;
    return true;
}

void jovString::RemoveLast()
{
    // Takes off one byte, not one character: a two-byte UTF-8 letter needs two calls.
    if (!mBytes.isEmpty())
        mBytes.chop(1);
}

jovString &jovString::arg(const jovString &text)
{
    static const QByteArray placeholder("%arg");
    // Only the first placeholder is filled, so chained calls work from left to right: "%arg of
    // %arg" with 2 and then 5 becomes "2 of 5". Text put in that itself contains "%arg" would be
    // filled by the next call.
    const int i = mBytes.indexOf(placeholder);
    if (i >= 0)
        mBytes.replace(i, placeholder.size(), text.mBytes);
    return *this;
}

jovString &jovString::arg(int number)
{
    return arg(stringFromInt(number));
}

jovString jovString::ToLower() const
{
    return jovString(mapBytes(mBytes, caseTables().lower));
}

jovString jovString::ToUpper() const
{
    return jovString(mapBytes(mBytes, caseTables().upper));
}

jovString jovString::RemoveWhiteSpace() const
{
    QByteArray out;
    // One byte of room beyond the source, because a backslash at the very end is followed by the
    // '`' that GetChar returns past the end.
    out.reserve(mBytes.size() + 1);
    bool inQuotes = false;
    const int n = mBytes.size();
    for (int i = 0; i < n; ++i) {
        const char c = mBytes.at(i);
        if (c == '"') {
            inQuotes = !inQuotes;
            out.append(c);
        } else if (c == '\\') {
            out.append(c);
            // The byte after a backslash is copied unseen, so an escaped quote does not switch
            // inQuotes and an escaped space is kept.
            out.append(GetChar(i + 1));
            ++i;
        } else if (!inQuotes && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            // dropped
        } else {
            out.append(c);
        }
    }
    return jovString(out);
}

namespace {

// A number written plainly (an optional "-", digits with no leading zero but
// a lone one, an optional "." with digits after it; at most 15 digits in all
// and 22 after the point) is its digits as a whole number, exact in a
// double, divided by an exact power of ten: one correctly rounded division,
// which is the correctly rounded value of the text, as the general
// conversion gives. False for any other text.
bool plainDecimal(const char *p, const char *end, double &value)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char *digits = p;
    uint64_t whole = 0;
    // A long run of digits may wrap whole, which is defined for unsigned values and harmless: the
    // digit count is checked before whole is used.
    while (p < end && *p >= '0' && *p <= '9')
        whole = whole * 10 + uint64_t(*p++ - '0');
    const size_t leading = size_t(p - digits);
    if (leading == 0 || (leading > 1 && *digits == '0'))
        return false;
    size_t fraction = 0;
    if (p < end && *p == '.') {
        const char *first = ++p;
        while (p < end && *p >= '0' && *p <= '9')
            whole = whole * 10 + uint64_t(*p++ - '0');
        fraction = size_t(p - first);
        if (fraction == 0)
            return false;
    }
    // Fifteen digits stay below 2^53, so whole converts to double exactly. This test must come
    // before kTens is indexed with fraction.
    if (p != end || leading + fraction > 15 || fraction > 22)
        return false;
    // For "-12.50" whole is 1250 and fraction is 2, so 1250 / 100 gives 12.5 and the sign is put
    // back next. "-0" gives negative zero.
    const double magnitude = double(whole) / kTens[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

double jovString::ToDouble(bool *ok) const
{
    bool good = false;
    double d = 0.0;
    // Texts such as "1e5", "+3", "007" or "5." are refused by the quick path and go to Qt's
    // conversion, which decides whether they are numbers.
    if (plainDecimal(mBytes.constData(), mBytes.constData() + mBytes.size(), d))
        good = true;
    else if (!mBytes.isEmpty())
        d = mBytes.toDouble(&good);
    // A failed conversion gives 0 whatever Qt left in d, an infinity from overflow included.
    if (!good)
        d = 0.0;
    if (ok)
        *ok = good;
    return d;
}

long jovString::ToLong(bool *ok) const
{
    // Reading through a double drops any fraction ("12.9" gives 12) and rounds whole numbers
    // beyond 2^53. ok reports only whether the text was a number, so it stays true for a value
    // held at an end of the range.
    const double d = ToDouble(ok);
    // Out-of-range and non-finite values are held at the ends of the range
    // rather than converted with undefined results.
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (d <= static_cast<double>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    return static_cast<long>(d);
}

bool jovString::ToBool(bool *ok) const
{
    // Returns before ok is written, so the caller's flag keeps its earlier value for an empty
    // text.
    if (mBytes.isEmpty())
        return false;
    // The first byte alone decides: "yes", "Y" and "yellow" are all true. Digits are not
    // understood, so "1" gives false with ok set to false.
    switch (mBytes.at(0)) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        if (ok)
            *ok = true;
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        if (ok)
            *ok = true;
        return false;
    default:
        if (ok)
            *ok = false;
        return false;
    }
}

bool jovString::IsNumber() const
{
    if (mBytes.isEmpty())
        return false;
    bool ok = false;
    ToDouble(&ok);
    return ok;
}

jovString jovString::stringFromFloat(float value)
{
    // Negative zero keeps its sign in stored texts.
    if (value == 0.0f && std::signbit(value))
        return jovString("-0");
    // Six significant digits, with an exponent where that is shorter: 1234567 becomes
    // "1.23457e+06", so reading the text back may not give the same float.
    return jovString(QString::number(static_cast<double>(value), 'g', 6));
}

jovString jovString::stringFromInt(int value)
{
    return jovString(QByteArray::number(value));
}

jovString jovString::stringFromLong(long value)
{
    return jovString(QByteArray::number(static_cast<qlonglong>(value)));
}

jovString jovString::stringFromBool(bool value)
{
    return value ? jovString("true") : jovString("false");
}

jovString jovString::stringFromChar(char c)
{
    return jovString(QByteArray(1, c));
}

jovString jovString::fromStringVect(const std::vector<jovString> &items, char separator)
{
    // Separators stand only between items, and an item that contains the separator is not escaped,
    // so splitting again may give more pieces.
    QByteArray out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(items[i].mBytes);
    }
    return jovString(out);
}

jovString jovString::getUniqueString()
{
    // The stamp has a fixed width of 17 digits down to the millisecond; the count after it keeps
    // calls within the same millisecond apart.
    const QByteArray stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toLatin1();
    const int count = sUniqueCounter.fetch_add(1);
    return jovString(stamp + QByteArray::number(count));
}

std::ostream &operator<<(std::ostream &out, const jovString &s)
{
    // Written by length, so zero bytes go out too and the stream's field width has no effect.
    return out.write(s.toCString(), s.Length());
}

} // namespace jovTools
