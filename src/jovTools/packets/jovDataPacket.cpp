/*
 * Keeps keyed lists of values in five maps, one for each value type, so one key can hold texts,
 * ints and objects side by side. Adding appends to the list of the matching type; the single-value
 * getters return the front of a list, and the int and float ones turn to the texts under the same
 * key when they have no number. Parsing goes through the addData overloads, as does copying except
 * for bools. Objects are raw pointers owned by the packet: they come in as clones and are deleted
 * in clearData, which the destructor and copying both call.
 */
#include "jovTools/packets/jovDataPacket.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/spatial/jovCloneableObject.h"

namespace jovTools {

const char *const jovDataPacket::kDefaultKey = "SDP_DEFAULT KEY";
// A stored value may equal one of these markers, so the ok flag of the number getters is the sure
// sign of failure.
const int jovDataPacket::kBadInt = -999999;
const float jovDataPacket::kBadFloat = -9999.99f;
const char *const jovDataPacket::kBadString = "XXbad_string_dataXX";

namespace {

// Gives null for a null object or one without a clone function. addData still stores that null, so
// positions in the list match those of the input.
jovCloneableObject *cloneOf(jovCloneableObject *object)
{
    if (!object || !object->cloneFunction)
        return nullptr;
    return object->cloneFunction(object);
}

// Uses find because operator[] would insert an empty list for a missing key and cannot be called
// on a const map. Null means the key is absent, which differs from a present key whose list is
// empty.
template <typename T>
const std::vector<T> *listFor(const std::map<jovString, std::vector<T>> &map, const jovString &key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

jovDataPacket::jovDataPacket() = default;

jovDataPacket::jovDataPacket(const jovDataPacket &other)
{
    copyValuesFrom(&other);
}

jovDataPacket::jovDataPacket(const jovString &text)
{
    parseText(text);
}

jovDataPacket::~jovDataPacket()
{
    clearData(jovString());
}

jovDataPacket &jovDataPacket::operator=(const jovDataPacket &other)
{
    copyValuesFrom(&other);
    return *this;
}

void jovDataPacket::copyValuesFrom(const jovDataPacket *other)
{
    // Copying onto itself has to stop here, since clearData would otherwise delete the very values
    // about to be read.
    if (!other || other == this)
        return;
    clearData(jovString());
    // A key with an empty list is copied too, because addData creates the entry before it appends
    // nothing.
    for (const auto &entry : other->mStringData)
        addData(entry.second, entry.first);
    for (const auto &entry : other->mIntData)
        addData(entry.second, entry.first);
    for (const auto &entry : other->mFloatData)
        addData(entry.second, entry.first);
    // No addData overload takes a list of bools, so this appends to the map directly.
    for (const auto &entry : other->mBoolData) {
        std::vector<bool> &list = mBoolData[entry.first];
        list.insert(list.end(), entry.second.begin(), entry.second.end());
    }
    // This overload clones, so each packet deletes its own objects; sharing the pointers would
    // delete them twice.
    for (const auto &entry : other->mObjectData)
        addData(entry.second, entry.first);
}

void jovDataPacket::addData(int value, const jovString &key)
{
    mIntData[key].push_back(value);
}

void jovDataPacket::addData(float value, const jovString &key)
{
    mFloatData[key].push_back(value);
}

void jovDataPacket::addData(bool value, const jovString &key)
{
    mBoolData[key].push_back(value);
}

void jovDataPacket::addData(const jovString &value, const jovString &key)
{
    mStringData[key].push_back(value);
}

void jovDataPacket::addData(const std::vector<jovString> &values, const jovString &key)
{
    std::vector<jovString> &list = mStringData[key];
    list.insert(list.end(), values.begin(), values.end());
}

void jovDataPacket::addData(const std::vector<int> &values, const jovString &key)
{
    std::vector<int> &list = mIntData[key];
    list.insert(list.end(), values.begin(), values.end());
}

void jovDataPacket::addData(const std::vector<float> &values, const jovString &key)
{
    std::vector<float> &list = mFloatData[key];
    list.insert(list.end(), values.begin(), values.end());
}

void jovDataPacket::addData(const std::vector<jovCloneableObject *> &values, const jovString &key)
{
    std::vector<jovCloneableObject *> &list = mObjectData[key];
    for (jovCloneableObject *object : values)
        list.push_back(cloneOf(object));
}

// There is no ok flag here: a missing key and an emptied list both give kBadString.
jovString jovDataPacket::getStringData(const jovString &key) const
{
    const auto *list = listFor(mStringData, key);
    if (!list || list->empty())
        return kBadString;
    return list->front();
}

// Looks first at the ints, then at the first text under the key, which is read as a double and
// truncated. The flag starts true and turns false only when both ways fail.
int jovDataPacket::getIntData(const jovString &key, bool *ok) const
{
    if (ok)
        *ok = true;
    // An emptied int list falls through to the texts, unlike in getIntVector, where the mere
    // presence of the key decides.
    const auto *ints = listFor(mIntData, key);
    if (ints && !ints->empty())
        return ints->front();
    const auto *strings = listFor(mStringData, key);
    if (strings && !strings->empty()) {
        bool converted = false;
        const double value = strings->front().ToDouble(&converted);
        if (converted)
            return valuehelpers::truncateToInt(value);
    }
    if (ok)
        *ok = false;
    return kBadInt;
}

float jovDataPacket::getFloatData(const jovString &key, bool *ok) const
{
    if (ok)
        *ok = true;
    const auto *floats = listFor(mFloatData, key);
    if (floats && !floats->empty())
        return floats->front();
    const auto *strings = listFor(mStringData, key);
    if (strings && !strings->empty()) {
        bool converted = false;
        const double value = strings->front().ToDouble(&converted);
        if (converted)
            return static_cast<float>(value);
    }
    if (ok)
        *ok = false;
    return kBadFloat;
}

// The packet still owns the returned object, so the pointer dangles once the packet is cleared,
// assigned to or destroyed. Null can also be a stored entry whose clone could not be made.
jovCloneableObject *jovDataPacket::getObjectData(const jovString &key) const
{
    const auto *list = listFor(mObjectData, key);
    if (!list || list->empty())
        return nullptr;
    return list->front();
}

std::vector<jovString> jovDataPacket::getStringVector(const jovString &key) const
{
    const auto *list = listFor(mStringData, key);
    return list ? *list : std::vector<jovString>();
}

std::vector<int> jovDataPacket::getIntVector(const jovString &key, bool convertStrings) const
{
    // A key present among the ints wins even with an empty list; the texts are converted only when
    // the key is absent from this map.
    if (const auto *list = listFor(mIntData, key))
        return *list;
    std::vector<int> result;
    if (convertStrings) {
        if (const auto *strings = listFor(mStringData, key)) {
            // Every text yields one element, so the result lines up with the text list index by
            // index.
            for (const jovString &s : *strings)
                result.push_back(valuehelpers::textToInt(s));
        }
    }
    return result;
}

std::vector<float> jovDataPacket::getFloatVector(const jovString &key, bool convertStrings) const
{
    if (const auto *list = listFor(mFloatData, key))
        return *list;
    std::vector<float> result;
    if (convertStrings) {
        if (const auto *strings = listFor(mStringData, key)) {
            for (const jovString &s : *strings)
                result.push_back(static_cast<float>(s.ToDouble()));
        }
    }
    return result;
}

std::vector<bool> jovDataPacket::getBoolVector(const jovString &key, bool convertStrings) const
{
    if (const auto *list = listFor(mBoolData, key))
        return *list;
    std::vector<bool> result;
    if (convertStrings) {
        if (const auto *strings = listFor(mStringData, key)) {
            for (const jovString &s : *strings)
                result.push_back(s.ToBool());
        }
    }
    return result;
}

void jovDataPacket::clearData(const jovString &key)
{
    if (key.IsEmpty()) {
        // The objects must be deleted before the map is cleared, because clearing drops just the
        // pointers.
        for (auto &entry : mObjectData) {
            for (jovCloneableObject *object : entry.second)
                delete object;
        }
        mStringData.clear();
        mIntData.clear();
        mFloatData.clear();
        mBoolData.clear();
        mObjectData.clear();
        return;
    }
    if (auto it = mStringData.find(key); it != mStringData.end()) {
        it->second.clear();
        return;
    }
    // The emptied entry stays in the map, so getIntVector then returns an empty list instead of
    // converting texts added under the key later.
    if (auto it = mIntData.find(key); it != mIntData.end()) {
        it->second.clear();
        return;
    }
    if (auto it = mFloatData.find(key); it != mFloatData.end()) {
        it->second.clear();
        return;
    }
    if (auto it = mBoolData.find(key); it != mBoolData.end()) {
        it->second.clear();
        return;
    }
    if (auto it = mObjectData.find(key); it != mObjectData.end()) {
        std::vector<jovCloneableObject *> objects;
        // Swapping detaches the list first, so the map holds no pointer to an object that is being
        // deleted.
        objects.swap(it->second);
        for (jovCloneableObject *object : objects)
            delete object;
    }
}

jovString jovDataPacket::getDataValuesAsString(int sigFigs, const jovString &key) const
{
    const bool everyKey = (key == kDefaultKey);
    QByteArray out;
    // Puts a comma before every value, which saves tracking the first one across four maps. Text
    // "a" and ints 1 and 2 give ",a,1,2", and the leading comma is cut at the end. Order is by
    // type, then by sorted key, then by insertion; objects are left out.
    auto visit = [&](const auto &map, auto write) {
        for (const auto &entry : map) {
            if (!everyKey && !(entry.first == key))
                continue;
            for (const auto &value : entry.second) {
                out.append(',');
                out.append(write(value).toByteArray());
            }
        }
    };
    visit(mStringData, [](const jovString &s) { return s; });
    visit(mIntData, [](int v) { return jovString::stringFromInt(v); });
    visit(mFloatData, [sigFigs](float v) { return jovSigFig(v, sigFigs); });
    visit(mBoolData, [](bool v) { return jovString::stringFromBool(v); });
    jovString result(out);
    if (result.GetChar(0) == ',')
        result = result.Sub(1);
    return result;
}

// For "a(int)1, 2::b(str)x,,y" the first item adds the ints 1 and 2 under "a" and the second the
// texts "x" and "y" under "b". An item without a key goes under kDefaultKey.
void jovDataPacket::parseText(const jovString &text)
{
    for (const jovString &item : valuehelpers::splitAt(text, "::")) {
        jovString key = item.BeforeFirst('(', true);
        if (key.IsEmpty())
            key = kDefaultKey;
        // Three lower-case letters decide the type, so "INT" and "Integer" both read as ints. An
        // unknown tag falls through to text.
        const jovString tag = item.AfterFirst('(', true).BeforeFirst(')', true).ToLower().Left(3);
        const jovString valuesText = item.AfterFirst(')', true);
        // Texts tagged "str" split at a double comma so that a single comma can be part of a
        // value.
        for (jovString value : valuehelpers::splitAt(valuesText, tag == "str" ? ",," : ",")) {
            if (tag == "int") {
                addData(valuehelpers::textToInt(value.TrimSurroundingWhitespace()), key);
            } else if (tag == "flo") {
                addData(valuehelpers::textToFloat(value.TrimSurroundingWhitespace()), key);
            } else if (tag == "boo") {
                // Only the first letter counts: "True" and "t" are true, while "1" and "yes" are
                // false.
                addData(value.TrimSurroundingWhitespace().ToLower().GetChar(0) == 't', key);
            } else {
                // Texts are stored untrimmed, since surrounding spaces may belong to the value.
                addData(value, key);
            }
        }
    }
}

} // namespace jovTools
