#include "jovTools/events/ActionText.h"

using jovTools::jovString;

namespace vornik {

ActionText::ActionText(const char *actionName) : mText(jovString("action=") + actionName) {}

ActionText &ActionText::arg(const char *key, const jovString &value)
{
    mText += '*';
    mText += key;
    mText += '=';
    mText += encode(value);
    return *this;
}

ActionText &ActionText::words(const char *literal)
{
    mText += literal;
    return *this;
}

jovString ActionText::encode(const jovString &value)
{
    // Every word holds one underscore and each underscore of the value is a
    // word itself: the encoded text holds no "$$_" tag, no logic word ending
    // in "_STR", no "__QM__" of the link form, and no escape word but its own.
    jovString encoded;
    const int length = value.Length();
    for (int i = 0; i < length; ++i) {
        const char c = value.GetChar(i);
        switch (c) {
        case '*': encoded += "ASTERISK_CHAR"; break;
        case '&': encoded += "AMP_CHAR"; break;
        case '?': encoded += "QUESTION_CHAR"; break;
        case '\n': encoded += "NEWLINE_CHAR"; break;
        case '\t': encoded += "TAB_CHAR"; break;
        case '"': encoded += "DQUOTE_CHAR"; break;
        case '\\': encoded += "BACKSLASH_CHAR"; break;
        case '[': encoded += "LBRACKET_CHAR"; break;
        case '_': encoded += "UNDERSCORE_CHAR"; break;
        case '%': encoded += "PERCENT_CHAR"; break;
        case '+': encoded += "PLUS_CHAR"; break;
        case '=': encoded += "EQUALS_CHAR"; break;
        default: encoded += c;
        }
    }
    return encoded;
}

} // namespace vornik
