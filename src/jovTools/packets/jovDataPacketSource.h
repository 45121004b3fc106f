#pragma once
// A producer of data: fills packets with its current values and labels and
// renders its values as text. Sources with an id are found by id.

#include "jovTools/text/jovString.h"

#include <map>

namespace jovTools {

class jovDataPacket;
class jovXMLElement;

class jovDataPacketSource
{
public:
    explicit jovDataPacketSource(jovXMLElement *element = nullptr);
    virtual ~jovDataPacketSource();

    jovDataPacketSource(const jovDataPacketSource &) = delete;
    jovDataPacketSource &operator=(const jovDataPacketSource &) = delete;

    virtual void getCurrentDataValues(jovDataPacket &packet) = 0;
    // The values of the packet (or, for a null packet, of a fresh one filled
    // by this source) as comma-separated text.
    virtual jovString getDataValuesAsString(int sigFigs, jovDataPacket *packet);
    virtual void getSuggestedDataLabels(jovDataPacket &packet) = 0;
    virtual bool isDataHolder();
    virtual jovString getData();
    virtual void setData(jovString data);

    // Reads "Id" (registering the source under it when not empty) and "Label".
    void configureWithXML(jovXMLElement *element);

    jovString getId() const { return mId; }
    jovString getLabel() const { return mLabel; }
    void setLabel(const jovString &label) { mLabel = label; }
    int getSigFigs() const { return mSigFigs; }
    void setSigFigs(int sigFigs) { mSigFigs = sigFigs; }

    // Null for the empty id; the registered source; otherwise the data holder
    // of that id in the empty group, made when missing.
    static jovDataPacketSource *getDataPacketSource(const jovString &id);

    // The registry of sources by id; it does not own them.
    static std::map<jovString, jovDataPacketSource *> &sourceMap();

protected:
    void setIsDataHolder(bool flag) { mIsDataHolder = flag; }

private:
    jovString mId;
    jovString mLabel;
    bool mIsDataHolder = false;
    int mSigFigs = 4;
    bool mEverRegistered = false;
};

} // namespace jovTools
