#pragma once
// The base of the graph renderers that own the numbers they plot. It keeps
// collections of float data sets (each collection one run; older ones are
// archived up to a limit), takes data from data packets, from its
// subclass's per-step updates and from direct calls, tells its graph when
// its data changed, draws error bars, and is a data holder and a packet
// receiver under its renderer id, so that actions, pages and data-holder
// tags read and replace the graph's data as text.

#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/stat/jovFloatDataSetListener.h"
#include "jovTools/ui/graph/jovGraphRenderer.h"
#include "jovTools/values/jovDataHolder.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {

class jovFloatDataSet;
class jovFloatDataSetGroup;
class jovGraphicsTool;

class jovDataSetRenderer : public jovGraphRenderer,
                           public jovDataPacketReceiver,
                           public jovFloatDataSetListener,
                           public jovDataHolder
{
public:
    // Subclasses pass no element and configure themselves.
    jovDataSetRenderer(jovGraph *graph, jovXMLElement *element);
    // Deletes every collection and leaves both registries.
    ~jovDataSetRenderer() override;

    // The renderer's common keys, the packet receiver and data holder under
    // the renderer id, then "ClearOnReset", "XOutputLabel", "YOutputLabel",
    // "XOutputSigFigs", "YOutputSigFigs", "SequenceComparatorDataReceiver"
    // (else "DataReceiver") and "ArchivedDataSetLimit". Nothing for null.
    void configureWithXML(jovXMLElement *element) override;
    // updateDataSets with the new step while the last step still holds the
    // previous one; then the last step is the new one.
    void onStep(int step) override;
    // Deletes every collection when clearing on reset.
    void onReset() override;

    // The subclass's pull of new data for a step.
    virtual void updateDataSets(int step) = 0;
    // Makes the first collection and its data sets.
    virtual void initDataSets() = 0;
    // The renderer's lines of the graph's clipboard text.
    virtual std::vector<jovString> getClipboardData() = 0;
    // Shows the data up to a playback step; false when there was none.
    virtual bool doPlayback(int step) = 0;
    virtual int getPointRadius();
    virtual void setPointRadius(int radius);
    // The active data set as text: series joined by ";", values by ",",
    // each series prefixed by the set's value id and ":" when it has one.
    jovString getData() override;
    // Reads "key:values;key:values..." into a packet and receives it with
    // the previous data cleared.
    void setData(jovString data) override;
    // The packet's "x", "y" and "z" lists (with their "_error" lists), in
    // that order, become series 0, 1, ... of data set 0.
    void receiveDataPacket(jovDataPacket &packet, bool clearFirst) override;
    // Recalculates.
    void onFloatDataSetChanged(jovFloatDataSetAction action, jovFloatDataSet *set) override;

    // Appends each value list to the series of the same index of data set 0
    // (each value with the error of the same index, else 0), emptying every
    // series first when asked; then recalculates and tells the graph.
    void addValues(const std::vector<std::vector<float>> &values, const std::vector<std::vector<float>> &errors,
                   bool clearFirst);

    // ---- collections ----

    // The collection at the active index, else the newest (made first when
    // there is none); null when the subclass makes none.
    jovFloatDataSetGroup *getActiveDataSetCollection();
    // An index past the collections means the newest (-1).
    void setActiveDataSetCollectionIndex(int index);
    int getActiveDataSetCollectionIndex() const { return mActiveIndex; }
    // Takes the collection (owned) as the newest and trims to the limit.
    void addDataSetCollection(jovFloatDataSetGroup *collection);
    // Deletes the oldest collections until `keep` remain (nothing for a
    // negative count); a selected index moves down with them.
    void trimDataSetCollections(int keep);
    const std::vector<jovFloatDataSetGroup *> &getDataSetCollections() const { return mCollections; }
    // All collections, or only the newest; the next access makes new ones.
    void clearDataSets(bool all);

    // ---- data sets of the active collection ----

    // Appends the set (owned by the collection from then on) and files it
    // under the name (its own id when the name is empty). False, taking
    // nothing, without an active collection.
    bool addDataSet(jovFloatDataSet *set, jovString name);
    // Negative: the active data set. Past the end: null, unless asked to
    // make empty sets up to the index.
    jovFloatDataSet *getDataSet(int index, bool create);
    // The set filed under the name; the active one for the empty name.
    jovFloatDataSet *getDataSet(const jovString &name);
    // Drops the set's names and takes it out of the active collection,
    // deleting it when asked. Nothing for null or without a collection.
    void removeDataSet(jovFloatDataSet *set, bool deleteIt);

    // ---- settings ----

    bool getClearOnReset() const { return mClearOnReset; }
    void setClearOnReset(bool clear) { mClearOnReset = clear; }
    int getLastStep() const { return mLastStep; }
    bool isDataReceiver() const { return mDataReceiver; }
    // Collections kept, the current one included; -1 keeps all.
    int getCollectionLimit() const { return mCollectionLimit; }
    void setCollectionLimit(int limit) { mCollectionLimit = limit; }
    // The configured label, else the graph's label of that axis.
    jovString getXOutputLabel() const;
    jovString getYOutputLabel() const;
    int getXOutputSigFigs() const { return mXOutputSigFigs; }
    int getYOutputSigFigs() const { return mYOutputSigFigs; }

    // Two caps and the stem between them: across x along the top and bottom
    // edges of the rectangle when vertical, across y along its sides when not.
    void drawErrorBar(jovGraphicsTool *tool, jovRect &rect, jovColor &color, float thickness, bool vertical);

private:
    // Forgets every name of a set about to go.
    void dropNames(const jovFloatDataSet *set);
    void deleteCollection(jovFloatDataSetGroup *collection);

    std::map<jovString, jovFloatDataSet *> mDataSetNames;
    bool mClearOnReset = true;
    int mActiveIndex = -1;
    int mLastStep = -1;
    bool mDataReceiver = false;
    int mCollectionLimit = 1;
    std::vector<jovFloatDataSetGroup *> mCollections;
    std::unique_ptr<jovString> mXOutputLabel;
    std::unique_ptr<jovString> mYOutputLabel;
    int mXOutputSigFigs = 3;
    int mYOutputSigFigs = 3;
};

} // namespace jovTools
