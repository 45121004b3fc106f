// Reading and writing whole documents: tokenizer, parser, files, registry.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <memory>
#include <sstream>
#include <streambuf>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLElement;

namespace {

// Takes the length from the string itself instead of looking for a terminator, so a text with a
// zero byte inside would be compared whole.
std::string s(const jovString &text)
{
    return std::string(text.toCString(), size_t(text.Length()));
}

// Goes through the stream overload with the verbose flag off, so a failure prints nothing and is
// seen only in the return value, lastLoadError() and the error sink.
bool loadString(jovXMLDocument &document, const std::string &text)
{
    std::istringstream in(text);
    return document.loadDocument(in, false);
}

// All roots in their one-line written form.
std::string rootsText(const jovXMLDocument &document)
{
    std::string out;
    // Roots are joined with nothing between them, so line ends between two roots in the input
    // cannot show in the result.
    for (const jovXMLElement *root : document.getRootElements())
        out += s(root->toJovString(true, false));
    return out;
}

// Collects what reaches the load-error sink while alive; the data holders'
// sink is back in place afterwards, as other tests of the program expect.
struct ErrorLog
{
    std::vector<std::string> messages;
    ErrorLog()
    {
        // The callback holds this, so it must be replaced before messages is destroyed. The
        // destructor body does that, as it runs ahead of the members' own destruction.
        jovXMLDocument::setLoadErrorSink([this](const jovString &m) { messages.push_back(s(m)); });
    }
    ~ErrorLog() { jovTools::jovDataHolder::installXmlHooks(); }
};

// A stream that hands out one to a few bytes per read, so that tags, comments
// and CDATA sections are split across every possible read boundary.
class TricklingBuffer : public std::streambuf
{
public:
    // The piece size must be at least 1: with 0 the very first read would give no bytes and look
    // like the end of the data.
    TricklingBuffer(std::string data, size_t piece) : mData(std::move(data)), mPiece(piece) {}

protected:
    // May return fewer bytes than asked for while more are still to come. Only a count of 0 means
    // the end here, so a reader that took a short count for the end would lose the rest.
    std::streamsize xsgetn(char *out, std::streamsize count) override
    {
        // The smallest of the request, the piece size and what is left. Ten bytes with a piece of
        // 8 come out as 8, then 2, then 0.
        const size_t n = std::min({size_t(count), mPiece, mData.size() - mPos});
        mData.copy(out, n, mPos);
        mPos += n;
        return std::streamsize(n);
    }
    int_type underflow() override
    {
        // Only looks at the next byte: mPos moves in xsgetn() alone, so a peek for the end of the
        // data loses nothing.
        return mPos < mData.size() ? traits_type::to_int_type(mData[mPos]) : traits_type::eof();
    }

private:
    std::string mData;
    size_t mPiece;
    // Index of the next byte to hand out. It does not pass mData.size(), so the subtraction in
    // xsgetn() cannot wrap around.
    size_t mPos = 0;
};

QByteArray compressedWrapper(const QByteArray &text)
{
    // qCompress() puts the unpacked length in four bytes before the zlib data, and Base64 turns
    // the binary result into characters that can stand as the text of an element.
    return "<Compressed>" + qCompress(text, 9).toBase64() + "</Compressed>";
}

} // namespace

// Runs each input through a load and compares the written roots or the error. Some rows hide a
// rule: "&amp;lt;" is unescaped twice, to "&lt;" and then "<", and written back as "&lt;". A
// closing tag's name is compared with its trailing blank, so 'a' and 'a ' differ. A closing tag
// with nothing open is reported against an empty name.
TEST(XmlReader, ParsesTheSmallLanguage)
{
    struct Case
    {
        const char *input;
        bool ok;
        const char *result; // roots written on one line, or the error message
    } cases[] = {
        {"", true, ""},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<a>1</a>\n", true, "<a>1</a>"},
        {"<!-- head -->\n<a/>", true, "<!-- head --><a/>"},
        {"<a>1</a><b>2</b>", true, "<a>1</a><b>2</b>"},
        {"<a>\r\n\tone \r\n\ttwo\r\n</a>", true, "<a>one two</a>"},
        {"<a>&amp;lt;</a>", true, "<a>&lt;</a>"},
        {"<a><b>1</b></a>", true, "<a><b>1</b></a>"},
        {"text outside <a>v</a> more", true, "<a>v</a>"},
        {"<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", true, "<a/>"},
        {"<a><!-- x > y --></a>", true, "<a><!-- x > y --></a>"},
        {"<a><![CDATA[x]>y]]></a>", true, "<a><![CDATA[x]>y]]></a>"},
        {"<a/><>", true, "<a/>"},
        {"<a x=\"1\" y = \"two\"/>", true, "<a x=\"1\" y=\"two\"/>"},
        {"<a><b>1</b><b x=\"2\">3</b><b>x &amp; y</b><b/><b>4</b></a>", true,
         "<a><b>1</b><b x=\"2\">3</b><b>x &amp; y</b><b/><b>4</b></a>"},
        {"<a><b></a>", false, "Mismatched XML tags 'b' and 'a'"},
        {"</a>", false, "Mismatched XML tags '' and 'a'"},
        {"<a></a >", false, "Mismatched XML tags 'a' and 'a '"},
        {"<a><b>", false, "Malformed XML structure"},
        {"<a>unterminated <b", false, "Malformed XML structure"},
        {"<a><!-- never closed </a>", false, "Malformed XML structure"},
        {"<a>1</a><b>", false, "Malformed XML structure"},
    };
    for (const Case &c : cases) {
        // A new document for each row, because a load adds its roots to those already there and
        // would mix the rows.
        jovXMLDocument document;
        const bool ok = loadString(document, c.input);
        EXPECT_EQ(ok, c.ok) << c.input;
        if (c.ok) {
            EXPECT_EQ(rootsText(document), c.result) << c.input;
            EXPECT_EQ(s(jovXMLDocument::lastLoadError()), "") << c.input;
        } else {
            // A failed load leaves no roots at all, not even finished ones: "<a>1</a><b>" loses
            // its complete first element too.
            EXPECT_TRUE(document.getRootElements().empty()) << c.input;
            EXPECT_EQ(s(jovXMLDocument::lastLoadError()), c.result) << c.input;
        }
    }
}

// Loads each input once in one go and then in pieces of 1 to 8 bytes. The first load sets the
// expectation, so the two broken inputs must fail in pieces as well, with the same message.
TEST(XmlReader, StreamsDeliveringSmallPiecesGiveTheSameResult)
{
    const std::string inputs[] = {
        testsupport::readAll(testsupport::fixturePath("xml/model_roundtrip.xml")).toStdString(),
        "<a><!-- x -- > -- y --><![CDATA[ ]] > ]]]]><b>1\\n2</b></a>",
        "<a><b></a>",
        "<a>cut <b",
    };
    for (const std::string &input : inputs) {
        jovXMLDocument whole;
        const bool ok = loadString(whole, input);
        // Copied before the next load, since the last error is shared by all documents and each of
        // the loads below sets it anew.
        const std::string error = s(jovXMLDocument::lastLoadError());
        for (size_t piece : {1, 2, 3, 5, 8}) {
            TricklingBuffer buffer(input, piece);
            std::istream in(&buffer);
            jovXMLDocument pieces;
            EXPECT_EQ(pieces.loadDocument(in, false), ok) << input << " / " << piece;
            EXPECT_EQ(s(jovXMLDocument::lastLoadError()), error);
            EXPECT_EQ(rootsText(pieces), rootsText(whole)) << input << " / " << piece;
        }
    }
}

namespace {

// Everything the reader gives a tree, one element a line, children indented.
void dumpElement(const jovXMLElement *element, int depth, std::string &out)
{
    // One blank for each level, so a child attached to the wrong parent changes the dump even when
    // names and values agree.
    out.append(size_t(depth), ' ');
    out += s(element->getName());
    for (const auto &attribute : element->getAttributes())
        out += " [" + s(attribute.first) + "=" + s(attribute.second) + "]";
    out += element->getValueIsCData() ? " cdata=" : " value=";
    // The bar closes the value, which makes blanks or a line break at its end visible in a failed
    // comparison.
    out += s(element->getValue()) + "|\n";
    for (const jovXMLElement *child : element->getAllChildren())
        dumpElement(child, depth + 1, out);
}

// What one load left behind: its return value, the shared error text and the dump of all roots. A
// failed load gives an empty tree.
struct ReadResult
{
    bool ok = false;
    std::string error;
    std::string tree;
};

// Takes the load as a callable so that memory, file and stream loads are recorded alike. The
// document comes from the caller and must be a new one, or roots of an earlier load would appear
// in the dump.
ReadResult readWith(jovXMLDocument &document, const std::function<bool(jovXMLDocument &)> &load)
{
    ReadResult result;
    result.ok = load(document);
    // Read right after the load, before another document's load can replace the shared text.
    result.error = s(jovXMLDocument::lastLoadError());
    for (const jovXMLElement *root : document.getRootElements())
        dumpElement(root, 0, result.tree);
    return result;
}

// The text read whole from memory, from a file, and from streams handing out
// a few bytes at a time (every tag and text then crosses the ends of what is
// at hand, so the reader takes its general way byte by byte).
std::vector<ReadResult> readEveryWay(const std::string &text, const QString &folder)
{
    // The order matters to the callers: index 0 is the read from memory, which they take as the
    // reference, 1 is the file, and 2 to 4 are the streams with pieces of 1, 2 and 7 bytes.
    std::vector<ReadResult> results;
    {
        jovXMLDocument document;
        results.push_back(readWith(document, [&](jovXMLDocument &d) { return loadString(d, text); }));
    }
    {
        const QString path = folder + "/read.xml";
        // The length is passed on its own, so the file holds exactly the bytes of the text
        // whatever they are.
        EXPECT_TRUE(testsupport::writeAll(path, QByteArray(text.data(), int(text.size()))));
        jovXMLDocument document;
        results.push_back(readWith(document, [&](jovXMLDocument &d) {
            return d.loadDocument(jovString(path), false, jovString());
        }));
    }
    for (size_t piece : {1, 2, 7}) {
        TricklingBuffer buffer(text, piece);
        std::istream in(&buffer);
        jovXMLDocument document;
        results.push_back(readWith(document, [&](jovXMLDocument &d) { return d.loadDocument(in, false); }));
    }
    return results;
}

} // namespace

// Values with bytes the reader treats apart (entities, escaped line breaks,
// tabs and line ends, other control bytes, UTF-8) at every place within the
// words the reader scans at once, and values around the lengths where it
// changes how it compares and shares them.
TEST(XmlReader, ValuesReadAlikeWhereverTheirSpecialBytesFall)
{
    // raw is what stands in the file, read is what the value must hold. Line ends and tabs vanish,
    // and they do so before escapes are seen: a backslash, a line end and an n join into one line
    // break. An unknown entity and a lone backslash stay as they are.
    struct Piece
    {
        std::string raw;
        std::string read;
    } pieces[] = {
        {"&amp;", "&"},          {"&lt;&gt;", "<>"},   {"&quot;&apos;", "\"'"}, {"&amp;lt;", "<"},
        {"\\n", "\n"},           {"\r\n", ""},         {"\t", ""},              {"\\\r\nn", "\n"},
        {"\v\x01", "\v\x01"},    {"\xc3\xa9", "\xc3\xa9"}, {"\xe5\x90\x8d", "\xe5\x90\x8d"},
        {"&bogus;", "&bogus;"},  {">", ">"},           {"\\", "\\"},
    };
    QTemporaryDir dir;
    for (const Piece &piece : pieces) {
        // Moves the piece across multiples of eight bytes. With 6 bytes before it, "&amp;" covers
        // bytes 6 to 10 of the value and so crosses the boundary at 8.
        for (size_t before : {0, 1, 3, 6, 7, 8, 9, 15, 16, 17, 60, 64, 70}) {
            // The two letters after the piece show that reading goes on properly behind it. With 3
            // before and a line end as the piece, "xxx\r\nyz" must read as "xxxyz".
            const std::string raw = std::string(before, 'x') + piece.raw + "yz";
            const std::string expected = std::string(before, 'x') + piece.read + "yz";
            // The same raw value stands in two elements, so the second one is read when an equal
            // text is already known, and both must come out right.
            const std::string text = "<r><v>" + raw + "</v><w>" + raw + "</w></r>";
            SCOPED_TRACE(testing::PrintToString(text));
            const std::vector<ReadResult> results = readEveryWay(text, dir.path());
            // Stops here if the reference read failed, as comparing the other ways with it would
            // then prove little.
            ASSERT_TRUE(results[0].ok);
            EXPECT_EQ(results[0].tree, "r value=|\n v value=" + expected + "|\n w value=" + expected + "|\n");
            for (size_t i = 1; i < results.size(); ++i) {
                EXPECT_EQ(results[i].ok, results[0].ok) << i;
                EXPECT_EQ(results[i].tree, results[0].tree) << i;
            }
        }
    }
}

// Names and values that agree in length and in their first and last bytes
// (where the reader's table of texts looks first) but not in between, at
// the lengths where it compares them in different ways.
TEST(XmlReader, NamesAndValuesAlikeAtTheirEndsStayApart)
{
    QTemporaryDir dir;
    // The texts are 2 * half + 1 bytes long, from 1 byte for 0 to 81 bytes for 40. With half at 2
    // they are "nnAmm" and "nnBmm".
    for (size_t half : {0, 1, 2, 3, 4, 5, 8, 9, 20, 40}) {
        const std::string a = std::string(half, 'n') + "A" + std::string(half, 'm');
        const std::string b = std::string(half, 'n') + "B" + std::string(half, 'm');
        // Each text serves as a name and as a value, and the last element has the same text for
        // both. A mix-up of the two look-alikes would therefore show in the tree, in a name or in
        // a value.
        const std::string text = "<r><" + a + ">" + b + "</" + a + "><" + b + ">" + a + "</" + b + "><" + a + ">" +
                                 a + "</" + a + "></r>";
        SCOPED_TRACE(text);
        const std::vector<ReadResult> results = readEveryWay(text, dir.path());
        ASSERT_TRUE(results[0].ok);
        EXPECT_EQ(results[0].tree, "r value=|\n " + a + " value=" + b + "|\n " + b + " value=" + a + "|\n " + a +
                                       " value=" + a + "|\n");
        for (size_t i = 1; i < results.size(); ++i)
            EXPECT_EQ(results[i].tree, results[0].tree) << i;

        // The closing tag differs from the opening one in its middle byte alone, so a check of
        // length and ends would wrongly accept it.
        const std::string mismatched = "<r><" + a + ">1</" + b + "></r>";
        for (const ReadResult &result : readEveryWay(mismatched, dir.path())) {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, "Mismatched XML tags '" + a + "' and '" + b + "'");
            EXPECT_EQ(result.tree, "");
        }
    }
}

// Whole documents of every kind of tag, laid out with line ends and tabs,
// well-formed or broken anywhere: every way of reading gives the same tree
// or the same error.
TEST(XmlReader, DocumentsReadAlikeFromMemoryFilesAndTricklingStreams)
{
    // The string literals are broken before an "e" on purpose: a hex escape takes in every hex
    // digit that follows, so "\x9f" and "e" in one literal would be read as a single escape.
    // Values of 64, 65 and 300 bytes stand next to short ones.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- head -->\r\n<Model>\r\n\t<Name>n\xc3\xa4me</Name>\r\n"
        "\t<Gr\xc3\xb6\xc3\x9f" "e unit=\"\xc2\xb5m\">4</Gr\xc3\xb6\xc3\x9f" "e>\r\n\t<Empty/>\r\n\t<Spaced />\r\n"
        "\t<Note>a &amp; b\\nc</Note>\r\n\t<Data><![CDATA[<x> & ]]]]><![CDATA[>]]>tail</Data>\r\n"
        "\t<Mixed>pre<?pi x?>mid<!-- c -->post</Mixed>\r\n</Model>\r\n",
        "<a x=\"1\" y=\"t w o\" z=\"&amp;\"><b>" + std::string(300, 'L') + "</b><c>" + std::string(64, 's') +
            "</c><d>" + std::string(65, 's') + "</d></a>",
        "<a>x>y</a>trailing text",
        "<a><></a>",
        "<a></></a>",
        "< a>1</ a>",
        "<a><b></a>",
        "<a><b>1</b>",
        "<a>text never closed",
        "<a><b attr=\"cut",
        "<a><!-- comment never closed",
        "<a><![CDATA[never closed</a>",
        "</a>",
        "<a>1</a><b>2</b ><c/>",
    };
    QTemporaryDir dir;
    for (const std::string &text : documents) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::vector<ReadResult> results = readEveryWay(text, dir.path());
        // Only agreement with the read from memory is asked for here, so a row does not say
        // whether its text should load. ParsesTheSmallLanguage is the place where outcomes are
        // spelled out.
        for (size_t i = 1; i < results.size(); ++i) {
            EXPECT_EQ(results[i].ok, results[0].ok) << i;
            EXPECT_EQ(results[i].error, results[0].error) << i;
            EXPECT_EQ(results[i].tree, results[0].tree) << i;
        }
    }
    // What the first one reads, spelled out.
    const std::vector<ReadResult> first = readEveryWay(documents[0], dir.path());
    // A comment is an element whose name is its whole tag text and whose value is empty. The two
    // CDATA sections give "<x> & ]]" and ">", and the plain "tail" is added behind them. In Mixed
    // only "post" is left, because the text ahead of the comment child is dropped.
    EXPECT_EQ(first[0].tree, "!-- head -- value=|\n"
                             "Model value=|\n"
                             " Name value=n\xc3\xa4me|\n"
                             " Gr\xc3\xb6\xc3\x9f" "e [unit=\xc2\xb5m] value=4|\n"
                             " Empty value=|\n"
                             " Spaced value=|\n"
                             " Note value=a & b\nc|\n"
                             " Data cdata=<x> & ]]>tail|\n"
                             " Mixed value=post|\n"
                             "  !-- c -- value=|\n");
}

// Fixes how the text of an element is put together when line ends, escapes, children and CDATA
// meet in it.
TEST(XmlReader, ValueRules)
{
    jovXMLDocument document;
    ASSERT_TRUE(loadString(document, "<r>\n"
                                     "\t<multi>one\n\ttwo</multi>\n"
                                     "\t<br>first\\nsecond</br>\n"
                                     "\t<mixed>before<c/>after</mixed>\n"
                                     "\t<cdata>pre<![CDATA[<x>]]>post</cdata>\n"
                                     "\t<blanks>  b  </blanks>\n"
                                     "\t<broken x=\"1\"\ny=\"2\"/>\n"
                                     "</r>\n"));
    const jovXMLElement *r = document.getFirstNonCommentElement();
    ASSERT_TRUE(r);
    // The line end and the tab go without a blank in their place, so words on two lines run
    // together unless the file has a blank there.
    EXPECT_EQ(s(r->getChildValue("multi")), "onetwo");
    // Here the file holds a backslash and an n, which become a real line break; real line breaks
    // in the file are dropped.
    EXPECT_EQ(s(r->getChildValue("br")), "first\nsecond");
    EXPECT_EQ(s(r->getChildValue("mixed")), "after"); // text before a child is dropped
    // CDATA text is put ahead of the plain text whatever their order in the file: "pre", "<x>",
    // "post" gives "<x>prepost".
    EXPECT_EQ(s(r->getChildValue("cdata")), "<x>prepost");
    EXPECT_TRUE(r->getFirstChild("cdata")->getValueIsCData());
    EXPECT_EQ(s(r->getChildValue("blanks")), "  b  ");
    // Inside a tag a line end is kept, unlike in a value, so the second attribute is filed under a
    // name that begins with the line break.
    EXPECT_EQ(s(r->getFirstChild("broken")->getAttributeValue("\ny")), "2");
}

// Elements of one name read from one file share its bytes: renaming or
// editing one leaves the others as they were.
TEST(XmlReader, ElementsOfOneNameStayApartWhenOneChanges)
{
    jovXMLDocument document;
    ASSERT_TRUE(loadString(document, "<r><p>1</p><p>2</p><p>3</p></r>"));
    const std::vector<jovXMLElement *> ps = document.getFirstNonCommentElement()->getChildren("p");
    ASSERT_EQ(ps.size(), 3u);
    // Changes the first of three equal names in place, and then a copy of the second. Bytes
    // written without being separated first would show in the untouched elements below.
    ps[0]->setName("q");
    jovString name = ps[1]->getName();
    name += "x";
    EXPECT_EQ(s(ps[0]->getName()), "q");
    EXPECT_EQ(s(ps[1]->getName()), "p");
    EXPECT_EQ(s(ps[2]->getName()), "p");
    EXPECT_EQ(rootsText(document), "<r><q>1</q><p>2</p><p>3</p></r>");
}

// Equal values read from one file share their bytes: changing one, or a
// copy taken from it, leaves the others as they were.
TEST(XmlReader, EqualValuesStayApartWhenOneChanges)
{
    jovXMLDocument document;
    ASSERT_TRUE(loadString(document, "<r><p>same</p><q>same</q><p>same</p><p>&lt;same</p></r>"));
    const std::vector<jovXMLElement *> all = document.getFirstNonCommentElement()->getAllChildren();
    ASSERT_EQ(all.size(), 4u);
    all[0]->setValue("other");
    // Appending to a copy must not reach the element it came from, nor the third element with the
    // same text. The fourth holds "<same" after unescaping and is a near match that must not be
    // taken for equal.
    jovString copy = all[1]->getValue();
    copy += "x";
    EXPECT_EQ(s(all[0]->getValue()), "other");
    EXPECT_EQ(s(all[1]->getValue()), "same");
    EXPECT_EQ(s(all[2]->getValue()), "same");
    EXPECT_EQ(s(all[3]->getValue()), "<same");
}

// Elements taken out of a document live on after it, wherever they go next;
// elements made on their own and placed in a read document go with it.
TEST(XmlReader, ElementsOutliveTheirDocumentAndMoveBetweenDocuments)
{
    // Declared outside the block so that it is still there when the source document has been
    // destroyed.
    jovXMLElement *kept = nullptr;
    auto target = std::make_unique<jovXMLDocument>();
    ASSERT_TRUE(loadString(*target, "<t><a>1</a></t>"));
    {
        jovXMLDocument source;
        ASSERT_TRUE(loadString(source, "<r><k x=\"1\"><c>one</c><c>two</c></k><m><n>moved</n></m><z/></r>"));
        jovXMLElement *root = source.getFirstNonCommentElement();
        kept = root->getFirstChild("k");
        // Removing detaches the element without deleting it. From here the test owns it and must
        // delete it or give it to another tree.
        ASSERT_TRUE(root->removeElement(kept));
        jovXMLElement *moved = root->getFirstChild("m");
        ASSERT_TRUE(root->removeElement(moved));
        // Hands the element over to the other document, which deletes it at the end, long after
        // the document that read it.
        target->getFirstNonCommentElement()->addElement(moved);
        // Made on its own, deleted with the read tree.
        root->addElement(new jovXMLElement("own", "value"));
        root->clearChildren("z");
    }
    // The source document is destroyed by now, so everything below works on elements that have
    // outlived it.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(s(kept->toJovString(true, false)), "<k x=\"1\"><c>one</c><c>two</c></k>");
    kept->getFirstChild("c")->setValue("changed");
    // An element made with new joins one that came from the reader; deleting kept has to release
    // both kinds.
    kept->addElement(new jovXMLElement("d", "new"));
    EXPECT_EQ(s(kept->toJovString(true, false)), "<k x=\"1\"><c>changed</c><c>two</c><d>new</d></k>");
    delete kept;
    EXPECT_EQ(rootsText(*target), "<t><a>1</a><m><n>moved</n></m></t>");
    // Deletes a tree made up of its own elements and those moved in from the destroyed source.
    target.reset();
}

// A document far larger than one block of elements, whose root's list of
// children is larger than a block too: every element read in its place, then
// parts deleted and replaced out of reading order before the document goes.
TEST(XmlReader, LargeDocumentsReadWholeAndEditInAnyOrder)
{
    // Each group adds four elements, g, v, w and e, so 6000 groups make 24000 below the root. The
    // root itself is not in the recursive list.
    std::string text = "<big>";
    const int groups = 6000;
    for (int g = 0; g < groups; ++g) {
        text += "<g n=\"" + std::to_string(g) + "\"><v>" + std::to_string(g % 7) + "</v><w>w" + std::to_string(g)
                + "</w><e/></g>";
    }
    text += "</big>";
    jovXMLDocument document;
    ASSERT_TRUE(loadString(document, text));
    jovXMLElement *root = document.getFirstNonCommentElement();
    std::vector<jovXMLElement *> all;
    root->getAllChildrenRecursive(all);
    ASSERT_EQ(all.size(), size_t(groups * 4));
    const std::vector<jovXMLElement *> gs = root->getChildren("g");
    ASSERT_EQ(gs.size(), size_t(groups));
    EXPECT_EQ(s(gs[2999]->getAttributeValue("n")), "2999");
    EXPECT_EQ(s(gs[2999]->getChildValue("w")), "w2999");
    EXPECT_EQ(gs[1234]->getFirstChild("v")->getIntValue(), 1234 % 7);
    // Delete every third group from the back, replace every fifth.
    for (int g = groups - 1; g >= 0; g -= 3) {
        // Detached first and deleted after, or the root would keep a pointer to a deleted child.
        // The groups hit are 5999, 5996 and so on down to 2, which makes 2000.
        ASSERT_TRUE(root->removeElement(gs[size_t(g)]));
        delete gs[size_t(g)];
    }
    for (int g = 1; g < groups; g += 5) {
        // Skips the groups deleted above, whose pointers in gs are dead. For g = 11, 5988 divides
        // by 3 and the group is gone; for g = 1, 5998 leaves 1 and the group is still there.
        if ((groups - 1 - g) % 3 == 0)
            continue;
        // The new element takes the old one's place and belongs to the root, while the old one
        // comes back to the test, which deletes it next.
        ASSERT_TRUE(root->replaceChildElement(gs[size_t(g)], new jovXMLElement("r", std::to_string(g).c_str())));
        delete gs[size_t(g)];
    }
    // Replacing does not change the number of children, only deleting does: 6000 - 2000 leaves
    // 4000, whichever of the two names they now carry.
    EXPECT_EQ(root->getChildren("g").size() + root->getChildren("r").size(), size_t(groups - groups / 3));
    // Group 0 is touched by neither loop, as the first ends at 2 and the second starts at 1, so it
    // must still be the first child.
    EXPECT_EQ(s(root->getAllChildren().front()->getChildValue("w")), "w0");
}

// A file that breaks off or closes the wrong tag deep inside loses the whole
// tree read so far and says why, as before.
TEST(XmlReader, BrokenDocumentsLeaveNothingBehind)
{
    // The breaks lie several levels deep, and the last row has a finished root ahead of the broken
    // one, which has to go as well.
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"<a><b><c>1</c><c>2</c><d><e/></b></a>", "Mismatched XML tags 'd' and 'b'"},
        {"<a><b><c>1</c><c>2</c><d><e/>", "Malformed XML structure"},
        {"<x/><a><b>1</b></a><c><d>", "Malformed XML structure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        jovXMLDocument document;
        ErrorLog log;
        EXPECT_FALSE(loadString(document, c.text));
        EXPECT_TRUE(document.getRootElements().empty());
        ASSERT_FALSE(log.messages.empty());
        // The last message is the one to compare, because a load first sends an empty text to
        // clear the earlier error.
        EXPECT_EQ(log.messages.back(), c.message);
        // The same document reads a good file afterwards.
        EXPECT_TRUE(loadString(document, "<ok><v>1</v></ok>"));
        // Nothing of the broken tree or its pending text may turn up in the next load.
        EXPECT_EQ(rootsText(document), "<ok><v>1</v></ok>");
    }
}

TEST(XmlReader, CommentsBecomeRootsAndAreSkippedAsFirstElement)
{
    jovXMLDocument empty;
    // An empty text is a successful load with no roots, so a caller has to check for a null first
    // element even after success.
    EXPECT_TRUE(loadString(empty, ""));
    EXPECT_EQ(empty.getFirstNonCommentElement(), nullptr);

    jovXMLDocument document;
    ASSERT_TRUE(loadString(document, "<!-- c --><root/>"));
    ASSERT_EQ(document.getRootElements().size(), 2u);
    EXPECT_EQ(document.getFirstNonCommentElement(), document.getRootElements()[1]);

    // a second load adds its roots; a failed load removes them all
    ASSERT_TRUE(loadString(document, "<more/>"));
    // Three roots: the comment, root and the one just added. The second load does not replace what
    // the first one read.
    EXPECT_EQ(document.getRootElements().size(), 3u);
    EXPECT_FALSE(loadString(document, "<x>"));
    EXPECT_TRUE(document.getRootElements().empty());
    EXPECT_TRUE(loadString(document, "<again/>"));
    EXPECT_EQ(rootsText(document), "<again/>");
}

// Drives the tokenizer step by step without the parser, so tags need not match and nothing uses up
// the text between them.
TEST(XmlReader, TokenizerKinds)
{
    // Has one tag of each kind, a ">" inside a comment, and the odd "<//>" at the end.
    std::istringstream in("<?xml v?>pre<a x=\"1\">t\tx<b/></a><!-- c > d --><![CDATA[d]]>\n<//>");
    jovXMLDocument document;
    struct Step
    {
        int kind;
        const char *text;
    } steps[] = {
        {jovXMLDocument::DeclarationTag, "?xml v?"}, {jovXMLDocument::OpeningTag, "a x=\"1\""},
        {jovXMLDocument::EmptyElementTag, "b"},      {jovXMLDocument::ClosingTag, "a"},
        {jovXMLDocument::CommentTag, "!-- c > d --"}, {jovXMLDocument::CDataTag, "![CDATA[d]]"},
        {jovXMLDocument::EmptyElementTag, "/"},
    };
    for (const Step &step : steps) {
        // The text comes without its angle brackets and without the slash that marks a closing or
        // empty tag. "<//>" counts as an empty element: its last slash is taken off and the first
        // stays as the name.
        EXPECT_EQ(s(document.getNextTag(in)), step.text);
        // The kind belongs to the tag fetched last, so it is asked for after getNextTag() and
        // before the next call.
        EXPECT_EQ(document.getTagKind(), step.kind) << step.text;
    }
    // An empty text tells that no further tag was found.
    EXPECT_EQ(s(document.getNextTag(in)), "");
    // Text outside tags piles up across calls: "pre" and "t\tx" without its tab give "pretx". The
    // parser is not at work here to take it between tags.
    EXPECT_EQ(s(document.getPendingText()), "pretx");
}

TEST(XmlReader, BadStreamAndVerboseMessages)
{
    std::istringstream bad("<a/>");
    // The stream is refused for its state alone, although the bytes in it are a good document.
    bad.setstate(std::ios::failbit);
    jovXMLDocument document;
    EXPECT_FALSE(document.loadDocument(bad, false));
    EXPECT_EQ(s(jovXMLDocument::lastLoadError()), "Bad data stream");

    std::istringstream mismatched("<b></a>");
    // Each capture has to be ended by GetCapturedStdout() before the next one starts. The same
    // broken text is then loaded with the flag on and off, and only the first may print.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document.loadDocument(mismatched, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mismatched XML tags 'b' and 'a'\n");

    std::istringstream quiet("<b></a>");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document.loadDocument(quiet, false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(XmlReader, ErrorSinkGetsClearedThenTheMessage)
{
    ErrorLog log;
    jovXMLDocument document;
    EXPECT_TRUE(loadString(document, "<a/>"));
    EXPECT_FALSE(loadString(document, "<a><b></a>"));
    EXPECT_FALSE(document.loadDocument(jovString("/no/such/file.xml"), false, jovString()));
    // One empty text for each of the three loads, with a message behind it where the load failed:
    // one entry, then two, then two.
    const std::vector<std::string> expected{"", "", "Mismatched XML tags 'b' and 'a'", "", "Bad data stream"};
    EXPECT_EQ(log.messages, expected);
}

TEST(XmlReaderFiles, PlainCompressedAndMissingFiles)
{
    QTemporaryDir dir;
    const QByteArray text = "<?xml version=\"1.0\"?>\n<m>\n\t<v>1 &amp; 2</v>\n</m>\n";
    // The last row packs a zero byte and an unclosed "<junk>" behind the text. It loads only
    // because reading stops at the zero byte. Its length of 7 is given since a literal that starts
    // with a zero byte would otherwise count as empty.
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"plain.xml", text},
        {"crlf.xml", QByteArray(text).replace("\n", "\r\n")},
        {"compressed.xml", compressedWrapper(text)},
        {"compressed_nul.xml", compressedWrapper(text + QByteArray("\0<junk>", 7))},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(testsupport::writeAll(path, c.bytes));
        jovXMLDocument document;
        ASSERT_TRUE(document.loadDocument(jovString(path), false, jovString())) << c.name;
        // All four files must give the same tree, so line end style and packing leave no trace in
        // it.
        EXPECT_EQ(rootsText(document), "<m><v>1 &amp; 2</v></m>") << c.name;
        EXPECT_EQ(s(document.getPath()), path.toStdString());

        // The element returned belongs to the caller, hence the unique_ptr here and for
        // createFromFile() below.
        std::unique_ptr<jovXMLElement> read(jovXMLElement::readFromFile(jovString(path)));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(s(read->getChildValue("v")), "1 & 2");
        std::unique_ptr<jovXMLElement> created(jovXMLElement::createFromFile(jovString(path), false, false));
        ASSERT_TRUE(created) << c.name;
        EXPECT_EQ(s(created->getChildValue("v")), "1 & 2");
    }

    const jovString missing(dir.filePath("missing.xml"));
    jovXMLDocument document;
    EXPECT_FALSE(document.loadDocument(missing, false, jovString()));
    // A file that cannot be opened gives the same message as a stream in a failed state.
    EXPECT_EQ(s(jovXMLDocument::lastLoadError()), "Bad data stream");
    EXPECT_EQ(jovXMLElement::readFromFile(missing), nullptr);
    EXPECT_EQ(jovXMLElement::createFromFile(missing), nullptr);

    const QString empty = dir.filePath("empty.xml");
    ASSERT_TRUE(testsupport::writeAll(empty, QByteArray()));
    // An empty file loads, unlike a missing one, and leaves the document without a first element.
    EXPECT_TRUE(document.loadDocument(jovString(empty), false, jovString()));
    EXPECT_EQ(document.getFirstNonCommentElement(), nullptr);
}

// A wrapped file is the one whose very first bytes are the wrapper; one that
// starts otherwise is read as plain elements, whether the word "Compressed"
// falls within its first 13 bytes (where the reader looks first) or not.
TEST(XmlReaderFiles, WrappedFilesAreToldByTheirFirstThirteenBytes)
{
    QTemporaryDir dir;
    // "<Compressed>" is 12 bytes long. After two line ends the word takes up bytes 4 to 13 and
    // just fits into the first 13; after three it ends at byte 14.
    const QByteArray wrapper = compressedWrapper("<m><v>1</v></m>");
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *firstRoot;
    } cases[] = {
        {"at_start.xml", wrapper, "m"},
        {"two_blank_lines.xml", "\n\n" + wrapper, "Compressed"},
        {"three_blank_lines.xml", "\n\n\n" + wrapper, "Compressed"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(testsupport::writeAll(path, c.bytes));
        jovXMLDocument document;
        ASSERT_TRUE(document.loadDocument(jovString(path), false, jovString())) << c.name;
        ASSERT_NE(document.getFirstNonCommentElement(), nullptr) << c.name;
        // When the wrapper is not at the very start, it is an ordinary element called Compressed
        // and its packed text is not opened.
        EXPECT_EQ(s(document.getFirstNonCommentElement()->getName()), c.firstRoot) << c.name;
    }
}

TEST(XmlReaderFiles, EncipheredFileNeedsItsKey)
{
    QTemporaryDir dir;
    jovString path(dir.filePath("settings.xml"));
    jovString text("<DataHolders><Group name=\"appsettings\"/></DataHolders>\n");
    ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(path, text, false, jovString("s3cret"), jovString()));
    // Makes sure the file on disk really is wrapped, or the loads below would succeed without
    // needing a key.
    ASSERT_TRUE(testsupport::readAll(path.toQString()).startsWith("<CompressedEncrypted>"));

    jovXMLDocument document;
    ASSERT_TRUE(document.loadDocument(path, false, jovString("s3cret")));
    EXPECT_EQ(rootsText(document), "<DataHolders><Group name=\"appsettings\"/></DataHolders>");

    // Set up after the good load, so the log covers the load with the wrong key and nothing else.
    ErrorLog log;
    jovXMLDocument wrongKey;
    EXPECT_FALSE(wrongKey.loadDocument(path, false, jovString("other")));
    EXPECT_TRUE(wrongKey.getRootElements().empty());
    // This failure sends no message, not even the empty one that other loads start with. The
    // return value is the only sign of it.
    EXPECT_TRUE(log.messages.empty()); // the error holder is left as it was
}

TEST(XmlReaderFiles, ModelFileRoundTripsByteForByte)
{
    const QString fixture = testsupport::fixturePath("xml/model_roundtrip.xml");
    const QByteArray original = testsupport::readAll(fixture);
    ASSERT_FALSE(original.isEmpty());

    jovXMLDocument document;
    ASSERT_TRUE(document.loadDocument(jovString(fixture), false, jovString()));
    const jovXMLElement *model = document.getFirstNonCommentElement();
    ASSERT_TRUE(model);
    EXPECT_EQ(s(model->getChildValue("Description")), "First line\nSecond line");
    EXPECT_EQ(s(model->getChildValue("Label")), "Gr'n \"fish\" in <pond> & Gr\xc3\xb6\xc3\x9f" "e \xc2\xb5m");
    // Entities in attribute values are left as written, while those in element values are turned
    // into characters, as the label above shows.
    EXPECT_EQ(s(model->getAttributeValue("name")), "Pond &amp; stream");
    EXPECT_EQ(s(model->getFirstChildFromPath("Site:Layers")->getLastChild("Layer")->getValue()), "mud");

    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.xml");
    ASSERT_TRUE(document.writeDocument(jovString(copy)));
    // Compares bytes and not trees, so layout, escapes and line ends have to survive as well.
    EXPECT_EQ(testsupport::readAll(copy), original);
    // Writing to a full path makes it the document's own path, which later writes without an
    // argument use.
    EXPECT_EQ(s(document.getPath()), copy.toStdString());

    // and once more through a fresh document
    jovXMLDocument again;
    ASSERT_TRUE(again.loadDocument(jovString(copy), false, jovString()));
    // Without an argument the document goes back to the path it was loaded from, so this
    // overwrites the copy.
    ASSERT_TRUE(again.writeDocument());
    EXPECT_EQ(testsupport::readAll(copy), original);
}

TEST(XmlWriter, BackupExtensionKeepsOnePreviousVersion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    jovXMLDocument document;
    // The document owns the root once it is added. The pointer is kept only to change the value
    // between saves.
    auto *root = new jovXMLElement(jovString("v"), jovString("1"));
    document.addRootElement(root);
    // This first write gives the document its path. The later calls pass just an extension and
    // depend on it.
    ASSERT_TRUE(document.writeDocument(jovString(path)));
    const QByteArray first = testsupport::readAll(path);
    EXPECT_EQ(first, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<v>1</v>\n");

    root->setValue("2");
    // An argument that is only an extension saves to the known path and keeps the file's former
    // content beside it under that extension.
    ASSERT_TRUE(document.writeDocument(jovString(".bak")));
    EXPECT_EQ(s(document.getPath()), path.toStdString()); // an extension does not change the path
    EXPECT_EQ(testsupport::readAll(path + ".bak"), first);
    const QByteArray second = testsupport::readAll(path);
    EXPECT_TRUE(second.contains("<v>2</v>"));

    root->setValue("3");
    ASSERT_TRUE(document.writeDocument(jovString(".bak")));
    // The backup now holds the second version and the first is gone: each save replaces the one
    // backup.
    EXPECT_EQ(testsupport::readAll(path + ".bak"), second);
    EXPECT_TRUE(testsupport::readAll(path).contains("<v>3</v>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"doc.xml", "doc.xml.bak"}));
}

#ifdef __linux__
TEST(XmlWriter, SavingWithABackupNeverTakesTheDocumentAway)
{
    // Every change to the folder is recorded while the document is saved with
    // a backup: the document's name must only ever be replaced, never moved
    // away or removed, so that a save cut short leaves a whole document.
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    ASSERT_TRUE(testsupport::writeAll(path, "<v>old</v>\n"));
    ASSERT_TRUE(testsupport::writeAll(path + ".bak", "<v>older</v>\n"));
    jovXMLDocument document;
    ASSERT_TRUE(document.loadDocument(jovString(path), false, jovString()));
    document.getFirstNonCommentElement()->setValue("new");

    // Non-blocking, so the loop below ends when no event is left instead of waiting for another.
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // Watches only names that leave the folder. Renaming another file onto the document reports
    // that other file's name, so a clean replacement does not list doc.xml. The watch has to be in
    // place before the save.
    ASSERT_GE(inotify_add_watch(watcher, dir.path().toLocal8Bit().constData(), IN_MOVED_FROM | IN_DELETE), 0);
    ASSERT_TRUE(document.writeDocument(jovString(".bak")));
    std::vector<std::string> takenAway;
    // Aligned for inotify_event because the bytes are read as such records in place.
    alignas(inotify_event) char buffer[16384];
    for (ssize_t length; (length = read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // The length is 0 for an event without a name, and there is then no name to read.
            if (event->len > 0)
                takenAway.emplace_back(event->name);
            // Records differ in size: a fixed head and then len bytes of name with padding.
            // Stepping by the head alone would land inside a name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);

    // Only the document's name counts here. The backup and any helper file may be moved or removed
    // along the way.
    EXPECT_EQ(std::count(takenAway.begin(), takenAway.end(), std::string("doc.xml")), 0);
    EXPECT_EQ(testsupport::readAll(path + ".bak"), QByteArray("<v>old</v>\n"));
    EXPECT_TRUE(testsupport::readAll(path).contains("<v>new</v>"));
    // Hidden files are listed too, so a helper file left over from the save would be noticed even
    // with a leading dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.xml", "doc.xml.bak"}));
}
#endif

TEST(XmlWriter, FolderThatDoesNotExistFailsAndKeepsEarlierFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    ASSERT_TRUE(testsupport::writeAll(path, "old"));
    ASSERT_TRUE(testsupport::writeAll(path + ".bak", "older"));

    jovXMLDocument document;
    document.addRootElement(new jovXMLElement(jovString("v")));
    EXPECT_FALSE(document.writeDocument(jovString(dir.filePath("none/doc.xml"))));
    // Neither a load nor a write has succeeded on this document, so an extension alone gives it
    // nowhere to save. The doc.xml beside it was made by the test and is not its own.
    EXPECT_FALSE(document.writeDocument(jovString(".bak")));
    EXPECT_EQ(testsupport::readAll(path), "old");
    EXPECT_EQ(testsupport::readAll(path + ".bak"), "older");
    // A failed write must not create the missing folder either.
    EXPECT_FALSE(QFile::exists(dir.filePath("none")));
}

TEST(XmlRegistry, LoadedDocumentsAreFiledByPath)
{
    // The registry is shared by the whole program. Emptying it first makes the exact counts below
    // independent of earlier tests.
    jovXMLDocument::clearXMLDocuments();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.xml");
    const QString b = dir.filePath("b.xml");
    ASSERT_TRUE(testsupport::writeAll(a, "<a/>"));
    ASSERT_TRUE(testsupport::writeAll(b, "<b>"));

    // Made with new because clearing the registry deletes the documents filed in it, and second is
    // left to be deleted that way.
    auto *first = new jovXMLDocument;
    auto *second = new jovXMLDocument;
    ASSERT_TRUE(first->loadDocument(jovString(a), false, jovString()));
    ASSERT_TRUE(second->loadDocument(jovString(a), false, jovString()));
    // The second load under the same path takes over the entry instead of adding one.
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 1);
    delete first; // the path now names the second document, which stays filed
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 1);

    jovXMLDocument failed;
    EXPECT_FALSE(failed.loadDocument(jovString(b), false, jovString()));
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 1);

    // one document under two paths is deleted once
    ASSERT_TRUE(second->loadDocument(jovString(dir.filePath("./a.xml")), false, jovString()));
    // Paths are compared as they are written, so "./a.xml" is a second entry although it names the
    // same file.
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 2);
    jovXMLDocument::clearXMLDocuments();
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 0);

    // This one lives on the stack and is filed while it exists, so the registry must not be
    // cleared before it goes out of scope.
    jovXMLDocument local;
    ASSERT_TRUE(local.loadDocument(jovString(a), false, jovString()));
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 1);
}

TEST(XmlRegistry, WorkerThreadLoadsStayOutOfTheRegistry)
{
    jovXMLDocument::clearXMLDocuments();
    QTemporaryDir dir;
    const QString path = dir.filePath("env.xml");
    ASSERT_TRUE(testsupport::writeAll(path, "<env><t>1</t></env>"));

    std::vector<Qt::HANDLE> sinkThreads;
    // Holds a reference to a local vector, so another sink has to be installed before the test
    // ends; installXmlHooks() below does it.
    jovXMLDocument::setLoadErrorSink([&sinkThreads](const jovString &) {
        sinkThreads.push_back(QThread::currentThreadId());
    });
    // One slot for each thread, made before any of them starts, so they write without a lock. A
    // slot still at -1 would mean its thread did not finish.
    std::vector<int> results(4, -1);
    std::atomic<int> mostFiled{0};
    std::vector<QThread *> threads;
    for (int i = 0; i < 4; ++i) {
        // The index and the path are copied into the thread, as the loop variable changes while it
        // runs. The shared results are taken by reference and must outlive all threads.
        threads.push_back(QThread::create([&results, &mostFiled, i, path] {
            int good = 0;
            for (int n = 0; n < 50; ++n) {
                jovXMLDocument document;
                good += document.loadDocument(jovString(path), false, jovString()) ? 1 : 0;
                mostFiled = std::max(mostFiled.load(), jovXMLDocument::registeredDocumentCount());
                std::unique_ptr<jovXMLElement> e(jovXMLElement::createFromString(jovString("<x>1</x>"), false, false));
                good += e ? 1 : 0;
            }
            results[size_t(i)] = good;
        }));
        threads.back()->start();
    }
    for (QThread *thread : threads) {
        // Waiting ensures that all slots are written and no thread uses the locals any more before
        // the checks begin.
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(mostFiled.load(), 0);

    // messages of worker loads reach the sink on the main thread only
    EXPECT_TRUE(sinkThreads.empty());
    // The workers' messages are queued for the main thread and delivered only when its events are
    // processed.
    QCoreApplication::processEvents();
    // Four threads with 50 rounds of two loads make 400, as a good load sends just its one empty,
    // clearing message.
    EXPECT_EQ(sinkThreads.size(), 400u);
    EXPECT_EQ(std::count(sinkThreads.begin(), sinkThreads.end(), QThread::currentThreadId()), 400);
    jovTools::jovDataHolder::installXmlHooks();
    // Each round counts 2, one for the file and one for the string, so 50 rounds without a failure
    // give 100.
    EXPECT_EQ(results, std::vector<int>(4, 100));
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), 0);
}
