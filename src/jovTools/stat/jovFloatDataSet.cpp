/*
 * Owns a list of float series, tells listeners when series are added or cleared, and does
 * arithmetic on them. A set with a non-empty id is also entered in a map shared by all sets, and
 * leaves it on destruction. The arithmetic methods pass an edit to forChosenSeries, which picks
 * the series; each edit gathers its results in new vectors and stores them with setData, so the
 * bounds and sum are rebuilt and the stamp changes. No broadcast is sent for values changed that
 * way.
 */
#include "jovTools/stat/jovFloatDataSet.h"

#include "jovTools/stat/jovFloatData.h"

namespace jovTools {

std::map<jovString, jovFloatDataSet *> jovFloatDataSet::sDataSetMap;

jovFloatDataSet::jovFloatDataSet(jovString id)
    : mId(id)
{
    addValueType(jovString("floatdata"));
    registerSet();
}

jovFloatDataSet::jovFloatDataSet(const std::vector<std::vector<float>> *vectors, jovString id)
    : mId(id)
{
    addValueType(jovString("floatdata"));
    if (vectors != nullptr) {
        for (const std::vector<float> &values : *vectors) {
            jovFloatData *series = new jovFloatData();
            for (float v : values)
                series->addDataValue(v, 0.0f);
            floatVectors.push_back(series);
        }
    }
    // Registered last, so a set found through the map already has its series.
    registerSet();
}

jovFloatDataSet::~jovFloatDataSet()
{
    if (!mId.IsEmpty()) {
        const auto it = sDataSetMap.find(mId);
        // A later set with the same id takes over the map entry. Without the pointer check,
        // destroying the older set would remove the newer one from the map.
        if (it != sDataSetMap.end() && it->second == this)
            sDataSetMap.erase(it);
    }
    deleteFloatVector();
}

void jovFloatDataSet::registerSet()
{
    // Sets with an empty id stay out of the map. A repeated id redirects the entry to this set and
    // leaves the earlier set alive.
    if (!mId.IsEmpty())
        sDataSetMap[mId] = this;
}

// The set takes ownership: the series is deleted with it or by deleteFloatVector, so the caller
// must not delete it.
void jovFloatDataSet::addFloatVector(jovFloatData *series)
{
    if (series == nullptr)
        return;
    floatVectors.push_back(series);
    broadcastFloatVectorSetAction(FLOAT_VECTOR_ADDED);
}

void jovFloatDataSet::deleteFloatVector()
{
    // The member list is emptied before the deletes, so it holds no dangling pointers while they
    // run.
    const std::vector<jovFloatData *> doomed = floatVectors;
    floatVectors.clear();
    for (jovFloatData *series : doomed)
        delete series;
}

// Empties the series but keeps the objects, so their count and pointers to them stay valid, unlike
// after deleteFloatVector.
void jovFloatDataSet::clearFloatVectorSet()
{
    for (jovFloatData *series : floatVectors)
        series->clearData();
    broadcastFloatVectorSetAction(FLOAT_VECTORS_CLEARED);
}

bool jovFloatDataSet::updateFloatVectorSet(int)
{
    return true;
}

bool jovFloatDataSet::replaceDataDuringUpdate()
{
    return false;
}

void jovFloatDataSet::broadcastFloatVectorSetAction(jovFloatDataSetAction action)
{
    // The size is read again on each turn, so a listener appended during a callback is called as
    // well.
    for (size_t i = 0; i < listeners.size(); ++i) {
        if (listeners[i] != nullptr)
            listeners[i]->onFloatDataSetChanged(action, this);
    }
}

jovFloatData *jovFloatDataSet::getFloatVector(int index, bool create)
{
    if (index < 0)
        return nullptr;
    if (index >= int(floatVectors.size())) {
        if (!create)
            return nullptr;
        // Fills the gap up to the index, with a broadcast for each new series: a set of two asked
        // for index 4 gains three.
        while (index >= int(floatVectors.size()))
            addFloatVector(new jovFloatData());
    }
    return floatVectors[size_t(index)];
}

jovFloatDataSet *jovFloatDataSet::clone(jovString id)
{
    // Only values are carried over; the constructor gives the clone's series errors of 0.
    std::vector<std::vector<float>> copies;
    for (jovFloatData *series : floatVectors)
        copies.push_back(series->getDataValues());
    return new jovFloatDataSet(&copies, id);
}

bool jovFloatDataSet::getValue(void *data, jovString type, int precision)
{
    if (!isType(type) || type != "floatdata" || data == nullptr)
        return false;
    jovFloatDataSet *target = static_cast<jovFloatDataSet *>(data);
    if (target == this)
        return true;
    target->clearFloatVectorSet();
    for (jovFloatData *series : floatVectors) {
        jovFloatData *copy = new jovFloatData();
        // The copy belongs to no set until it is added, so a failed read has to delete it here.
        if (!series->getValue(copy, jovString("floatdata"), precision)) {
            delete copy;
            return false;
        }
        target->addFloatVector(copy);
    }
    return true;
}

bool jovFloatDataSet::setValue(void *data, jovString type)
{
    if (!isType(type) || type != "floatdata" || data == nullptr)
        return false;
    jovFloatDataSet *source = static_cast<jovFloatDataSet *>(data);
    // Without this exit the delete below would destroy the very series that are to be copied.
    if (source == this)
        return true;
    deleteFloatVector();
    for (jovFloatData *series : source->floatVectors) {
        jovFloatData *copy = new jovFloatData();
        if (!series->getValue(copy, jovString("floatdata"), 4)) {
            delete copy;
            return false;
        }
        addFloatVector(copy);
    }
    return true;
}

int jovFloatDataSet::compareTo(jovValue *other)
{
    if (other == nullptr || !other->isType(jovString("floatdata")))
        return kNotComparable;
    if (other == this)
        return kEqual;
    // A single series answers to "floatdata" too, but is no set.
    jovFloatDataSet *set = dynamic_cast<jovFloatDataSet *>(other);
    if (set == nullptr)
        return kNotComparable;
    if (set->floatVectors.size() < floatVectors.size())
        return kBefore;
    // The size check above keeps j in range for the other set too.
    for (size_t j = 0; j < floatVectors.size(); ++j) {
        const int result = floatVectors[j]->compareTo(set->floatVectors[j]);
        if (result != kEqual)
            return result;
    }
    return kEqual;
}

// Runs the edit on one series, or on all of them when the index is below firstSingle. With
// firstSingle 1, index 0 or -1 means all and index 2 only the third series; with firstSingle 0,
// index 0 means the first series alone. An index past the end edits nothing but still returns
// true; only an empty set returns false.
template <class Edit> bool jovFloatDataSet::forChosenSeries(int index, int firstSingle, Edit edit)
{
    if (floatVectors.empty())
        return false;
    // The count is fixed first: adding a set to itself may create series.
    const size_t count = floatVectors.size();
    for (size_t j = 0; j < count; ++j) {
        if (index < firstSingle || int(j) == index)
            edit(int(j), floatVectors[j]);
    }
    return true;
}

bool jovFloatDataSet::scale(float factor, int index)
{
    return forChosenSeries(index, 1, [factor](int, jovFloatData *series) {
        std::vector<float> newValues;
        std::vector<float> newErrors;
        for (int i = 0; i < series->getCount(); ++i) {
            newValues.push_back(series->getValue(i) * factor);
            newErrors.push_back(series->getErrorValue(i) * factor);
        }
        series->setData(newValues, newErrors);
    });
}

// A shift leaves the spread as it was, so the errors are passed on unchanged.
bool jovFloatDataSet::addConstant(float constant, int index)
{
    return forChosenSeries(index, 1, [constant](int, jovFloatData *series) {
        std::vector<float> newValues;
        for (int i = 0; i < series->getCount(); ++i)
            newValues.push_back(series->getValue(i) + constant);
        series->setData(newValues, series->getErrorValues());
    });
}

// Relies on the stored minimum and maximum rather than a scan, so they must match the values
// beforehand. With bounds 0 and 10, the values 2, 4, 6 have minimum 2 and range 4, and 4 becomes
// (4 - 2) / 4 * 10 + 0 = 5.
bool jovFloatDataSet::normalize(int index, float lower, float upper)
{
    return forChosenSeries(index, 1, [lower, upper](int, jovFloatData *series) {
        const float minimum = series->getMinValue();
        const float range = series->getMaxValue() - minimum;
        std::vector<float> newValues;
        std::vector<float> newErrors;
        for (int i = 0; i < series->getCount(); ++i) {
            // Guards the divisions below against a zero range.
            if (range == 0.0f) {
                // Every value sits in the middle; no spread means no error.
                newValues.push_back(0.5f);
                newErrors.push_back(0.0f);
            } else {
                newValues.push_back((series->getValue(i) - minimum) / range * (upper - lower) + lower);
                newErrors.push_back(series->getErrorValue(i) / range);
            }
        }
        series->setData(newValues, newErrors);
    });
}

// Adds factor times another set's values, so a factor of -1 subtracts. The length of each edited
// series is kept: 1, 2, 3 plus 10 with factor 2 gives 21, 2, 3, since reads past the other's end
// yield 0.
bool jovFloatDataSet::add(int index, jovFloatDataSet *other, int otherIndex, float factor)
{
    if (other == nullptr)
        return false;
    return forChosenSeries(index, 0, [other, otherIndex, factor](int j, jovFloatData *series) {
        // A negative otherIndex pairs the series by position; otherwise one series is added to
        // every chosen one. A missing series is created empty, so this call can enlarge the other
        // set.
        jovFloatData *theirs = other->getFloatVector(otherIndex < 0 ? j : otherIndex, true);
        // Both sources are read in full before setData runs, which matters when a series is added
        // to itself.
        std::vector<float> newValues;
        std::vector<float> newErrors;
        for (int i = 0; i < series->getCount(); ++i) {
            newValues.push_back(series->getValue(i) + theirs->getValue(i) * factor);
            newErrors.push_back(series->getErrorValue(i) + theirs->getErrorValue(i) * factor);
        }
        series->setData(newValues, newErrors);
    });
}

} // namespace jovTools
