#include "jovTools/values/jovValue.h"

#include "jovTools/values/jovBoolValue.h"
#include "jovTools/values/jovBoolVectorValue.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovFloatVectorValue.h"
#include "jovTools/values/jovIntValue.h"
#include "jovTools/values/jovIntVectorValue.h"
#include "jovTools/values/jovPositionValue.h"
#include "jovTools/values/jovStringValue.h"
#include "jovTools/values/jovStringVectorValue.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QMutex>

#include <algorithm>
#include <cstdint>

namespace jovTools {

// A shared list of type words and the lists that follow it by one more
// word. Lists are never changed once made and live as long as the program:
// there are as many as there are kinds of values.
struct jovValue::TypeList
{
    std::vector<jovString> words;
    mutable std::vector<std::pair<jovString, const TypeList *>> next;
};

namespace {

QMutex &typeListMutex()
{
    static QMutex mutex;
    return mutex;
}

const jovValue::TypeList *listOf(std::initializer_list<const char *> words)
{
    auto *list = new jovValue::TypeList;
    for (const char *word : words)
        list->words.push_back(jovString(word));
    return list;
}

// The lists every value starts from.
const jovValue::TypeList *nativeList()
{
    static const jovValue::TypeList *list = listOf({"native"});
    return list;
}

const jovValue::TypeList *namedList()
{
    static const jovValue::TypeList *list = listOf({"native", "native-no-link"});
    return list;
}

// Whether the list holds the word, ignoring case (the words kept are lower case).
bool listHolds(const jovValue::TypeList *list, const jovString &word)
{
    for (const jovString &own : list->words) {
        if (own.IsSameAs(word, false))
            return true;
    }
    return false;
}

} // namespace

jovValue::jovValue() : mTypes(nativeList()) {}

jovValue::jovValue(const jovString &name) : mName(name), mTypes(namedList()) {}

jovValue::~jovValue()
{
    // Drop the links in both directions so that no list keeps a pointer to
    // this value, whichever side made the link.
    const std::vector<jovValue *> links = mLinkedValues;
    for (jovValue *other : links) {
        unlinkValue(other);
        if (other != this)
            other->unlinkValue(this);
    }
    const std::vector<jovValue *> from = mLinkedFrom;
    for (jovValue *other : from)
        other->unlinkValue(this);
}

jovString jovValue::getNativeType()
{
    return "string";
}

void jovValue::restoreToDefaultValue() {}

bool jovValue::setId(jovString id)
{
    if (!mId.IsEmpty())
        return false;
    mId = id;
    return true;
}

void jovValue::setLinkedValues() {}

void jovValue::connectValues(jovString, jovString, jovValue *) {}

void jovValue::configureWithXML(jovXMLElement *element, jovValueManager *manager)
{
    if (!element)
        return;
    if (jovXMLElement *name = element->getFirstChild("Name"))
        mName = name->getValue(false);
    if (jovXMLElement *idElement = element->getFirstChild("Id")) {
        const jovString id = idElement->getValue(false);
        if (!id.IsEmpty()) {
            setId(id);
            if (manager)
                manager->addValueForId(id, this);
        }
    }
    setValueFromXML(element->getFirstChild("Value"), manager);
}

void jovValue::setValueFromXML(jovXMLElement *element, jovValueManager *)
{
    if (!element)
        return;
    jovString text = element->getValue(false);
    setValue(&text, "string");
}

void jovValue::setBoundsFromXML(jovXMLElement *) {}

void jovValue::setValueFromTemp(jovValueManager *) {}

void jovValue::addXMLElements(jovXMLElement *) {}

jovValue *jovValue::makeValue(jovString type)
{
    const jovString t = type.ToLower();
    if (t == "float")
        return new jovFloatValue(0.0f);
    if (t == "int")
        return new jovIntValue(0);
    if (t == "string")
        return new jovStringValue(jovString());
    if (t == "bool")
        return new jovBoolValue(false);
    if (t == "float vector")
        return new jovFloatVectorValue(std::vector<float>());
    if (t == "int vector")
        return new jovIntVectorValue(std::vector<int>());
    if (t == "string vector")
        return new jovStringVectorValue(std::vector<jovString>());
    if (t == "bool vector")
        return new jovBoolVectorValue(std::vector<bool>());
    if (t == "position")
        return new jovPositionValue(jovPosition(0.0f, 0.0f));
    return nullptr;
}

namespace {

// The steps this thread took last, each from a list by a word: values of one
// kind take the same steps with the same words (texts made once where they
// are written), so most are found here without the lock. A step is known by
// its list and the word's buffer; the word is held, so its buffer stays
// what it is while the step is kept (buffers that do not own their bytes
// are never kept).
struct TypeStep
{
    const jovValue::TypeList *from = nullptr;
    jovString word;
    const jovValue::TypeList *to = nullptr;
};

// The list a value of the given list answers to once the word is added.
// Called under the lock.
const jovValue::TypeList *listAfter(const jovValue::TypeList *types, const jovString &word)
{
    // A word added to this list before, as written: its list is known. (A
    // list is followed only by words it does not hold.)
    for (const auto &step : types->next) {
        if (step.first == word)
            return step.second;
    }
    if (listHolds(types, word))
        return types;
    const jovString lowered = word.ToLower();
    for (const auto &step : types->next) {
        if (step.first == lowered)
            return step.second;
    }
    // Kept for the whole program: in bytes of its own, never in a buffer
    // over the caller's bytes, which may change or go.
    const QByteArray &loweredBytes = lowered.toByteArray();
    const jovString kept(QByteArray(loweredBytes.constData(), loweredBytes.size()));
    auto *longer = new jovValue::TypeList;
    longer->words = types->words;
    longer->words.push_back(kept);
    types->next.emplace_back(kept, longer);
    return longer;
}

// Two ways per set: a kind's few steps seldom push each other out.
constexpr size_t kTypeStepSets = 256;

TypeStep *typeStepSet(const jovValue::TypeList *from, const QByteArray::DataPtr word)
{
    thread_local TypeStep steps[2 * kTypeStepSets];
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    const std::uint64_t list = reinterpret_cast<std::uintptr_t>(from);
    const std::uint64_t buffer = reinterpret_cast<std::uintptr_t>(word);
    const std::uint64_t key = (list ^ buffer * kMix) * kMix;
    return &steps[2 * size_t(key >> 56)];
}

bool takes(const TypeStep &step, const jovValue::TypeList *from, const QByteArray::DataPtr word)
{
    return step.from == from && const_cast<QByteArray &>(step.word.toByteArray()).data_ptr() == word;
}

} // namespace

void jovValue::addValueType(const jovString &word)
{
    const QByteArray &bytes = word.toByteArray();
    const QByteArray::DataPtr data = const_cast<QByteArray &>(bytes).data_ptr();
    // Only buffers the text owns (a buffer over outside bytes may change).
    const bool owned = data->alloc != 0;
    TypeStep *set = nullptr;
    if (owned) {
        set = typeStepSet(mTypes, data);
        for (int way = 0; way < 2; ++way) {
            if (takes(set[way], mTypes, data)) {
                mTypes = set[way].to;
                return;
            }
        }
    }
    const TypeList *const from = mTypes;
    {
        QMutexLocker lock(&typeListMutex());
        mTypes = listAfter(mTypes, word);
    }
    if (set) {
        // The newer step goes first; the older one moves to the second way.
        TypeStep &first = set[0];
        set[1].from = nullptr;
        set[1].word = first.word;
        set[1].to = first.to;
        set[1].from = first.from;
        first.from = nullptr;
        first.word = word;
        first.to = mTypes;
        first.from = from;
    }
}

bool jovValue::isType(const jovString &word) const
{
    return listHolds(mTypes, word);
}

bool jovValue::isSameType(jovValue *other)
{
    return other && getNativeType() == other->getNativeType();
}

bool jovValue::linkValue(jovValue *other, std::vector<jovString> &errors, bool linkAll)
{
    if (!other)
        return false;
    if (getNativeType() != other->getNativeType()) {
        errors.push_back("Model error: Link type mismatch");
        return false;
    }
    if (std::find(mLinkedValues.begin(), mLinkedValues.end(), other) != mLinkedValues.end())
        return false;
    if (linkAll) {
        const std::vector<jovValue *> linked = mLinkedValues;
        for (jovValue *value : linked) {
            if (value == other)
                continue;
            value->linkValue(other, errors, false);
            other->linkValue(value, errors, false);
        }
    }
    mLinkedValues.push_back(other);
    other->mLinkedFrom.push_back(this);
    return true;
}

bool jovValue::unlinkValue(jovValue *other)
{
    auto it = std::find(mLinkedValues.begin(), mLinkedValues.end(), other);
    if (it == mLinkedValues.end())
        return false;
    mLinkedValues.erase(it);
    auto back = std::find(other->mLinkedFrom.begin(), other->mLinkedFrom.end(), this);
    if (back != other->mLinkedFrom.end())
        other->mLinkedFrom.erase(back);
    return true;
}

void jovValue::setLinkedValues(void *data)
{
    const std::vector<jovValue *> linked = mLinkedValues;
    for (jovValue *value : linked)
        value->setValue(data, "native-no-link");
}

} // namespace jovTools
