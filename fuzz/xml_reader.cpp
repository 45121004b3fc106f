// The reader must survive any bytes: a load either succeeds or fails with a
// message, never crashes. The input is also fed in small pieces of varying
// size, which must give the very same result as reading it in one piece, and
// every tree that loads is written, cloned and turned into JSON.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Hands out at most a few bytes per read, the count cycling with the input.
class TricklingBuffer : public std::streambuf
{
public:
    TricklingBuffer(const char *data, size_t size) : mData(data), mSize(size) {}

protected:
    std::streamsize xsgetn(char *out, std::streamsize count) override
    {
        const size_t piece = 1 + (mPos * 7 + 3) % 13;
        size_t n = std::min<size_t>(size_t(count), std::min(piece, mSize - mPos));
        std::copy(mData + mPos, mData + mPos + n, out);
        mPos += n;
        return std::streamsize(n);
    }
    int_type underflow() override
    {
        return mPos < mSize ? traits_type::to_int_type(mData[mPos]) : traits_type::eof();
    }
    int_type uflow() override
    {
        return mPos < mSize ? traits_type::to_int_type(mData[mPos++]) : traits_type::eof();
    }

private:
    const char *mData;
    size_t mSize;
    size_t mPos = 0;
};

std::string written(const jovTools::jovXMLDocument &document)
{
    std::string out;
    for (const jovTools::jovXMLElement *root : document.getRootElements()) {
        const jovTools::jovString text = root->toJovString(false, false);
        out.append(text.toCString(), size_t(text.Length()));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    using jovTools::jovString;
    using jovTools::jovXMLDocument;
    using jovTools::jovXMLElement;

    const char *bytes = reinterpret_cast<const char *>(data);
    std::istringstream all(std::string(bytes, size));
    jovXMLDocument whole;
    const bool ok = whole.loadDocument(all, false);
    const jovString error = jovXMLDocument::lastLoadError();
    if (ok != error.IsEmpty())
        __builtin_trap(); // a failure always leaves a message, a success none

    TricklingBuffer trickle(bytes, size);
    std::istream in(&trickle);
    jovXMLDocument pieces;
    if (pieces.loadDocument(in, false) != ok || jovXMLDocument::lastLoadError() != error)
        __builtin_trap();
    const std::string wholeText = written(whole);
    if (written(pieces) != wholeText)
        __builtin_trap();

    for (const jovXMLElement *root : whole.getRootElements()) {
        std::unique_ptr<jovXMLElement> copy(root->cloneElement());
        const jovString json = copy->toJson(size % 2 == 0);
        (void)json;
        std::vector<jovXMLElement *> all;
        copy->getAllChildrenRecursive(all);
        copy->reorderChildren(jovString("a,b---c"));
        if (!all.empty())
            copy->getFirstChildFromPath(jovString("a::b"));
    }

    // What was written reads back without a crash (not always to the same tree:
    // names may hold bytes that change the meaning of a written tag).
    std::unique_ptr<jovXMLElement> back(jovXMLElement::createFromString(jovString(wholeText.c_str()), true, false));
    return 0;
}
