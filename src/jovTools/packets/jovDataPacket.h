#pragma once
// A bundle of keyed lists of typed values (texts, ints, floats, booleans and
// owned cloneable objects) passed from data sources to their consumers.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace jovTools {

class jovCloneableObject;

class jovDataPacket
{
public:
    // The key under which sources put their values; as the key of
    // getDataValuesAsString it stands for every key.
    static const char *const kDefaultKey;       // "SDP_DEFAULT KEY"
    static const int kBadInt;                   // -999999
    static const float kBadFloat;               // -9999.99
    static const char *const kBadString;        // "XXbad_string_dataXX"

    jovDataPacket();
    jovDataPacket(const jovDataPacket &other);
    // Parses the text form: items separated by "::", each key(type)values.
    explicit jovDataPacket(const jovString &text);
    virtual ~jovDataPacket();

    jovDataPacket &operator=(const jovDataPacket &other);

    // Replaces this packet's content with copies of the other's (objects cloned).
    void copyValuesFrom(const jovDataPacket *other);

    void addData(int value, const jovString &key);
    void addData(float value, const jovString &key);
    void addData(double value, const jovString &key) { addData(static_cast<float>(value), key); }
    void addData(bool value, const jovString &key);
    void addData(const jovString &value, const jovString &key);
    void addData(const char *value, const jovString &key) { addData(jovString(value), key); }
    void addData(const std::vector<jovString> &values, const jovString &key);
    void addData(const std::vector<int> &values, const jovString &key);
    void addData(const std::vector<float> &values, const jovString &key);
    // Appends clones of the objects; the caller keeps its own objects.
    void addData(const std::vector<jovCloneableObject *> &values, const jovString &key);

    jovString getStringData(const jovString &key) const;
    int getIntData(const jovString &key, bool *ok = nullptr) const;
    float getFloatData(const jovString &key, bool *ok = nullptr) const;
    jovCloneableObject *getObjectData(const jovString &key) const;

    std::vector<jovString> getStringVector(const jovString &key) const;
    std::vector<int> getIntVector(const jovString &key, bool convertStrings) const;
    std::vector<float> getFloatVector(const jovString &key, bool convertStrings) const;
    std::vector<bool> getBoolVector(const jovString &key, bool convertStrings) const;

    // Empty key: everything goes. Otherwise the list of the first map (texts,
    // ints, floats, bools, objects) holding the key is emptied; the key stays.
    void clearData(const jovString &key);

    // The values under the key (every key for the default key) as
    // comma-separated text, floats with the given significant figures.
    jovString getDataValuesAsString(int sigFigs, const jovString &key) const;

private:
    void parseText(const jovString &text);

    std::map<jovString, std::vector<jovString>> mStringData;
    std::map<jovString, std::vector<int>> mIntData;
    std::map<jovString, std::vector<float>> mFloatData;
    std::map<jovString, std::vector<bool>> mBoolData;
    std::map<jovString, std::vector<jovCloneableObject *>> mObjectData;
};

} // namespace jovTools
