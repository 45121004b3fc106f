#pragma once
// A named set of float series that tells its listeners when series are added
// or emptied, with the editing operations behind data-set editing (scale, add
// a constant, normalise, add another set). A typed value answering to
// "floatdata" (the data pointer is a jovFloatDataSet). A set with a non-empty
// id is findable through sDataSetMap while it lives.

#include "jovTools/stat/jovFloatDataSetListener.h"
#include "jovTools/values/jovValue.h"

#include <map>
#include <vector>

namespace jovTools {

class jovFloatData;

class jovFloatDataSet : public jovValue
{
public:
    explicit jovFloatDataSet(jovString id = jovString());
    // One series per inner vector, each value with error 0.
    jovFloatDataSet(const std::vector<std::vector<float>> *vectors, jovString id);
    ~jovFloatDataSet() override;

    // Reading "floatdata" empties the series of the set pointed to and appends
    // copies of this set's values; writing replaces this set's series by
    // copies of the given set's values.
    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    // Series by series with jovFloatData::compareTo; 16 for anything but a set.
    int compareTo(jovValue *other) override;

    virtual void clearFloatVectorSet();
    // Hooks for sets that compute their series.
    virtual bool updateFloatVectorSet(int step);
    virtual bool replaceDataDuringUpdate();

    // Takes ownership and tells every listener FLOAT_VECTOR_ADDED.
    void addFloatVector(jovFloatData *series);
    // Deletes every series, telling nobody.
    void deleteFloatVector();
    void broadcastFloatVectorSetAction(jovFloatDataSetAction action);

    jovString getId() const { return mId; }
    int getFloatVectorCount() const { return int(floatVectors.size()); }
    std::vector<jovFloatData *> &getAllFloatVectors() { return floatVectors; }
    // Null for a negative index; with create, empty series are added (and
    // announced) until the index exists.
    jovFloatData *getFloatVector(int index, bool create);
    // A new set of copies of every series' values (errors 0); the caller owns it.
    jovFloatDataSet *clone(jovString id);

    // Each returns false, changing nothing, when the set has no series. An
    // index of 0 or less (negative for add) works on every series, otherwise
    // on that series only.
    bool scale(float factor, int index);
    bool addConstant(float constant, int index);
    bool normalize(int index, float lower, float upper);
    bool add(int index, jovFloatDataSet *other, int otherIndex, float factor);

    // Not owned; told of changes in order. Owners append directly.
    std::vector<jovFloatDataSetListener *> listeners;

    static std::map<jovString, jovFloatDataSet *> sDataSetMap;

private:
    void registerSet();
    // Calls edit(series) for each series chosen by index (every one when
    // index < firstSingle).
    template <class Edit> bool forChosenSeries(int index, int firstSingle, Edit edit);

    jovString mId;
    std::vector<jovFloatData *> floatVectors;
};

} // namespace jovTools
