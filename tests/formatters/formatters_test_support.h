#pragma once
// Shared pieces of the formatter, data-source and data-holder function tests.
#include "JovStringPrinting.h"
#include "FolderHost.h"
#include "action/ActionHost.h"
#include "jovTools/events/Listener.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace jovTools {
// Readable failure messages for texts.
} // namespace jovTools

namespace formatterstest {

using jovTools::jovString;

// Parses an XML text into an element the test owns.
inline std::unique_ptr<jovTools::jovXMLElement> xml(const char *text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(
        jovTools::jovXMLElement::createFromString(jovString(text), false, true));
}

// A source whose packet the test fills; it can report its deletion.
class FakeSource : public jovTools::jovDataPacketSource
{
public:
    explicit FakeSource(const char *label = "", bool *deleted = nullptr) : mDeleted(deleted)
    {
        setLabel(label);
    }
    ~FakeSource() override
    {
        if (mDeleted)
            *mDeleted = true;
    }
    void getCurrentDataValues(jovTools::jovDataPacket &packet) override
    {
        ++reads;
        if (fill)
            fill(packet);
    }
    void getSuggestedDataLabels(jovTools::jovDataPacket &packet) override
    {
        packet.addData(getLabel(), jovTools::jovDataPacket::kDefaultKey);
    }

    std::function<void(jovTools::jovDataPacket &)> fill;
    int reads = 0;

private:
    bool *mDeleted;
};

// Counts the events of one name that reach it.
class CountingListener : public jovTools::Listener
{
public:
    explicit CountingListener(const char *name) { registerAsListener(name, "ALL_MODELS"); }
    void listen(ListenerEvent event, void *source) override
    {
        ++count;
        lastSource = source;
        if (onListen)
            onListen(event);
    }
    int count = 0;
    void *lastSource = nullptr;
    std::function<void(const ListenerEvent &)> onListen;
};

using FakeHost = testsupport::FolderHost;

} // namespace formatterstest
