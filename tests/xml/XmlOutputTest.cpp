// Writing element trees: the XML text form, files, and the JSON form.
#include "jovTools/xml/jovXMLElement.h"

#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Builds the copy from the string's own length instead of stopping at the first zero byte, so
// surplus or missing bytes at the end show up in a comparison.
std::string outputText(const jovString &text)
{
    return std::string(text.toCString(), size_t(text.Length()));
}

// The caller owns the tree createFromString returns, hence the unique_ptr. It is empty when the
// text is refused, so tests assert it before use.
std::unique_ptr<jovXMLElement> parse(const char *text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text), false, false));
}

// Returns a bare pointer meant for addElement; the tests never delete a child themselves, as the
// tree it joins takes it over.
jovXMLElement *leaf(const char *name, const char *value)
{
    return new jovXMLElement(jovString(name), jovString(value));
}

} // namespace

TEST(XmlTextOutput, IndentationAndForms)
{
    // The constructor takes attributes along with the name. They are given as b, a and written as
    // a, b, so the output order does not depend on the input order.
    jovXMLElement root{jovString("Root b=\"2\" a=\"1\"")};
    root.setValue("lost"); // an element with children does not write its value
    auto *child = new jovXMLElement(jovString("Child"));
    child->addElement(leaf("Grand", "g"));
    child->addElement(new jovXMLElement(jovString("Empty")));
    root.addElement(child);
    // A name that starts as a comment does is written as the comment itself, with no closing tag
    // or "/".
    root.addElement(new jovXMLElement(jovString("!-- note --")));

    const char *expected = "<Root a=\"1\" b=\"2\">\n"
                           "\t<Child>\n"
                           "\t\t<Grand>g</Grand>\n"
                           "\t\t<Empty/>\n"
                           "\t</Child>\n"
                           "\t<!-- note -->\n"
                           "</Root>\n";
    EXPECT_EQ(outputText(root.toJovString(false, false)), expected);

    std::ostringstream os;
    // The 2 is the starting level, so every line gains two tabs over the text above. The last
    // argument, true, writes an empty element as an opening and a closing tag instead of the short
    // form.
    EXPECT_TRUE(root.write(&os, 2, nullptr, true));
    EXPECT_EQ(os.str(), "\t\t<Root a=\"1\" b=\"2\">\n"
                        "\t\t\t<Child>\n"
                        "\t\t\t\t<Grand>g</Grand>\n"
                        "\t\t\t\t<Empty></Empty>\n"
                        "\t\t\t</Child>\n"
                        "\t\t\t<!-- note -->\n"
                        "\t\t</Root>\n");

    std::vector<jovString> lines;
    // The stream may be null when only the lines are wanted. Each entry is one output line with
    // its tabs and line break: seven here, with Grand third, after the opening lines of Root and
    // Child.
    root.write(nullptr, 0, &lines, false);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(outputText(lines[2]), "\t\t<Grand>g</Grand>\n");

    // With the first argument true, both the tabs and the line breaks go, including the one after
    // the last tag.
    EXPECT_EQ(outputText(root.toJovString(true, false)),
              "<Root a=\"1\" b=\"2\"><Child><Grand>g</Grand><Empty/></Child><!-- note --></Root>");
}

TEST(XmlTextOutput, LeafValues)
{
    // Plain values are encoded, but an entity already there is not encoded twice. Character data
    // is wrapped unless it already is one whole section. For "a]]>b" the first section ends after
    // "a]]" and the second starts with ">", so neither holds the end marker. A value that looks
    // wrapped but has a marker inside is treated as plain text and wrapped again. An empty value
    // gives the short form even as character data.
    struct Case
    {
        const char *value;
        bool cdata;
        const char *written;
    } cases[] = {
        {"a & b < c", false, "<v>a &amp; b &lt; c</v>\n"},
        {"say \"x\" 'y'", false, "<v>say &quot;x&quot; &apos;y&apos;</v>\n"},
        {"already &lt;", false, "<v>already &lt;</v>\n"},
        {"line1\nline2", false, "<v>line1\\nline2</v>\n"}, // a line break is stored as \n
        {"  padded  ", false, "<v>  padded  </v>\n"},
        {"if (a < b && c)", true, "<v><![CDATA[if (a < b && c)]]></v>\n"},
        {"<![CDATA[kept]]>", true, "<v><![CDATA[kept]]></v>\n"},
        {"multi\nline", true, "<v><![CDATA[multi\nline]]></v>\n"},
        // a "]]>" inside would end the section: it is split across two sections
        {"a]]>b", true, "<v><![CDATA[a]]]]><![CDATA[>b]]></v>\n"},
        {"]]>]]>", true, "<v><![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]></v>\n"},
        {"<![CDATA[a]]>b]]>", true, "<v><![CDATA[<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></v>\n"},
        {"", true, "<v/>\n"},
    };
    for (const Case &c : cases) {
        jovXMLElement e(jovString("v"), jovString(c.value));
        e.setValueIsCData(c.cdata);
        EXPECT_EQ(outputText(e.toJovString()), c.written) << c.value;
    }
}

TEST(XmlTextOutput, AttributeNamesAndValuesAreEncoded)
{
    jovXMLElement e{jovString("e")};
    // Set before k but written after it: attributes come out in name order. The value of k shows
    // that an existing entity is left alone here too.
    e.setAttributeValue("q", "say \"hi\" & <go>");
    e.setAttributeValue("k", "&amp;");
    EXPECT_EQ(outputText(e.toJovString()), "<e k=\"&amp;\" q=\"say &quot;hi&quot; &amp; &lt;go&gt;\"/>\n");
}

TEST(XmlTextOutput, WrittenTextReadsBackToTheSameTree)
{
    jovXMLElement root{jovString("r")};
    root.addElement(leaf("text", "a & b < c > d \"e\" 'f'"));
    // Plain text stores its line breaks as a backslash and an n, so this checks that reading turns
    // them back into real ones. The character data below keeps its line break as it is.
    root.addElement(leaf("lines", "one\ntwo\n"));
    // The literal is split before the "e" because that is a hex digit and would otherwise be taken
    // into the \x9f escape.
    root.addElement(leaf("utf", "Gr\xc3\xb6\xc3\x9f" "e \xc2\xb5m"));
    auto *raw = leaf("raw", "x < y\nz");
    raw->setValueIsCData(true);
    root.addElement(raw);
    auto *attrs = new jovXMLElement(jovString("attrs"));
    attrs->setAttributeValue("t", "1 < 2");
    root.addElement(attrs);

    std::unique_ptr<jovXMLElement> back(jovXMLElement::createFromString(root.toJovString(), false, false));
    ASSERT_TRUE(back);
    EXPECT_EQ(outputText(back->getChildValue("text")), "a & b < c > d \"e\" 'f'");
    EXPECT_EQ(outputText(back->getChildValue("lines")), "one\ntwo\n");
    EXPECT_EQ(outputText(back->getChildValue("utf")), "Gr\xc3\xb6\xc3\x9f" "e \xc2\xb5m");
    EXPECT_EQ(outputText(back->getChildValue("raw")), "x < y\nz");
    EXPECT_TRUE(back->getFirstChild("raw")->getValueIsCData());
    // attribute values are read as written (entities stay)
    EXPECT_EQ(outputText(back->getFirstChild("attrs")->getAttributeValue("t")), "1 &lt; 2");
    // The two texts match although the attribute's value now holds an entity, because writing does
    // not encode that entity a second time.
    EXPECT_EQ(outputText(back->toJovString()), outputText(root.toJovString()));
}

TEST(XmlTextOutput, CharacterDataSurvivesAnyTextThroughAFile)
{
    // Texts that hold the end marker of a CDATA section, at either end, twice,
    // or look like a section themselves come back exactly, still character data.
    const char *texts[] = {"a]]>b", "]]>", "x]]>", "]]>]]>", "]]]>>", "<![CDATA[a]]>b]]>", "]", "]]", "a]]", "end]]>\nnext"};
    QTemporaryDir dir;
    const QString path = dir.filePath("cdata.xml");
    jovXMLElement root{jovString("r")};
    for (const char *text : texts) {
        auto *value = leaf("v", text);
        value->setValueIsCData(true);
        root.addElement(value);
    }
    ASSERT_TRUE(root.writeToFile(jovString(path), jovString()));
    std::unique_ptr<jovXMLElement> back(jovXMLElement::readFromFile(jovString(path)));
    ASSERT_TRUE(back);
    const std::vector<jovXMLElement *> values = back->getChildren(jovString("v"));
    // An assertion, not an expectation: the loop below indexes texts by position, so the counts
    // must agree first.
    ASSERT_EQ(values.size(), std::size(texts));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(outputText(values[i]->getValue(false)), texts[i]);
        EXPECT_TRUE(values[i]->getValueIsCData()) << texts[i];
    }
    EXPECT_EQ(outputText(back->toJovString()), outputText(root.toJovString()));

    // Sections are joined only when nothing stands between them.
    auto split = parse("<r><a><![CDATA[x]]><![CDATA[y]]></a><b><![CDATA[x]]><c/><![CDATA[y]]></b></r>");
    ASSERT_TRUE(split);
    EXPECT_EQ(outputText(split->getChildValue("a")), "xy");
    // The element between the two sections keeps them apart, and the later one replaces the
    // earlier, so "y" remains instead of "xy".
    EXPECT_EQ(outputText(split->getChildValue("b")), "y");
}

TEST(XmlTextOutput, IndentString)
{
    EXPECT_EQ(outputText(jovXMLElement::getIndentString(0)), "");
    // A negative level counts as zero.
    EXPECT_EQ(outputText(jovXMLElement::getIndentString(-3)), "");
    EXPECT_EQ(outputText(jovXMLElement::getIndentString(3)), "\t\t\t");
}

TEST(XmlTextOutput, StreamInBadStateGetsNothingButLinesStillCollect)
{
    std::ostringstream os;
    os.setstate(std::ios::badbit);
    std::vector<jovString> lines;
    // The stream and the line list are served separately, so a stream in a bad state does not keep
    // the text out of the list.
    EXPECT_TRUE(jovXMLElement::writeStringToOutstream(&os, jovString("abc"), &lines));
    EXPECT_EQ(os.str(), "");
    ASSERT_EQ(lines.size(), 1u);
    // Both targets may be null; the call then has nothing to do and still succeeds.
    EXPECT_TRUE(jovXMLElement::writeStringToOutstream(nullptr, jovString("x"), nullptr));

    const std::string big(5000, 'q');
    std::ostringstream good;
    // A long text must arrive whole, not cut at some buffer size.
    jovXMLElement::writeStringToOutstream(&good, jovString(big.c_str()), nullptr);
    EXPECT_EQ(good.str(), big);
}

TEST(XmlFileOutput, WriteToFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xml");
    auto root = parse("<a><b>1</b></a>");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->writeToFile(jovString(path), jovString()));
    EXPECT_EQ(testsupport::readAll(path), "<a>\n\t<b>1</b>\n</a>\n");
    // The header gets a line of its own before the root, and the second write replaces the first
    // file instead of adding to it.
    EXPECT_TRUE(root->writeToFile(jovString(path), jovString("<?xml version=\"1.0\"?>")));
    EXPECT_EQ(testsupport::readAll(path), "<?xml version=\"1.0\"?>\n<a>\n\t<b>1</b>\n</a>\n");

    const QString missing = dir.filePath("no/such/folder/out.xml");
    // Missing folders are not created, so the write fails and leaves nothing behind, not even the
    // first folder of the path.
    EXPECT_FALSE(root->writeToFile(jovString(missing), jovString()));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));
}

TEST(XmlJsonOutput, FixedForms)
{
    // Children become the members of one object only if their names differ and each is a plain
    // leaf. A repeated name, or a child with children or attributes of its own, turns them into an
    // array of one-member objects, since an object cannot hold the same key twice. In an array the
    // parent's attributes form the first entry.
    struct Case
    {
        const char *xml;
        // Applies only to the element toJson is called on; its descendants still write their
        // attributes.
        bool omitAttributes;
        const char *json;
    } cases[] = {
        {"<a>t</a>", false, "{ \"a\": \"t\" }"},
        {"<a/>", false, "{ \"a\": \"\" }"},
        {"<a><b>1</b><c>2</c></a>", false, "{ \"a\": {\"b\" : \"1\", \"c\" : \"2\"} }"},
        {"<a><b>1</b><b>2</b></a>", false, "{ \"a\": [{ \"b\": \"1\" }, { \"b\": \"2\" }] }"},
        {"<a x=\"1\"><b>2</b></a>", false, "{ \"a\": {\"attr_x\" : \"1\", \"b\" : \"2\"} }"},
        {"<a x=\"1\"><b>1</b><b>2</b></a>", false,
         "{ \"a\": [{\"attr_x\" : \"1\"}, { \"b\": \"1\" }, { \"b\": \"2\" }] }"},
        {"<a x=\"1\">v</a>", false, "{ \"a\": {\"attr_x\" : \"1\"} }"}, // value not written
        {"<a x=\"1\">v</a>", true, "{ \"a\": \"v\" }"},
        {"<a x=\"1\"><b y=\"2\">3</b><b>4</b></a>", true,
         "{ \"a\": [{ \"b\": {\"attr_y\" : \"2\"} }, { \"b\": \"4\" }] }"}, // children keep theirs
        {"<a><b><c>1</c></b><d>2</d></a>", false,
         "{ \"a\": [{ \"b\": {\"c\" : \"1\"} }, { \"d\": \"2\" }] }"},
        {"<a><b><c><d>1</d><d>2</d></c></b></a>", false,
         "{ \"a\": [{ \"b\": [{ \"c\": [{ \"d\": \"1\" }, { \"d\": \"2\" }] }] }] }"},
    };
    for (const Case &c : cases) {
        auto root = parse(c.xml);
        ASSERT_TRUE(root) << c.xml;
        EXPECT_EQ(outputText(root->toJson(c.omitAttributes)), c.json) << c.xml;
    }
}

TEST(XmlJsonOutput, TextIsEscaped)
{
    struct Case
    {
        const char *value;
        const char *escaped;
    } cases[] = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\path\\x", "C:\\\\path\\\\x"},
        {"one\ntwo\r\tend", "one\\ntwo\\r\\tend"},
        {"\x01\x1f", "\\u0001\\u001f"},
        {"Gr\xc3\xb6\xc3\x9f" "e", "Gr\xc3\xb6\xc3\x9f" "e"},
    };
    for (const Case &c : cases) {
        // Each value is tried as the text of a lone element, then below as an attribute and as a
        // child's text, since these are written in different forms.
        jovXMLElement leafOnly(jovString("v"), jovString(c.value));
        EXPECT_EQ(outputText(leafOnly.toJson()), std::string("{ \"v\": \"") + c.escaped + "\" }") << c.value;

        jovXMLElement parent(jovString("p"));
        // The quote in the name checks that keys are escaped as well as values: it becomes
        // attr_q\" in the JSON.
        parent.setAttributeValue(jovString("q\""), jovString(c.value));
        parent.addElement(leaf("c", c.value));
        const jovString json = parent.toJson();
        EXPECT_EQ(outputText(json), std::string("{ \"p\": {\"attr_q\\\"\" : \"") + c.escaped + "\", \"c\" : \"" + c.escaped
                               + "\"} }")
            << c.value;
        // the result is valid JSON that gives the value back
        QJsonParseError error;
        // Qt's parser serves as an independent check, so a mistake shared by the expected text and
        // the writer would still show.
        const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << outputText(json);
        EXPECT_EQ(doc.object().value("p").toObject().value("c").toString(), QString::fromUtf8(c.value));
    }
}
