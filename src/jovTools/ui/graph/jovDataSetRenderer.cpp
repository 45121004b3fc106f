/*
 * Holds a plot's numbers in collections of data sets and keeps ownership, name lookup and
 * archiving consistent while data arrives and old runs are dropped. Text given to setData becomes
 * a packet, receiveDataPacket picks its lists, and addValues writes them into data set 0,
 * recalculates and then tells the graph. Nearly all access goes through
 * getActiveDataSetCollection, which makes the first collection on demand through the subclass. The
 * name map points at sets it does not own, so a set's entries must go before the set is deleted.
 */
#include "jovTools/ui/graph/jovDataSetRenderer.h"

#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace jovTools {

using elementreading::firstChild;

jovDataSetRenderer::jovDataSetRenderer(jovGraph *graph, jovXMLElement *element)
    : jovGraphRenderer(graph, nullptr), jovDataHolder(jovString(), jovString(), false)
{
    // The qualified call runs this class's own version; a subclass is not built yet at this point
    // and must call its own configuration itself. With a null element nothing is registered here.
    addRendererType(RENDERER_DATA_SET);
    jovDataSetRenderer::configureWithXML(element);
}

jovDataSetRenderer::~jovDataSetRenderer()
{
    // Must run while the name map still exists, because deleting a collection also drops its sets'
    // names.
    trimDataSetCollections(0);
    mDataSetNames.clear();
}

void jovDataSetRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    // Both registrations use the renderer id as it stands after the base class has been
    // configured, so they have to follow that call.
    registerDataPacketReceiver(getRendererId());
    registerDataHolder(getRendererId(), jovString());

    if (const jovXMLElement *clear = firstChild(element, "ClearOnReset"))
        mClearOnReset = clear->getBoolValue(false);
    if (const jovXMLElement *label = firstChild(element, "XOutputLabel"))
        mXOutputLabel = std::make_unique<jovString>(label->getValue(false));
    if (const jovXMLElement *label = firstChild(element, "YOutputLabel"))
        mYOutputLabel = std::make_unique<jovString>(label->getValue(false));
    if (const jovXMLElement *figures = firstChild(element, "XOutputSigFigs"))
        mXOutputSigFigs = int(figures->getIntValue(false));
    if (const jovXMLElement *figures = firstChild(element, "YOutputSigFigs"))
        mYOutputSigFigs = int(figures->getIntValue(false));
    // The first key wins outright: when it is present, even with a false value, "DataReceiver" is
    // not read.
    if (const jovXMLElement *receiver = firstChild(element, "SequenceComparatorDataReceiver"))
        mDataReceiver = receiver->getBoolValue(false);
    else if (const jovXMLElement *plain = firstChild(element, "DataReceiver"))
        mDataReceiver = plain->getBoolValue(false);
    if (const jovXMLElement *limit = firstChild(element, "ArchivedDataSetLimit")) {
        const int archived = int(limit->getIntValue(false));
        // The setting counts archived collections only, so one is added for the current one: 3
        // archived gives a limit of 4, and 0 keeps just the current one. A negative setting
        // becomes -1, which turns trimming off.
        mCollectionLimit = archived < 0 ? -1 : archived + 1;
    }
}

void jovDataSetRenderer::onStep(int step)
{
    // Runs before mLastStep changes, so a subclass can compare the new step with getLastStep(),
    // for instance to see which steps it has yet to take in.
    updateDataSets(step);
    mLastStep = step;
}

void jovDataSetRenderer::onReset()
{
    if (mClearOnReset)
        clearDataSets(true);
}

int jovDataSetRenderer::getPointRadius()
{
    return 0;
}

void jovDataSetRenderer::setPointRadius(int) {}

void jovDataSetRenderer::onFloatDataSetChanged(jovFloatDataSetAction, jovFloatDataSet *)
{
    recalculatePlotValues();
}

// ---------------------------------------------------------------------------
// collections

jovFloatDataSetGroup *jovDataSetRenderer::getActiveDataSetCollection()
{
    // An initDataSets override has to add its collection before it calls addDataSet or getDataSet.
    // Those come back here, and with the list still empty they would start initDataSets again
    // without end.
    if (mCollections.empty())
        initDataSets();
    if (mCollections.empty())
        return nullptr;
    // An index left out of range, for example after clearDataSets, falls through to the newest
    // collection.
    if (mActiveIndex >= 0 && mActiveIndex < int(mCollections.size()))
        return mCollections[size_t(mActiveIndex)];
    return mCollections.back();
}

void jovDataSetRenderer::setActiveDataSetCollectionIndex(int index)
{
    // With three collections, 2 is kept and 3 becomes -1. Negative values are stored as they are,
    // and they too select the newest.
    mActiveIndex = index < int(mCollections.size()) ? index : -1;
}

void jovDataSetRenderer::addDataSetCollection(jovFloatDataSetGroup *collection)
{
    if (!collection)
        return;
    mCollections.push_back(collection);
    if (mActiveIndex >= 0)
        mActiveIndex = std::max(mActiveIndex, 1);
    trimDataSetCollections(mCollectionLimit);
}

void jovDataSetRenderer::trimDataSetCollections(int keep)
{
    if (keep < 0)
        return;
    int removed = 0;
    // Each collection leaves the list before it is deleted, so the list holds no dangling pointer
    // at any time.
    while (int(mCollections.size()) > keep) {
        jovFloatDataSetGroup *oldest = mCollections.front();
        mCollections.erase(mCollections.begin());
        deleteCollection(oldest);
        ++removed;
    }
    if (mActiveIndex >= 0)
        mActiveIndex = std::max(0, mActiveIndex - removed);
}

void jovDataSetRenderer::clearDataSets(bool all)
{
    if (all) {
        std::vector<jovFloatDataSetGroup *> collections;
        // The member list is already empty while the collections are deleted, so nothing called in
        // that time can reach one of them through it.
        collections.swap(mCollections);
        for (jovFloatDataSetGroup *collection : collections)
            deleteCollection(collection);
        return;
    }
    if (mCollections.empty())
        return;
    jovFloatDataSetGroup *newest = mCollections.back();
    mCollections.pop_back();
    deleteCollection(newest);
}

void jovDataSetRenderer::deleteCollection(jovFloatDataSetGroup *collection)
{
    // The names are dropped first, while the collection can still be walked for its sets.
    for (jovFloatDataSet *set : *collection)
        dropNames(set);
    delete collection;
}

void jovDataSetRenderer::dropNames(const jovFloatDataSet *set)
{
    // A set can be filed under several names, so the search goes through the whole map. It
    // compares pointers, not names: a name since given to another set keeps its entry.
    for (auto it = mDataSetNames.begin(); it != mDataSetNames.end();) {
        if (it->second == set)
            it = mDataSetNames.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------------------
// data sets

bool jovDataSetRenderer::addDataSet(jovFloatDataSet *set, jovString name)
{
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection || !set)
        return false;
    collection->push_back(set);
    if (name.IsEmpty())
        name = set->getId();
    // A name already in use now leads to the new set; the earlier set stays in its collection and
    // is still found by index.
    if (!name.IsEmpty())
        mDataSetNames[name] = set;
    return true;
}

jovFloatDataSet *jovDataSetRenderer::getDataSet(int index, bool create)
{
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection)
        return nullptr;
    // A negative index ignores the create flag.
    if (index < 0)
        return collection->getActiveDataSet();
    if (index < int(collection->size()))
        return (*collection)[size_t(index)];
    if (!create)
        return nullptr;
    // Fills the gap as well as the index itself: asking for index 4 when there are two sets makes
    // sets 2, 3 and 4.
    while (int(collection->size()) <= index) {
        auto *set = new jovFloatDataSet();
        if (!addDataSet(set, jovString())) {
            // A refused set was not taken over, so it still belongs to this method.
            delete set;
            return nullptr;
        }
    }
    return (*collection)[size_t(index)];
}

jovFloatDataSet *jovDataSetRenderer::getDataSet(const jovString &name)
{
    if (name.IsEmpty()) {
        jovFloatDataSetGroup *collection = getActiveDataSetCollection();
        return collection ? collection->getActiveDataSet() : nullptr;
    }
    // The map covers every collection, so a name can also lead to a set in an archived one.
    auto it = mDataSetNames.find(name);
    return it == mDataSetNames.end() ? nullptr : it->second;
}

void jovDataSetRenderer::removeDataSet(jovFloatDataSet *set, bool deleteIt)
{
    if (!set)
        return;
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection)
        return;
    dropNames(set);
    auto it = std::find(collection->begin(), collection->end(), set);
    // Only a set found in the active collection is removed or deleted. When deleteIt is false, the
    // set taken out belongs to the caller.
    if (it == collection->end())
        return;
    collection->erase(it);
    if (deleteIt)
        delete set;
}

// ---------------------------------------------------------------------------
// data in

void jovDataSetRenderer::receiveDataPacket(jovDataPacket &packet, bool clearFirst)
{
    if (jovGraph *graph = getGraph())
        graph->dataMark().tookIn(false);
    std::vector<std::vector<float>> values;
    std::vector<std::vector<float>> errors;
    for (const char *key : {"x", "y", "z"}) {
        std::vector<float> keyValues = packet.getFloatVector(key, true);
        // Empty lists are skipped and the rest close up: a packet with only x and z fills series 0
        // from x and series 1 from z. The errors are added in the same pass, so both vectors keep
        // matching indices.
        if (keyValues.empty())
            continue;
        values.push_back(std::move(keyValues));
        errors.push_back(packet.getFloatVector(jovString(key) + "_error", true));
    }
    addValues(values, errors, clearFirst);
}

void jovDataSetRenderer::addValues(const std::vector<std::vector<float>> &values,
                                   const std::vector<std::vector<float>> &errors, bool clearFirst)
{
    const int n = int(values.size());
    // Without any values no data set is created, but an existing one is still fetched so that
    // clearFirst can empty it.
    jovFloatDataSet *set = getDataSet(0, n > 0);
    if (!set)
        return;
    for (int j = 0;; ++j) {
        // Series are created only for the incoming lists; beyond them the loop goes on through
        // existing series until it gets null. With two lists, four series and clearFirst, series 0
        // and 1 are emptied and refilled, and 2 and 3 are just emptied.
        jovFloatData *series = set->getFloatVector(j, j < n);
        if (!series)
            break;
        if (clearFirst)
            series->clearData();
        if (j >= n)
            continue;
        const std::vector<float> &column = values[size_t(j)];
        const std::vector<float> *columnErrors = j < int(errors.size()) ? &errors[size_t(j)] : nullptr;
        for (size_t k = 0; k < column.size(); ++k) {
            // Error lists may be missing or short: three values with two errors give the third
            // value an error of 0.
            const float error = columnErrors && k < columnErrors->size() ? (*columnErrors)[k] : 0.0f;
            series->addDataValue(column[k], error);
        }
    }
    // The plot is recalculated before the graph hears of the change, so the graph finds the layout
    // already matching the new values.
    recalculatePlotValues();
    if (jovGraph *graph = getGraph())
        graph->onDataSetRendererDataChanged();
}

// ---------------------------------------------------------------------------
// the data-holder text

jovString jovDataSetRenderer::getData()
{
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    jovFloatDataSet *set = collection ? collection->getActiveDataSet() : nullptr;
    if (!set || set->getFloatVectorCount() == 0)
        return jovString();
    // The value id, not the set's own id.
    const jovString valueId = static_cast<jovValue *>(set)->getId();
    QByteArray text;
    const std::vector<jovFloatData *> &series = set->getAllFloatVectors();
    for (size_t i = 0; i < series.size(); ++i) {
        // The separator depends on the position, not on the content, so an empty series keeps its
        // place: series of two, zero and one values without an id read as "a,b;;c".
        if (i > 0)
            text.append(';');
        if (!valueId.IsEmpty()) {
            text.append(valueId.toByteArray());
            text.append(':');
        }
        const std::vector<float> &data = series[i]->getDataValues();
        for (size_t k = 0; k < data.size(); ++k) {
            if (k > 0)
                text.append(',');
            text.append(jovString::stringFromFloat(data[k]).toByteArray());
        }
    }
    return jovString(text);
}

void jovDataSetRenderer::setData(jovString data)
{
    // The writer marked the holder before the text came in.
    if (jovGraph *graph = getGraph())
        graph->dataMark().tookIn(writtenByPage());
    jovDataPacket packet;
    const QList<QByteArray> words = data.toByteArray().split(';');
    for (int i = 0; i < words.size(); ++i) {
        const QByteArray &word = words[i];
        // A word without a colon gets a key from its position, starting at "data-1". For
        // "x:1,2;y:3,4" the packet holds x with 1 and 2, and y with 3 and 4, which become series 0
        // and 1.
        jovString key = "data-" + jovString::stringFromInt(i + 1);
        QByteArray numbers = word;
        const int colon = word.indexOf(':');
        if (colon >= 0) {
            key = jovString(word.left(colon));
            numbers = word.mid(colon + 1);
        }
        std::vector<float> list;
        for (const QByteArray &piece : numbers.split(','))
            list.push_back(float(jovString(piece).ToDouble()));
        packet.addData(list, key);
    }
    receiveDataPacket(packet, true);
}

// ---------------------------------------------------------------------------
// labels and error bars

jovString jovDataSetRenderer::getXOutputLabel() const
{
    // The pointer tells whether a label was configured, so one configured as empty text still
    // hides the graph's label. The y label works the same way.
    if (mXOutputLabel)
        return *mXOutputLabel;
    return getGraph() ? getGraph()->getXOutputLabel() : jovString();
}

jovString jovDataSetRenderer::getYOutputLabel() const
{
    if (mYOutputLabel)
        return *mYOutputLabel;
    return getGraph() ? getGraph()->getYOutputLabel() : jovString();
}

void jovDataSetRenderer::drawErrorBar(jovGraphicsTool *tool, jovRect &rect, jovColor &color, float thickness,
                                      bool vertical)
{
    if (!tool)
        return;
    tool->setForeground(color);
    tool->setThickness(thickness);
    const jovPosition topLeft(rect.minPoint.x, rect.minPoint.y);
    const jovPosition topRight(rect.maxPoint.x, rect.minPoint.y);
    const jovPosition bottomLeft(rect.minPoint.x, rect.maxPoint.y);
    const jovPosition bottomRight(rect.maxPoint.x, rect.maxPoint.y);
    // For x from 10 to 20 and y from 30 to 50, the vertical form draws caps at y 30 and y 50 with
    // the stem at x 15. The horizontal form draws caps at x 10 and x 20 with the stem at y 40.
    if (vertical) {
        tool->drawLine(topLeft, topRight);
        tool->drawLine(bottomLeft, bottomRight);
        tool->drawLine(topLeft.getMidpointBetween(topRight), bottomLeft.getMidpointBetween(bottomRight));
    } else {
        tool->drawLine(topLeft, bottomLeft);
        tool->drawLine(topRight, bottomRight);
        tool->drawLine(topLeft.getMidpointBetween(bottomLeft), topRight.getMidpointBetween(bottomRight));
    }
}

} // namespace jovTools
