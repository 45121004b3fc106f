/*
 * Passes each stream operation to the owned streams in the order they were added and joins their
 * answers into one.
 */
#include "jovTools/files/jovOutputStreamHub.h"

#include <algorithm>

namespace jovTools {

jovOutputStreamHub::jovOutputStreamHub() = default;

jovOutputStreamHub::~jovOutputStreamHub()
{
    deleteOutputStreams();
}

void jovOutputStreamHub::addOutputStream(jovOutputStream *stream)
{
    // Duplicates are kept: a stream added twice gets each text twice.
    if (stream)
        mStreams.push_back(stream);
}

void jovOutputStreamHub::deleteOutputStreams()
{
    std::vector<jovOutputStream *> streams;
    // The member list is empty before the first delete, so it never holds a deleted stream.
    streams.swap(mStreams);
    // A stream added twice is still deleted once.
    std::sort(streams.begin(), streams.end());
    // unique drops only neighbours, hence the sort: a, b, a becomes a, a, b and then a, b.
    streams.erase(std::unique(streams.begin(), streams.end()), streams.end());
    for (jovOutputStream *stream : streams)
        delete stream;
}

bool jovOutputStreamHub::openStream(ReadWriteMode mode)
{
    // The call stands left of && so that an earlier false cannot skip it.
    bool all = true;
    for (jovOutputStream *stream : mStreams)
        all = stream->openStream(mode) && all;
    return all;
}

bool jovOutputStreamHub::closeStream()
{
    bool all = true;
    for (jovOutputStream *stream : mStreams)
        all = stream->closeStream() && all;
    return all;
}

bool jovOutputStreamHub::isOpen()
{
    bool all = true;
    for (jovOutputStream *stream : mStreams)
        all = stream->isOpen() && all;
    return all;
}

bool jovOutputStreamHub::writeString(const jovString &text)
{
    // After false, some streams may already hold the text.
    bool all = true;
    for (jovOutputStream *stream : mStreams)
        all = stream->writeString(text) && all;
    return all;
}

} // namespace jovTools
