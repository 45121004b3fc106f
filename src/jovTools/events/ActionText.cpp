#include "jovTools/events/ActionText.h"

#include "jovTools/text/jovActionWords.h"

#include <algorithm>

using jovTools::jovString;

namespace vornik {

ActionText::ActionText(const char *actionName) : mText(jovString("action=") + actionName) {}

ActionText &ActionText::arg(const char *key, const jovString &value)
{
    return argEncoded(key, encode(value));
}

ActionText &ActionText::argTrimmed(const char *key, const jovString &value)
{
    return argEncoded(key, encodeTrimmed(value));
}

ActionText &ActionText::argEncoded(const char *key, const jovString &encoded)
{
    mText += '*';
    mText += key;
    mText += '=';
    mText += encoded;
    return *this;
}

ActionText &ActionText::words(const char *literal)
{
    mText += literal;
    return *this;
}

ActionText ActionText::given(const jovString &text)
{
    ActionText built;
    built.mText = text;
    return built;
}

ActionText &ActionText::argUnlessHeld(const char *key, const jovString &value, bool linkForm)
{
    if (!jovTools::actionwords::holdsArgument(mText, key, linkForm))
        arg(key, value);
    return *this;
}

jovString ActionText::encode(const jovString &value)
{
    return encodeValue(value, true);
}

jovString ActionText::encodeTrimmed(const jovString &value)
{
    return encodeValue(value, false);
}

jovString ActionText::encodeValue(const jovString &value, bool exactEnds)
{
    // Escape words end in "_CHAR", the logic's words in "_STR", data-holder
    // tags open with "$$_" and close with "_$$", and the link form knows
    // "__QM__" and "__AMP__": an underscore that could take part in one of
    // them is written as a word itself (and every word holds exactly one
    // underscore), so the encoded text holds no tag, no word but its own,
    // and reads back as the value. Other underscores stay as they are.
    const QByteArray &bytes = value.toByteArray();
    const int length = bytes.size();
    auto joinsAWord = [&bytes, length](int at) {
        const char before = at > 0 ? bytes.at(at - 1) : '\0';
        const char after = at + 1 < length ? bytes.at(at + 1) : '\0';
        return before == '_' || before == '$' || after == '_' || after == '$' || after == 'C' || after == 'S';
    };
    // The reader trims blanks at the ends of a value: there they travel as
    // words too (unless read as a lab's text), so that a value arrives with them.
    const auto isEdgeSpace = &ActionText::trimmedAtEnds;
    auto isTrimmed = [isEdgeSpace](char c) { return isEdgeSpace(c) || c == '\t' || c == '\n'; };
    int first = 0;
    int last = length;
    if (exactEnds) {
        while (first < length && isTrimmed(bytes.at(first)))
            ++first;
        while (last > first && isTrimmed(bytes.at(last - 1)))
            --last;
    }
    // The characters that stay as they are go over in runs.
    QByteArray encoded;
    int plainFrom = 0;
    for (int i = 0; i < length; ++i) {
        const char c = bytes.at(i);
        const char *word = nullptr;
        if ((i < first || i >= last) && isEdgeSpace(c)) {
            word = c == ' ' ? "BLANK_CHAR" : c == '\r' ? "RETURN_CHAR" : c == '\v' ? "VSPACE_CHAR" : "FORMFEED_CHAR";
        } else {
            switch (c) {
            case '*': word = "ASTERISK_CHAR"; break;
            case '&': word = "AMP_CHAR"; break;
            case '?': word = "QUESTION_CHAR"; break;
            case '\n': word = "NEWLINE_CHAR"; break;
            case '\t': word = "TAB_CHAR"; break;
            case '"': word = "DQUOTE_CHAR"; break;
            case '\\': word = "BACKSLASH_CHAR"; break;
            case '[': word = "LBRACKET_CHAR"; break;
            case '%': word = "PERCENT_CHAR"; break;
            case '+': word = "PLUS_CHAR"; break;
            case '=': word = "EQUALS_CHAR"; break;
            case '_':
                if (joinsAWord(i))
                    word = "UNDERSCORE_CHAR";
                break;
            default: break;
            }
        }
        if (!word)
            continue;
        if (plainFrom == 0)
            encoded.reserve(length + length / 8 + 16);
        encoded.append(bytes.constData() + plainFrom, i - plainFrom);
        encoded.append(word);
        plainFrom = i + 1;
    }
    if (plainFrom == 0)
        return value;
    encoded.append(bytes.constData() + plainFrom, length - plainFrom);
    return jovString(encoded);
}

jovString ActionText::encodeKey(const jovString &value)
{
    jovString encoded;
    for (const char c : value.toByteArray()) {
        switch (c) {
        case '*': encoded += "ASTERISK_CHAR"; break;
        case '&': encoded += "AMP_CHAR"; break;
        case '?': encoded += "QUESTION_CHAR"; break;
        case '=': encoded += "EQUALS_CHAR"; break;
        default: encoded += c;
        }
    }
    return encoded;
}

jovString ActionText::encodeWithMark(const jovString &value, const jovString &mark)
{
    const jovString encoded = encode(value);
    // Encoded text holds capitals, digits and underscores of its own words:
    // only a character of another kind can be kept out of it.
    const auto spellable = [](char c) {
        return !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    };
    const QByteArray &markBytes = mark.toByteArray();
    if (!std::any_of(markBytes.begin(), markBytes.end(), spellable))
        return encoded;
    static const char kDigits[] = "0123456789ABCDEF";
    jovString spelled;
    for (const char c : encoded.toByteArray()) {
        if (spellable(c) && markBytes.contains(c)) {
            const auto byte = static_cast<unsigned char>(c);
            spelled += "HEX";
            spelled += kDigits[byte >> 4];
            spelled += kDigits[byte & 0x0F];
            spelled += "_CHAR";
        } else {
            spelled += c;
        }
    }
    return spelled;
}

} // namespace vornik
