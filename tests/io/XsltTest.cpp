// XSLT transformation with parameters bound by the processor.
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXSLT.h"
#include "jovTools/xml/jovXSLTMessageHandler.h"

#include "StringPrinting.h"

#include <QRegularExpression>
#include <QSourceLocation>
#include <QUrl>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using jovTools::jovString;
using jovTools::jovXMLUtils;
using jovTools::XsltMessageHandler;

namespace {

// Runs small stylesheets through performXslt and compares the resulting text. Most tests wrap a
// body with stylesheetWithBody, pass it to run together with parameters, and get the output back
// with the serializer's indentation removed. Others call jovXMLUtils directly, where they need
// their own XML text, the stylesheet after the call, a data holder or the last error. A failed
// transformation shows as an empty string, not as an exception.
const char *kXml = "<items><item>one</item><item>two</item></items>";

jovString stylesheetWithBody(const char *body)
{
    // The body goes in as markup, so it must be well formed. No xsl:param is declared, so a name
    // such as $p in a body resolves only if the call binds it. Leaving out the XML declaration
    // lets expected texts begin at the out element.
    return jovString("<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                     "<xsl:output method=\"xml\" indent=\"no\" omit-xml-declaration=\"yes\"/>"
                     "<xsl:template match=\"/\"><out>")
        + body + "</out></xsl:template></xsl:stylesheet>";
}

// The serializer indents nested elements; the tests compare without that.
jovString flat(const jovString &output)
{
    // This also removes a line break inside real text, together with the spaces after it, so test
    // data compared this way should hold none.
    return jovString(output.toQString().remove(QRegularExpression(QStringLiteral("\n\\s*"))));
}

jovString run(jovString stylesheet, std::map<jovString, jovString> parameters = {})
{
    jovXMLUtils utils;
    jovString xml(kXml);
    // The empty third argument means that the result is stored in no data holder.
    return flat(utils.performXslt(xml, stylesheet, jovString(), parameters));
}

} // namespace

TEST(Xslt, TransformsTheXmlText)
{
    EXPECT_EQ(run(stylesheetWithBody("<xsl:for-each select=\"items/item\"><i><xsl:value-of select=\".\"/></i>"
                                     "</xsl:for-each><n><xsl:value-of select=\"count(//item)\"/></n>")),
              jovString("<out><i>one</i><i>two</i><n>2</n></out>"));
}

TEST(Xslt, ParameterValuesStayData)
{
    struct Case
    {
        const char *name;
        const char *body;
        std::map<jovString, jovString> parameters;
        const char *expected;
    };
    // Values must arrive as data. The text &amp; has five characters, so its ampersand is escaped
    // again as &amp;amp;. Pasted between quotes, the value in the test row would read . = 'one' or
    // '1'='1' and match both items; bound as a value it equals neither, hence the empty out
    // element. 41 and -1.25 work as numbers, while 007 keeps its zeros. Replacing $a as text would
    // turn $ab into 1b, where 2 is expected.
    const std::vector<Case> cases = {
        {"quotes and markup",
         "<xsl:value-of select=\"$title\"/>",
         {{"title", "a'b\"<c>&amp;"}},
         "<out>a'b\"&lt;c&gt;&amp;amp;</out>"},
        {"value shaped to break out of an expression",
         "<v><xsl:value-of select=\"$p\"/></v><c><xsl:value-of select=\"count(//item)\"/></c>",
         {{"p", "'/><xsl:value-of select=\"count(//item)\"/><x a='"}},
         "<out><v>'/&gt;&lt;xsl:value-of select=\"count(//item)\"/&gt;&lt;x a='</v><c>2</c></out>"},
        {"value shaped as a path stays text",
         "<xsl:value-of select=\"$p\"/>",
         {{"p", "items/item[1]"}},
         "<out>items/item[1]</out>"},
        {"value in a test cannot widen it",
         "<xsl:for-each select=\"items/item[. = $p]\"><m><xsl:value-of select=\".\"/></m></xsl:for-each>",
         {{"p", "one' or '1'='1"}},
         "<out/>"},
        {"attribute value template", "<a v=\"{$p}\"/>", {{"p", "x\"y"}}, "<out><a v=\"x&quot;y\"/></out>"},
        {"integer works in arithmetic", "<xsl:value-of select=\"$n + 1\"/>", {{"n", "41"}}, "<out>42</out>"},
        {"negative decimal works in arithmetic", "<xsl:value-of select=\"$n * 2\"/>", {{"n", "-1.25"}},
         "<out>-2.5</out>"},
        {"leading zeros stay text", "<xsl:value-of select=\"$n\"/>", {{"n", "007"}}, "<out>007</out>"},
        {"a key is never the front of a longer one",
         "<xsl:value-of select=\"$ab\"/>|<xsl:value-of select=\"$a\"/>",
         {{"a", "1"}, {"ab", "2"}},
         "<out>2|1</out>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(stylesheetWithBody(c.body), c.parameters), jovString(c.expected));
    }
}

TEST(Xslt, DeclaredParameterDefaultAndOverride)
{
    // The inner quotes make 'plain' a string; without them the default would be a path selecting
    // elements of that name.
    const jovString stylesheet(
        "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output omit-xml-declaration=\"yes\"/>"
        "<xsl:param name=\"mode\" select=\"'plain'\"/>"
        "<xsl:template match=\"/\"><m><xsl:value-of select=\"$mode\"/></m></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(run(stylesheet), jovString("<m>plain</m>"));
    // A bound value wins over the default in the stylesheet.
    EXPECT_EQ(run(stylesheet, {{"mode", "fancy"}}), jovString("<m>fancy</m>"));
}

TEST(Xslt, CallersStylesheetTextIsLeftAsItWas)
{
    jovXMLUtils utils;
    jovString xml(kXml);
    jovString stylesheet = stylesheetWithBody("<xsl:value-of select=\"$p\"/>");
    const jovString before = stylesheet;
    // Called directly and not through run, which takes the stylesheet by value and would hide a
    // change to the caller's text.
    EXPECT_EQ(flat(utils.performXslt(xml, stylesheet, jovString(), {{"p", "v"}})), jovString("<out>v</out>"));
    EXPECT_EQ(stylesheet, before);
}

TEST(Xslt, FailuresGiveEmptyOutput)
{
    // The rows fail at different stages: parsing the stylesheet, compiling an expression, and
    // evaluating one. The last row depends on the keys passed below: neither "x y" nor "1x" is a
    // valid variable name, so both are dropped and $x stays unbound.
    const std::vector<std::pair<const char *, jovString>> cases = {
        {"not a stylesheet", jovString("<xsl:stylesheet version=\"2.0\"")},
        {"bad expression", stylesheetWithBody("<xsl:value-of select=\"1 +\"/>")},
        {"error at run time", stylesheetWithBody("<xsl:value-of select=\"error()\"/>")},
        {"key that is no name is left out", stylesheetWithBody("<xsl:value-of select=\"$x\"/>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(run(c.second, {{"x y", "1"}, {"1x", "2"}}), jovString());
    }
    jovXMLUtils utils;
    // Here the stylesheet is good and the input document is cut off, which run cannot test because
    // it uses its own fixed XML.
    jovString badXml("<items><item>");
    jovString stylesheet = stylesheetWithBody("<xsl:value-of select=\"count(//item)\"/>");
    EXPECT_EQ(utils.performXslt(badXml, stylesheet, jovString(), {}), jovString());
}

TEST(Xslt, MessageTextForTheDebugHook)
{
    EXPECT_EQ(XsltMessageHandler::formatMessage(QStringLiteral("Something failed"),
                                                QUrl(QStringLiteral("http://www.w3.org/2005/xqt-errors#XPST0003")),
                                                QSourceLocation(QUrl(QStringLiteral("file:///a.xsl")), 3, 4)),
              QStringLiteral("Handled message:\n\tDescription: Something failed\n\tURL: "
                             "http://www.w3.org/2005/xqt-errors#XPST0003\n\tSource: file:///a.xsl"));
}

TEST(Xslt, OutputIsStoredInTheNamedDataHolder)
{
    using jovTools::jovDataHolder;
    auto stored = [](const char *id) {
        jovDataHolder *found = jovDataHolder::getDataHolder(jovString(id), jovString(), false);
        // The marker tells a holder that does not exist from one that exists and is empty.
        return found ? found->getData() : jovString("<none>");
    };
    jovXMLUtils utils;
    jovString xml(kXml);
    jovString good = stylesheetWithBody("<xsl:value-of select=\"count(//item)\"/>");
    jovString bad = stylesheetWithBody("<xsl:value-of select=\"1 +\"/>");

    const jovString result = utils.performXslt(xml, good, jovString("XsltResult"), {});
    EXPECT_EQ(flat(result), jovString("<out>2</out>"));
    // Compared without flat: the holder gets exactly the text that is returned, indentation
    // included.
    EXPECT_EQ(stored("XsltResult"), result);

    // A failure with a holder id empties that holder.
    EXPECT_EQ(utils.performXslt(xml, bad, jovString("XsltResult"), {}), jovString());
    // Empty text and not the marker, so the holder itself stays in place and the earlier result is
    // gone.
    EXPECT_EQ(stored("XsltResult"), jovString());

    // Without a holder id no data holder changes.
    jovDataHolder::setDataHolderValue(jovString("XsltResult"), jovString("kept"), jovString());
    // The key list is taken after the holder has been set to "kept", so the two checks below cover
    // both a holder being added and this value being changed.
    const std::vector<jovString> before = jovDataHolder::getKeysForGroup(jovString());
    utils.performXslt(xml, good, jovString(), {});
    // A failing run is included because with a holder id it would have emptied the holder.
    utils.performXslt(xml, bad, jovString(), {});
    EXPECT_EQ(jovDataHolder::getKeysForGroup(jovString()), before);
    EXPECT_EQ(stored("XsltResult"), jovString("kept"));
}


// The processor walks a document with one call per level: a text (document
// or stylesheet) nested past the XML reader's bound is refused with its
// place, before it is walked.
TEST(Xslt, NestingPastTheReadersBoundIsRefusedWithItsPlace)
{
    // The depth follows the constant, but the messages below spell out 1000, so changing the
    // constant means changing those texts too.
    const int bound = jovTools::jovXMLDocument::kMaxElementDepth;
    auto nested = [](int depth) {
        std::string open;
        std::string close;
        for (int i = 0; i < depth; ++i) {
            open += "<a>";
            close += "</a>";
        }
        return open + "x" + close;
    };
    // The document's text: one call on the innermost value at most.
    jovString textOf = stylesheetWithBody("<xsl:value-of select=\"string(.)\"/>");
    // Each opening tag has three characters and the text has no line breaks, so the first tag too
    // deep, number 1001, ends at column 3003.
    const jovString tooDeep =
        "line 1, column " + jovString::stringFromInt(3 * (bound + 1)) + ": elements nested more than 1000 levels deep";

    jovXMLUtils utils;
    // The paths name the two texts in error messages; the texts themselves are still passed as
    // strings.
    utils.setSourcePaths(jovString("lab/in.xml"), jovString("lab/style.xsl"));
    // Exactly at the bound is still accepted, and success leaves the last error empty.
    jovString atBound(nested(bound).c_str());
    EXPECT_EQ(flat(utils.performXslt(atBound, textOf, jovString(), {})), jovString("<out>x</out>"));
    EXPECT_EQ(utils.getLastError(), jovString());

    jovString deep(nested(20000).c_str());
    EXPECT_EQ(utils.performXslt(deep, textOf, jovString(), {}), jovString());
    // The same column as for a text one level too deep, although this one has 20000 levels:
    // reading stops at the first element past the bound.
    EXPECT_EQ(utils.getLastError(), "lab/in.xml, " + tooDeep);

    // A stylesheet is XML too.
    jovString small(kXml);
    // The wrapper adds the stylesheet, template and out elements above the nested ones and shifts
    // the column, so the checks look for the path and the reason and leave the exact place open.
    jovString deepStylesheet = stylesheetWithBody(nested(bound + 1).c_str());
    EXPECT_EQ(utils.performXslt(small, deepStylesheet, jovString(), {}), jovString());
    EXPECT_NE(utils.getLastError().Find(jovString("lab/style.xsl, line 1, column ")), -1)
        << utils.getLastError().toCString();
    EXPECT_NE(utils.getLastError().Find(jovString(": elements nested more than 1000 levels deep")), -1);
}
