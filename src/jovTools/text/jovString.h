/*
 * Wraps a Qt byte array with text operations, and adds the operators, short maker functions and
 * hashes that let the type be used in expressions and containers. Small members pass straight to
 * the byte array, while longer ones are defined out of line. Cutting and case methods return new
 * strings; the group for changing in place alters the object, and several of those return it for
 * chaining. Comparison, ordering and hashing look at the raw bytes, without case folding or
 * Unicode normalization.
 */
#pragma once
// The one string type of the program: UTF-8 bytes in a shared byte array.
// Every length, index and position counts bytes.

#include <QByteArray>
#include <QString>
#include <QtCore/qcontainerfwd.h> // QStringList
#include <QtCore/qhashfunctions.h>
#include <iosfwd>
#include <vector>

namespace jovTools {

// Copies share their bytes until one of them is changed, so passing and returning by value is
// cheap. The constructors are not explicit, so literals, QString and QByteArray convert by
// themselves where a jovString is expected.
class jovString
{
public:
    jovString() = default;
    // Reads up to the closing zero; a null pointer gives an empty text.
    jovString(const char *text);
    jovString(const QByteArray &bytes) : mBytes(bytes) {}
    jovString(const QString &text);
    jovString(const QStringList &items);           // joined by ","
    jovString(const std::vector<char> &bytes);
    jovString(const std::vector<jovString> &items); // joined by ", "

    // comparison and concatenation
    bool operator==(const jovString &other) const { return mBytes == other.mBytes; }
    bool operator!=(const jovString &other) const { return mBytes != other.mBytes; }
    bool operator==(const char *other) const;
    bool operator!=(const char *other) const { return !(*this == other); }
    bool operator<(const jovString &other) const;
    jovString operator+(const jovString &other) const { return jovString(mBytes + other.mBytes); }
    jovString operator+(const char *other) const { return jovString(mBytes + QByteArray(other)); }
    // Appends to a copy, so the left operand keeps its bytes.
    jovString operator+(char c) const { QByteArray b(mBytes); b.append(c); return jovString(b); }
    jovString &operator+=(const jovString &other) { mBytes.append(other.mBytes); return *this; }
    jovString &operator+=(const char *other) { mBytes.append(other); return *this; }
    jovString &operator+=(char c) { mBytes.append(c); return *this; }

    // Exchanges the two buffers without copying text.
    void swap(jovString &other) noexcept { mBytes.swap(other.mBytes); }

    // access
    int Length() const { return mBytes.size(); }
    bool IsEmpty() const { return mBytes.isEmpty(); }
    // An index out of range gives '`' instead of failing, so Last() on an empty text does too. A
    // real '`' in the text looks the same, so check the length where that matters.
    char GetChar(int index) const
    {
        return (index < 0 || index >= mBytes.size()) ? '`' : mBytes.at(index);
    }
    char Last() const { return GetChar(Length() - 1); }
    // The pointer belongs to this string and is valid only until the string is changed or
    // destroyed.
    const char *toCString() const { return mBytes.constData(); }
    const char *toUtf8String() const { return mBytes.constData(); }
    QString toQString() const;
    const QByteArray &toByteArray() const { return mBytes; }
    // Stricter than ToLong: "12.5" is no int, so the result is 0 and ok is false.
    int toInt(bool *ok = nullptr) const { return mBytes.toInt(ok); }
    float toFloat(bool *ok = nullptr) const { return mBytes.toFloat(ok); }

    // searching; the flag means case-sensitive
    int Find(char c) const { return mBytes.indexOf(c); }
    // Gives the byte position of the first match, or -1; an empty pattern is found at 0.
    int Find(const jovString &what, bool caseSensitive = true) const;
    int FindLast(char c) const { return mBytes.lastIndexOf(c); }
    int FindLast(const jovString &what, bool caseSensitive = true) const;
    bool IsSameAs(const jovString &other, bool caseSensitive = true) const;
    bool Contains(const jovString &what, bool caseSensitive = true) const { return Find(what, caseSensitive) >= 0; }
    bool StartsWith(const jovString &prefix) const { return mBytes.startsWith(prefix.mBytes); }
    bool EndsWith(const jovString &suffix) const { return mBytes.endsWith(suffix.mBytes); }

    // substrings
    jovString Sub(int start, int length = -1) const { return jovString(mBytes.mid(start, length)); }
    jovString Left(int count) const;
    jovString Right(int count) const;
    // For "a.b.c" and ".", AfterFirst gives "b.c", AfterLast "c", BeforeFirst "a" and BeforeLast
    // "a.b". Without a match the result is empty, or the whole text when emptyIfMissing is false.
    jovString AfterFirst(const jovString &sep, bool emptyIfMissing = true) const;
    jovString AfterFirst(char sep, bool emptyIfMissing = true) const;
    jovString AfterLast(const jovString &sep, bool emptyIfMissing = true) const;
    jovString AfterLast(char sep, bool emptyIfMissing = true) const;
    jovString BeforeFirst(const jovString &sep, bool emptyIfMissing = true) const;
    jovString BeforeFirst(char sep, bool emptyIfMissing = true) const;
    jovString BeforeLast(const jovString &sep, bool emptyIfMissing = true) const;
    jovString BeforeLast(char sep, bool emptyIfMissing = true) const;

    // changing in place
    jovString &Append(const jovString &text) { mBytes.append(text.mBytes); return *this; }
    jovString &Append(char c) { mBytes.append(c); return *this; }
    void StripChar(char c);
    jovString &TrimSurroundingWhitespace();
    // Both Replace forms change every match and return false when there was none.
    bool Replace(char from, char to);
    bool Replace(const jovString &from, const jovString &to);
    void RemoveLast();
    jovString &arg(const jovString &text);
    jovString &arg(int number);

    // copies
    jovString ToLower() const;
    jovString ToUpper() const;
    jovString RemoveWhiteSpace() const;

    // conversions
    double ToDouble(bool *ok = nullptr) const;
    long ToLong(bool *ok = nullptr) const;
    bool ToBool(bool *ok = nullptr) const;
    bool IsNumber() const;

    // makers
    static jovString stringFromFloat(float value);
    static jovString stringFromInt(int value);
    static jovString stringFromLong(long value);
    static jovString stringFromBool(bool value);
    static jovString stringFromChar(char c);
    static jovString fromStringVect(const std::vector<jovString> &items, char separator);
    static jovString getUniqueString();

private:
    // The only data member; its own size is the length, so zero bytes may stand inside the text.
    QByteArray mBytes;
};

// Needed for expressions that begin with a C string, since a member operator requires a jovString
// on the left.
inline jovString operator+(const char *left, const jovString &right)
{
    return jovString(left) + right;
}
inline bool operator==(const char *left, const jovString &right) { return right == left; }
inline bool operator!=(const char *left, const jovString &right) { return !(right == left); }

// Shorthands for the makers.
inline jovString sfi(int v) { return jovString::stringFromInt(v); }
inline jovString sfl(long v) { return jovString::stringFromLong(v); }
inline jovString sff(float v) { return jovString::stringFromFloat(v); }
inline jovString sfb(bool v) { return jovString::stringFromBool(v); }
// Returns its argument as a copy, so ss("text") turns a literal into a jovString.
inline jovString ss(const jovString &s) { return s; }

// Writes the text to a standard stream (test output, diagnostics).
std::ostream &operator<<(std::ostream &out, const jovString &s);

// Hash for unordered containers and QHash.
inline uint qHash(const jovString &s, uint seed = 0) { return ::qHash(s.toByteArray(), seed); }

} // namespace jovTools

namespace std {
// Must agree with ==: equal bytes give equal hashes. If equality were ever made to ignore case,
// this and the qHash above would have to change with it.
template <> struct hash<jovTools::jovString>
{
    size_t operator()(const jovTools::jovString &s) const noexcept
    {
        return ::qHash(s.toByteArray());
    }
};
} // namespace std
