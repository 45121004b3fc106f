#pragma once
// The settings, properties and data holders the program itself reads to
// decide what it does: one table (jovProgramKeys.cpp) gives each its name,
// its default, what it means and whether pages may set it.
//
// The program reads these keys only through the accessors below, each naming
// a key of the table; the raw getters (jovProperty::getPropertyValue,
// jovDataHolder::getDataHolderValue, ApplicationSettings::getValue) are for
// names that labs and pages give. A test scans the sources for raw reads of
// literal keys and for accessor calls naming undeclared keys, and the
// accessors record any undeclared name they are asked for (undeclaredReads),
// so that the test programs fail on it.
//
// Pages (see jovPageAccess.h) may set only keys outside the table and those
// the table marks open; they read every key but the secret ones. The program
// writes the keys it keeps through the setters below, in its own scope, so
// that its writes hold also while a page's action waits on them.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
namespace programkeys {

enum class Pages {
    Open,     // a page may set it
    ReadOnly, // a page may read it, never set or clear it
    Secret    // a page neither reads nor sets it
};

struct Key
{
    // The key, or a pattern where "*" stands for any characters.
    const char *name;
    // What a read gives when the key is missing or empty.
    const char *byDefault;
    Pages pages;
    const char *meaning;
};

const std::vector<Key> &table();
// The row that declares the key: letter case is ignored, and a key with a
// property extension ("<name>.<suffix>") counts as its name. Null for none.
const Key *rowFor(const jovString &key);
// Whether a row declares exactly this name (letter case ignored).
bool isDeclared(const jovString &name);
// The table's default of a declared key.
jovString defaultOf(const jovString &name);

// --- the program's reads ---
// The property lookup (the settings, then the properties), or the default
// when that is empty; `found` tells whether a setting or property exists.
jovString text(const jovString &name, bool *found = nullptr);
bool flag(const jovString &name);
// A whole number; 0 when the text is none.
int whole(const jovString &name);
// The application setting alone (the group "appsettings"), or the default.
jovString setting(const jovString &name);
// The data holder (any group when `group` is empty, as
// jovDataHolder::getDataHolderValue looks it up), or the default.
jovString holder(const jovString &name, const jovString &group = jovString());

// --- the program's writes, in its own scope ---
void setHolder(const jovString &name, const jovString &value, const jovString &group = jovString());
void setSetting(const jovString &name, const jovString &value);
void setProperty(const jovString &name, const jovString &value);

// The names the accessors and setters were asked for that no row declares,
// each once.
std::vector<jovString> undeclaredReads();
void clearUndeclaredReads();

} // namespace programkeys
} // namespace jovTools
