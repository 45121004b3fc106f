#pragma once
// A typed value: named data that other code reads and writes by a type word
// ("float", "string", "int vector" ...) without knowing the value's class.

#include "jovTools/text/jovString.h"

#include <set>
#include <vector>

namespace jovTools {

class jovXMLElement;
class jovValueManager;

class jovValue
{
public:
    // Codes answered by compareTo.
    enum CompareCode {
        kEqual = 1,
        kBefore = 2,
        kAfter = 4,
        kNotComparable = 16
    };

    jovValue();                               // answers to "native"
    explicit jovValue(const jovString &name); // answers to "native" and "native-no-link"
    virtual ~jovValue();

    jovValue(const jovValue &) = delete;
    jovValue &operator=(const jovValue &) = delete;

    // Reads the value into *data as the kind named by type; false (nothing
    // written) when the value does not answer to the type word.
    virtual bool getValue(void *data, jovString type, int precision) = 0;
    // Writes *data, of the kind named by type, into the value.
    virtual bool setValue(void *data, jovString type) = 0;
    virtual int compareTo(jovValue *other) = 0;
    virtual jovString getNativeType();
    virtual void restoreToDefaultValue();
    virtual bool setId(jovString id);
    virtual void setLinkedValues();
    virtual void connectValues(jovString first, jovString second, jovValue *value);
    virtual void configureWithXML(jovXMLElement *element, jovValueManager *manager);
    virtual void setValueFromXML(jovXMLElement *element, jovValueManager *manager);
    virtual void setBoundsFromXML(jovXMLElement *element);
    virtual void setValueFromTemp(jovValueManager *manager);
    virtual void addXMLElements(jovXMLElement *element);

    // A new value of the kind named ignoring case ("float", "int", "string",
    // "bool", "float vector", "int vector", "string vector", "bool vector",
    // "position"); null for any other name. The caller owns it.
    static jovValue *makeValue(jovString type);

    const jovString &getName() const { return mName; }
    jovString getId() const { return mId; }

    void addValueType(const jovString &word);
// A type word given as text, made once where it is written (each value then
// shares it): addValueType(JOV_TYPE_WORD("float")).
#define JOV_TYPE_WORD(text)                                                                                            \
    ([]() -> const ::jovTools::jovString & {                                                                           \
        static const ::jovTools::jovString word(text);                                                                 \
        return word;                                                                                                   \
    }())
    bool isType(const jovString &word) const;
    bool isSameType(jovValue *other);

    // Links other to this value (one direction). With linkAll, every value
    // already linked here is first linked with other both ways.
    bool linkValue(jovValue *other, std::vector<jovString> &errors, bool linkAll);
    bool unlinkValue(jovValue *other);
    // Writes data into every linked value as "native-no-link".
    void setLinkedValues(void *data);
    const std::vector<jovValue *> &getLinkedValues() const { return mLinkedValues; }

    // The type words a value answers to: lower case, each once, in the order
    // added. Values that were given the same words in the same order share
    // one list, made once for the whole program.
    struct TypeList;

protected:
    bool mHasBounds = false;

private:
    jovString mName;
    jovString mId;
    const TypeList *mTypes;
    std::vector<jovValue *> mLinkedValues;
    // Values whose link lists hold this one; they drop it when this value dies.
    std::vector<jovValue *> mLinkedFrom;
};

} // namespace jovTools
