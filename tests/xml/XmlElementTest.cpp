// Element trees: tag text, values and entities, lookups, editing, copying.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <memory>

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLElement;

namespace {

// Builds the std::string from the pointer and the reported length, so the length decides where the
// text ends rather than the first zero byte. The assertions below compare through this and so
// print readable text when they fail.
std::string elementText(const jovString &text)
{
    return std::string(text.toCString(), size_t(text.Length()));
}

// Parses a snippet; the test owns the result.
std::unique_ptr<jovXMLElement> parseElement(const char *text)
{
    // With both flags false the text is parsed as it stands; the CreateFromString test shows the
    // first flag turning entities back into markup before parsing. A snippet that cannot be parsed
    // gives null, so callers assert on the result before using it.
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text), false, false));
}

std::string elementNames(const std::vector<jovXMLElement *> &elements)
{
    // The comma is written before every name but the first, so an empty list gives an empty
    // string. Order and repeated elements both show in the result, which the ordering and
    // duplicate tests rely on.
    std::string out;
    for (const jovXMLElement *e : elements) {
        if (!out.empty())
            out += ",";
        out += elementText(e->getName());
    }
    return out;
}

std::string elementChildNames(const jovXMLElement &parent)
{
    return elementNames(parent.getAllChildren());
}

std::string attributes(const jovXMLElement &element)
{
    // Each attribute is written as name=[value] followed by a blank, so non-empty expected strings
    // must end in a blank. The order is that of the element's own container; the expectations in
    // this file list the names alphabetically.
    std::string out;
    for (const auto &a : element.getAttributes())
        out += elementText(a.first) + "=[" + elementText(a.second) + "] ";
    return out;
}

} // namespace

TEST(XmlElementTagText, NameAndAttributes)
{
    // Each row gives the text between the angle brackets and what the one-argument constructor
    // should read from it. Blanks around the equals sign and between attributes do not count: a x
    // = "1"   y= "two words" gives x=[1] and y=[two words], while the blank inside the quotes is
    // kept.
    struct Case
    {
        const char *tag;
        const char *name;
        const char *attributes;
    } cases[] = {
        {"Species", "Species", ""},
        {"Species id=\"s1\" kind=\"fish\"", "Species", "id=[s1] kind=[fish] "},
        {"a x = \"1\"   y= \"two words\"", "a", "x=[1] y=[two words] "},
        {"a x=\"1\" x=\"2\"", "a", "x=[2] "},                       // later one replaces
        {"a x=\"&amp;&lt;\"", "a", "x=[&amp;&lt;] "},               // entities stay as written
        {"a x=\"1\" trailing", "a", "x=[1] "},                      // text after last quote ignored
        {"a x=\"a=b\"", "a", "x=[a=b] "},
        {"a \"loose\"", "a", ""},                                    // quoted text without a name
        {"a\tb=\"1\"", "a\tb=\"1\"", ""},                            // only blanks split the name
        {"!-- note x=\"1\" --", "!-- note x=\"1\" --", ""},          // comments keep all their text
    };
    for (const Case &c : cases) {
        jovXMLElement e{jovString(c.tag)};
        EXPECT_EQ(elementText(e.getName()), c.name) << c.tag;
        EXPECT_EQ(attributes(e), c.attributes) << c.tag;
        // Tag text never supplies a value, whatever attributes it holds.
        EXPECT_EQ(elementText(e.getValue()), "") << c.tag;
    }
}

TEST(XmlElementTagText, SingleQuotedValueIsNotRecognised)
{
    // The single-quoted text is not a value; the next double-quoted value
    // ends up under the first name instead.
    jovXMLElement e{jovString("a q='x' b=\"y\"")};
    // The loop only requires that the single-quoted x is not part of any stored value; it does not
    // pin which name y is filed under.
    for (const auto &a : e.getAttributes())
        EXPECT_EQ(elementText(a.second).find('x'), std::string::npos);
    // Asking for an attribute the element does not have gives empty text, so b reads as empty here
    // although it was written in the tag.
    EXPECT_EQ(elementText(e.getAttributeValue("b")), "");
}

TEST(XmlElementTagText, ValueConstructorStoresValueUnchanged)
{
    // The first argument is parsed like any tag text, but the second bypasses the decoding that
    // setValue does, so &amp; survives. Tests that need an exact stored value use this constructor
    // for that reason.
    jovXMLElement e(jovString("a k=\"v\""), jovString("x &amp; y"));
    EXPECT_EQ(elementText(e.getName()), "a");
    EXPECT_EQ(elementText(e.getAttributeValue("k")), "v");
    EXPECT_EQ(elementText(e.getValue()), "x &amp; y");
    e.setName(jovString("b c=\"d\""));
    EXPECT_EQ(elementText(e.getName()), "b c=\"d\""); // setName does not parse
}

TEST(XmlElementValue, SetValueDecodesEntitiesAndRecognisesCData)
{
    // The rows fit an ampersand being decoded before the other entities, in a single pass:
    // &amp;lt; becomes &lt; and then <, while &amp;amp; becomes &amp; and is not looked at again.
    // CDATA counts only when the wrapper encloses the whole text, so a tail after the closing
    // brackets leaves everything literal.
    struct Case
    {
        const char *input;
        const char *value;
        bool cdata;
    } cases[] = {
        {"plain", "plain", false},
        {"a &lt; b &gt; c &quot;q&quot; &apos;s&apos;", "a < b > c \"q\" 's'", false},
        {"&amp;lt;", "<", false},            // escaped reference decodes all the way
        {"&amp;amp;", "&amp;", false},       // one call takes off one level
        {"&nbsp;&#60;", "&nbsp;&#60;", false}, // nothing else is recognised
        {"<![CDATA[x &lt; <y>]]>", "x &lt; <y>", true},
        {"<![CDATA[]]>", "", true},
        {"<![CDATA[a]]> tail", "<![CDATA[a]]> tail", false},
    };
    for (const Case &c : cases) {
        // Each row needs a new element, because a CDATA mark outlives later setValue calls. With a
        // shared element the last row, which expects no mark, would still carry the one from the
        // rows before it.
        jovXMLElement e{jovString("v")};
        e.setValue(jovString(c.input));
        EXPECT_EQ(elementText(e.getValue()), c.value) << c.input;
        EXPECT_EQ(e.getValueIsCData(), c.cdata) << c.input;
    }
}

TEST(XmlElementValue, CDataMarkStaysAndStopsDecoding)
{
    jovXMLElement e{jovString("v")};
    e.setValue(jovString("<![CDATA[a]]>"));
    // The second text has no CDATA wrapper, yet the mark set by the first call still holds and
    // keeps &amp; from being decoded. Code that reuses an element for ordinary text has to reckon
    // with this.
    e.setValue(jovString("x &amp; y"));
    EXPECT_TRUE(e.getValueIsCData());
    EXPECT_EQ(elementText(e.getValue()), "x &amp; y");
}

TEST(XmlElementValue, TypedReads)
{
    // Whole-number reads cut towards zero, so 12.9 gives 12 and -3.7 gives -3, and text that is no
    // number gives 0 instead of an error. True and t are true with either argument, yes and Y only
    // when the argument is true, and a non-zero number such as 12.9 is not true at all.
    struct Case
    {
        const char *value;
        long asInt;
        double asFloat;
        bool asBoolPlain;
        bool asBoolTags;
    } cases[] = {
        {"12.9", 12, 12.9, false, false}, {"-3.7", -3, -3.7, false, false}, {"word", 0, 0, false, false},
        {"", 0, 0, false, false},         {"True", 0, 0, true, true},       {"t", 0, 0, true, true},
        {"yes", 0, 0, false, true},       {"Y", 0, 0, false, true},         {"false", 0, 0, false, false},
    };
    for (const Case &c : cases) {
        // The values go in through the constructor so that the reads see exactly the text of the
        // row.
        jovXMLElement e(jovString("v"), jovString(c.value));
        EXPECT_EQ(e.getIntValue(false), c.asInt) << c.value;
        EXPECT_DOUBLE_EQ(e.getFloatValue(false), c.asFloat) << c.value;
        EXPECT_EQ(e.getBoolValue(false), c.asBoolPlain) << c.value;
        EXPECT_EQ(e.getBoolValue(true), c.asBoolTags) << c.value;
    }
}

TEST(XmlElementValue, DataTagReplacerAppliesOnlyWhenAsked)
{
    // The replacer is set through a static function and is shared by all elements, so this test
    // changes state that other tests in the same process see. It therefore goes through a fixed
    // order: none, its own, none, and finally the data holders' replacer.
    jovXMLElement e(jovString("v"), jovString("$$_::n_$$"));
    // The data holders install their replacer when they are linked in; start without one.
    jovXMLElement::setDataTagReplacer(nullptr);
    EXPECT_EQ(elementText(e.getValue(true)), "$$_::n_$$"); // no replacer installed: unchanged
    // The replacer receives the stored text and returns a new one; it works on a copy because its
    // parameter is const.
    jovXMLElement::setDataTagReplacer([](const jovString &text) {
        jovString out = text;
        out.Replace(jovString("$$_::n_$$"), jovString("42"));
        return out;
    });
    EXPECT_EQ(elementText(e.getValue(true)), "42");
    // Replacement happens before the number is read: the tag becomes the text 42 and then the
    // number 42. Converting the stored text directly would give 0.
    EXPECT_EQ(e.getIntValue(true), 42);
    EXPECT_EQ(elementText(e.getValue(false)), "$$_::n_$$");
    EXPECT_EQ(elementText(e.getValue()), "$$_::n_$$"); // stored value untouched
    jovXMLElement::setDataTagReplacer(nullptr);
    // Getting the tag back shows that the earlier replaced result was not kept in the element;
    // each read with true asks the replacer installed at that moment.
    EXPECT_EQ(elementText(e.getValue(true)), "$$_::n_$$");
    // Without this call, later tests would run with no replacer at all. The checks above are
    // EXPECT and not ASSERT, so a failed one does not skip the restoring.
    jovTools::jovDataHolder::installXmlHooks(); // the data holders' replacer again
}

TEST(XmlElementEntities, EncodingTable)
{
    // An ampersand is left alone only when it starts one of the five complete entities, semicolon
    // included. So &amp without the semicolon becomes &amp;amp, and &ltx; becomes &amp;ltx;.
    // Encoding text that is already encoded changes nothing.
    struct Case
    {
        const char *input;
        const char *encoded;
    } cases[] = {
        {"a & b", "a &amp; b"},
        {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
        {"say \"hi\" it's", "say &quot;hi&quot; it&apos;s"},
        {"&lt;&gt;&amp;&apos;&quot;", "&lt;&gt;&amp;&apos;&quot;"}, // existing entities kept
        {"&ltx; &", "&amp;ltx; &amp;"},
        {"&amp", "&amp;amp"},
        {"&", "&amp;"},
        {"", ""},
        {"none", "none"},
    };
    for (const Case &c : cases) {
        // The encoder rewrites its argument in place, so each row works on its own string and the
        // row's input stays available for the failure message.
        jovString text(c.input);
        jovXMLElement::replaceCharsWithXmlEntities(text);
        EXPECT_EQ(elementText(text), c.encoded) << c.input;
    }
}

TEST(XmlElementEntities, DecodeReversesEncodeOfPlainText)
{
    // The round trip holds for these inputs because none contains a finished entity. The text &lt;
    // would not come back: encoding keeps it and decoding turns it into <. In x&y;z the ampersand
    // starts no known entity, so it is encoded and restored.
    const char *inputs[] = {"a & b < c > d \"e\" 'f'", "&&&", "<<>>", "x&y;z"};
    for (const char *input : inputs) {
        jovString text(input);
        jovXMLElement::replaceCharsWithXmlEntities(text);
        jovXMLElement::replaceXmlEntitiesWithChars(text);
        EXPECT_EQ(elementText(text), input);
    }
}

TEST(XmlElementLookup, NameMatch)
{
    // Plain matching compares the whole name and respects case. Stripping removes the text up to
    // the first colon only, so a:b:c matches b:c, and a name without a colon is left as it is. An
    // expression may match anywhere in the name unless anchored, and stripping comes first, which
    // is why ^Line finds svg:LineGraph.
    struct Case
    {
        const char *element;
        const char *name;
        bool strip;
        bool regex;
        bool match;
    } cases[] = {
        {"rect", "rect", false, false, true},     {"Rect", "rect", false, false, false},
        {"svg:rect", "rect", false, false, false}, {"svg:rect", "rect", true, false, true},
        {"a:b:c", "b:c", true, false, true},      {"rect", "rect", true, false, true},
        {"LineGraph", "Graph", false, true, true}, {"LineGraph", "Graph", false, false, false},
        {"LineGraph", "^Graph", false, true, false}, {"svg:LineGraph", "^Line", true, true, true},
        {"Graph", "(", false, true, false}, // invalid expression matches nothing
    };
    for (const Case &c : cases) {
        jovXMLElement e{jovString(c.element)};
        EXPECT_EQ(jovXMLElement::nameMatch(&e, jovString(c.name), c.strip, c.regex), c.match)
            << c.element << " / " << c.name;
    }
    // A null element is a plain non-match, so callers may pass one without testing it first.
    EXPECT_FALSE(jovXMLElement::nameMatch(nullptr, jovString("a"), false, false));
}

TEST(XmlElementLookup, FirstAndLastChildWithMacSuffix)
{
    // A search for b also accepts b_Mac, and neither spelling is preferred: position among the
    // children alone decides which is first or last. The suffix must end the name, so b_Macx does
    // not count, and neither does bb.
    struct Case
    {
        const char *xml;
        const char *first;
        const char *last;
    } cases[] = {
        {"<r><a>1</a><b_Mac>2</b_Mac></r>", "2", "2"},
        {"<r><b>1</b><b_Mac>2</b_Mac></r>", "1", "2"},
        {"<r><b_Mac>1</b_Mac><b>2</b></r>", "1", "2"},
        {"<r><b>1</b><c>2</c><b>3</b></r>", "1", "3"},
        {"<r><bb>1</bb><b_Macx>2</b_Macx></r>", "", ""},
    };
    for (const Case &c : cases) {
        auto root = parseElement(c.xml);
        // ASSERT leaves the test when parsing failed, since the lookups below would otherwise go
        // through a null pointer.
        ASSERT_TRUE(root) << c.xml;
        const jovXMLElement *first = root->getFirstChild(jovString("b"));
        const jovXMLElement *last = root->getLastChild(jovString("b"));
        // A missing child is written as empty text so that one string column can express both
        // outcomes; the rows avoid found children with an empty value, which would look the same.
        EXPECT_EQ(first ? elementText(first->getValue()) : "", c.first) << c.xml;
        EXPECT_EQ(last ? elementText(last->getValue()) : "", c.last) << c.xml;
    }
}

TEST(XmlElementLookup, FirstChildByAttributeAndEmptyName)
{
    auto root = parseElement("<r><p id=\"1\">a</p><q id=\"2\">b</q><p id=\"2\">c</p></r>");
    ASSERT_TRUE(root);
    EXPECT_EQ(elementText(root->getFirstChild("p", "id", "2")->getValue()), "c");
    // An empty child name accepts any name, so the attribute alone decides and q is found before
    // the p that has the same id.
    EXPECT_EQ(elementText(root->getFirstChild("", "id", "2")->getValue()), "b");
    EXPECT_EQ(elementText(root->getFirstChild("")->getValue()), "a");
    EXPECT_EQ(root->getFirstChild("p", "id", "3"), nullptr);
    EXPECT_EQ(elementText(root->getFirstChild("p", "id", "")->getValue()), "a"); // empty value: no test
    EXPECT_EQ(elementText(root->getLastChild("")->getValue()), "c");
    EXPECT_EQ(elementText(root->getChildValue("q")), "b");
    // A child that does not exist reads as empty text, where getFirstChild would give null;
    // callers cannot tell a missing child from an empty one this way.
    EXPECT_EQ(elementText(root->getChildValue("zz")), "");
    jovXMLElement empty{jovString("e")};
    EXPECT_EQ(empty.getFirstChild(""), nullptr);
    EXPECT_EQ(empty.getLastChild(""), nullptr);
}

TEST(XmlElementLookup, ChildrenByNames)
{
    auto root = parseElement("<r><a>1</a><b>2</b><a_Mac>3</a_Mac><ab>4</ab><a>5</a></r>");
    ASSERT_TRUE(root);
    // Unlike getFirstChild, this lookup takes names exactly, so a_Mac is left out of the result
    // for a.
    EXPECT_EQ(elementNames(root->getChildren(jovString("a"))), "a,a");
    EXPECT_EQ(elementNames(root->getChildren(jovString("b,a"))), "a,b,a"); // document order
    // An empty name string selects nothing, whereas the empty vector on the next line selects
    // every child.
    EXPECT_EQ(elementNames(root->getChildren(jovString(""))), "");
    EXPECT_EQ(elementNames(root->getChildren(std::vector<jovString>{})), "a,b,a_Mac,ab,a");
    // Two children named a times two requests give four entries, so the same pointer occurs twice
    // in the result. Code that moves or deletes the elements of such a list has to allow for that.
    EXPECT_EQ(elementNames(root->getChildren(jovString("a,a"))), "a,a,a,a"); // once per matching name
    // The last argument turns the name into an expression, and ^a then also takes a_Mac and ab.
    EXPECT_EQ(elementNames(root->getChildren(jovString("^a"), false, true)), "a,a_Mac,ab,a");
}

// A name written in the code takes the byte-comparing lookups: they answer
// what the lookups by a string answer.
TEST(XmlElementLookup, NamesWrittenInTheCodeFindWhatStringsFind)
{
    const char *const documents[] = {
        "<r><a>1</a><b_Mac>2</b_Mac><b>3</b><ab>4</ab><a>5</a></r>",
        "<r><bb>1</bb><b_Macx>2</b_Macx><a_Mac>3</a_Mac></r>",
        "<r/>",
    };
    // The list includes the empty name, a name absent from the documents and one with a comma, so
    // the two kinds of lookup must also agree in these special cases.
    const char *const names[] = {"a", "b", "b_Mac", "ab", "", "a,b", "zz"};
    for (const char *xml : documents) {
        auto root = parseElement(xml);
        ASSERT_TRUE(root) << xml;
        for (const char *name : names) {
            // The pointers are compared, so both lookups must return the very same element and not
            // merely one with an equal name or value.
            EXPECT_EQ(root->getFirstChild(name), root->getFirstChild(jovString(name))) << xml << " " << name;
            EXPECT_EQ(root->getChildren(name), root->getChildren(jovString(name))) << xml << " " << name;
            EXPECT_EQ(elementText(root->getChildValue(name)), elementText(root->getChildValue(jovString(name))))
                << xml << " " << name;
        }
    }

    // Names of every length around the words the byte comparison reads at
    // once, alike but for one byte at their start, middle or end, with and
    // without the older suffix.
    for (size_t length : {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 24, 28, 31, 32, 33, 40}) {
        // The base name is a run of n, and the variants replace one byte by X at the start, middle
        // and end. A comparison that skips or misplaces a block of bytes would take a variant for
        // the base name. At length 1 the three positions coincide and all variants are X.
        const std::string a(length, 'n');
        std::vector<std::string> alike{a};
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            std::string other = a;
            other[at] = 'X';
            alike.push_back(other);
        }
        std::string xml = "<r>";
        int value = 0;
        // The values count up from 1 in this order, so the suffixed base name holds 4 and the
        // plain one 5. The last two names, one with a cut-off suffix and one a byte too long, must
        // not be taken for the base name.
        for (const std::string &name : {alike[1], alike[2] + "_Mac", alike[3], a + "_Mac", a, a + "_Ma", a + "n"})
            xml += "<" + name + ">" + std::to_string(++value) + "</" + name + ">";
        xml += "</r>";
        auto root = parseElement(xml.c_str());
        ASSERT_TRUE(root) << xml;
        std::vector<std::string> wanted = alike;
        wanted.push_back(a + "_Mac");
        // This is the base name one byte short, which no child has. At length 1 it becomes the
        // empty name, so that special case is compared here too.
        wanted.push_back(a.substr(1));
        for (const std::string &name : wanted) {
            const jovXMLElement *first = root->getFirstChild(name.c_str());
            EXPECT_EQ(first, root->getFirstChild(jovString(name.c_str()))) << xml << " " << name;
            EXPECT_EQ(root->getChildren(name.c_str()), root->getChildren(jovString(name.c_str()))) << xml << " " << name;
        }
        EXPECT_EQ(elementText(root->getChildValue(a.c_str())), "4") << xml; // the older spelling comes first
        // Only the plain spelling is counted, although the suffixed one is also among the
        // children.
        EXPECT_EQ(root->getChildren(a.c_str()).size(), 1u) << xml;
    }

    // Lists of every size around the first gathering of matching children.
    for (int matching : {0, 1, 31, 32, 33, 70}) {
        std::string xml = "<r>";
        // Each round adds one b and one a, and a last b follows the loop, so 70 rounds give 70
        // children named a and 71 named b. The a children carry their index, which lets the check
        // below recognise the last one.
        for (int i = 0; i < matching; ++i)
            xml += "<b/><a>" + std::to_string(i) + "</a>";
        xml += "<b/></r>";
        auto root = parseElement(xml.c_str());
        ASSERT_TRUE(root) << matching;
        const std::vector<jovXMLElement *> as = root->getChildren("a");
        EXPECT_EQ(as, root->getChildren(jovString("a"))) << matching;
        // The size is asserted before the last entry is read; for 0 matches that read is skipped,
        // because back() on an empty vector is undefined.
        ASSERT_EQ(as.size(), size_t(matching));
        if (matching > 0) {
            EXPECT_EQ(elementText(as.back()->getValue()), std::to_string(matching - 1));
        }
        EXPECT_EQ(root->getChildren("b").size(), size_t(matching + 1));
    }
}

TEST(XmlElementLookup, RecursiveChildrenArePreOrder)
{
    auto root = parseElement("<r><a><b><c/></b><d/></a><e/></r>");
    ASSERT_TRUE(root);
    std::vector<jovXMLElement *> all;
    // Each child is followed by its whole subtree before its next sibling, so c comes between b
    // and d. The starting element itself is not part of the list.
    root->getAllChildrenRecursive(all);
    EXPECT_EQ(elementNames(all), "a,b,c,d,e");
}

TEST(XmlElementLookup, Paths)
{
    auto root = parseElement("<r><x>0</x><a><b_Mac><c>deep</c></b_Mac></a><a><b><c>second</c></b></a></r>");
    ASSERT_TRUE(root);
    // A path is split at colons and each step takes the first matching child, with the suffixed
    // spelling accepted: a:b:c goes through b_Mac to deep. An empty step takes the first child of
    // any name, so the empty path gives x. A lone colon is two empty steps and finds nothing,
    // because x has no children.
    struct Case
    {
        const char *path;
        const char *value; // "(null)" when nothing is found
    } cases[] = {
        {"a:b:c", "deep"}, {"a::c", "deep"}, {":", "(null)"}, {"", "0"},
        {"a:z", "(null)"}, {"x", "0"},       {"a:b:c:d", "(null)"},
    };
    for (const Case &c : cases) {
        const jovXMLElement *found = root->getFirstChildFromPath(jovString(c.path));
        EXPECT_EQ(found ? elementText(found->getValue()) : "(null)", c.value) << c.path;
        // The static value lookup gives empty text where the element lookup gives null, hence the
        // translation of the expected value.
        EXPECT_EQ(elementText(jovXMLElement::getFirstChildValueFromPath(root.get(), jovString(c.path))),
                  std::string(c.value) == "(null)" ? "" : c.value);
    }
    // A null starting element is accepted by both static forms and treated as nothing found.
    EXPECT_EQ(jovXMLElement::getFirstChildFromPath(nullptr, jovString("a")), nullptr);
    EXPECT_EQ(elementText(jovXMLElement::getFirstChildValueFromPath(nullptr, jovString("a"))), "");
}

TEST(XmlElementEdit, AddInsertReplaceRemove)
{
    // Elements added to the root belong to it from then on, and those taken out by replacing or
    // removing go back to the caller. That is why this test deletes b and c itself but none of the
    // others.
    jovXMLElement root{jovString("r")};
    auto *a = new jovXMLElement(jovString("a"));
    auto *b = new jovXMLElement(jovString("b"));
    auto *c = new jovXMLElement(jovString("c"));
    root.addElement(a);
    // Adding null is ignored; the list checked below has no gap or extra entry for it.
    root.addElement(nullptr);
    root.addElement(c);
    // The last argument chooses the side of the reference child: true puts the new element before
    // it, false after it.
    EXPECT_TRUE(root.insertElementAt(b, c, true));
    EXPECT_EQ(elementChildNames(root), "a,b,c");
    auto *d = new jovXMLElement(jovString("d"));
    EXPECT_TRUE(root.insertElementAt(d, c, false));
    EXPECT_EQ(elementChildNames(root), "a,b,c,d");
    auto *front = new jovXMLElement(jovString("f"));
    // With no reference child, inserting before means the front of the list.
    EXPECT_TRUE(root.insertElementAt(front, nullptr, true));
    EXPECT_EQ(elementChildNames(root), "f,a,b,c,d");

    jovXMLElement stranger{jovString("s")};
    auto *spare = new jovXMLElement(jovString("x"));
    // Both refused calls leave spare unattached, so the same pointer can still be handed to the
    // successful replacement after them.
    EXPECT_FALSE(root.insertElementAt(spare, &stranger, true));
    EXPECT_FALSE(root.replaceChildElement(&stranger, spare));
    EXPECT_TRUE(root.replaceChildElement(b, spare));
    EXPECT_EQ(elementChildNames(root), "f,a,x,c,d");
    EXPECT_FALSE(root.hasChild(b));
    delete b; // taken out: the caller owns it

    EXPECT_TRUE(root.removeElement(c));
    // Removing only unlinks and does not delete, so c is still a valid pointer for this second
    // attempt. The delete must come after it.
    EXPECT_FALSE(root.removeElement(c));
    EXPECT_FALSE(root.removeElement(nullptr));
    delete c;
    EXPECT_EQ(elementChildNames(root), "f,a,x,d");
    EXPECT_TRUE(root.hasChild(a));
    EXPECT_FALSE(root.hasChild(&stranger));
}

TEST(XmlElementEdit, AddElementsByName)
{
    jovXMLElement root{jovString("r")};
    auto *p1 = new jovXMLElement(jovString("p"));
    auto *q = new jovXMLElement(jovString("q"));
    auto *p2 = new jovXMLElement(jovString("p"));
    // Only the elements whose name equals the second argument are taken. The skipped q stays with
    // the caller and is handed over by the unfiltered call below, so the root ends up owning all
    // three.
    root.addElements({p1, q, p2}, jovString("p"));
    EXPECT_EQ(elementChildNames(root), "p,p");
    root.addElements({q});
    EXPECT_EQ(elementChildNames(root), "p,p,q");
}

TEST(XmlElementEdit, MoveChild)
{
    // The result is true only when the child moved the full distance. Moving a1 by 9 puts it at
    // the end but reports false, because only five places were available; moving it by 0, or by -1
    // from the front, changes nothing and is also false.
    struct Case
    {
        const char *move; // name of the child moved (the first of that name)
        int places;
        bool sameName;
        bool result;
        const char *order;
    } cases[] = {
        {"a1", -1, false, false, "a1,b1,a2,b2,a3,a4"},
        {"a1", 0, false, false, "a1,b1,a2,b2,a3,a4"},
        {"a1", 1, false, true, "b1,a1,a2,b2,a3,a4"},
        {"a1", 3, false, true, "b1,a2,b2,a1,a3,a4"},
        {"a1", 9, false, false, "b1,a2,b2,a3,a4,a1"},
        {"a4", -2, false, true, "a1,b1,a2,a4,b2,a3"},
        {"b2", -1, false, true, "a1,b1,b2,a2,a3,a4"},
    };
    for (const Case &c : cases) {
        jovXMLElement root{jovString("r")};
        jovXMLElement *moved = nullptr;
        // The children are created by hand to keep the pointer of the one to move, since
        // moveChildElement goes by the element and not by a name.
        for (const char *n : {"a1", "b1", "a2", "b2", "a3", "a4"}) {
            auto *e = new jovXMLElement(jovString(n));
            if (std::string(n) == c.move)
                moved = e;
            root.addElement(e);
        }
        EXPECT_EQ(root.moveChildElement(moved, c.places, c.sameName), c.result) << c.move << c.places;
        EXPECT_EQ(elementChildNames(root), c.order) << c.move << c.places;
    }
}

TEST(XmlElementEdit, MoveChildAmongSameNameSkipsOthers)
{
    auto root = parseElement("<r><a>1</a><b/><a>2</a><c/><a>3</a></r>");
    ASSERT_TRUE(root);
    jovXMLElement *first = root->getFirstChild("a");
    // With the last argument true, one place means one sibling of the same name. The first a
    // passes b and the second a and lands directly behind it, still before c; the next call passes
    // c and the third a. After that no a follows, so the third call reports false.
    EXPECT_TRUE(root->moveChildElement(first, 1, true));
    EXPECT_EQ(elementText(root->toJovString(true)), "<r><b/><a>2</a><a>1</a><c/><a>3</a></r>");
    EXPECT_TRUE(root->moveChildElement(first, 1, true));
    EXPECT_EQ(elementText(root->toJovString(true)), "<r><b/><a>2</a><c/><a>3</a><a>1</a></r>");
    EXPECT_FALSE(root->moveChildElement(first, 1, true));
    // This element shares the name a but is not a child of the root, and identity decides, so the
    // move is refused.
    jovXMLElement stranger{jovString("a")};
    EXPECT_FALSE(root->moveChildElement(&stranger, 1, false));
}

TEST(XmlElementEdit, ClearChildren)
{
    auto root = parseElement("<r><a/><b/><a/><c/></r>");
    ASSERT_TRUE(root);
    root->clearChildren(jovString("a"));
    EXPECT_EQ(elementChildNames(*root), "b,c");
    root->clearChildren();
    EXPECT_EQ(elementChildNames(*root), "");
}

TEST(XmlElementEdit, ReorderChildren)
{
    // The keys m, Z and b are deliberately out of order and one A has no Key, so document order,
    // sorted order and the fallback to the value can be told apart.
    const char *xml = "<r><A><Key>m</Key></A><x/><B>1</B><A><Key>Z</Key></A><B>2</B>"
                      "<A><Key>b</Key></A><A>nokey</A><y/></r>";
    // The order string lists names separated by commas, and a name may carry --- and the child to
    // sort by. Listed names come first in that sequence, each group in document order unless
    // sorted, and the remaining children follow in document order. Naming y a second time has no
    // further effect.
    struct Case
    {
        const char *order;
        const char *result;
    } cases[] = {
        // byte-wise: upper case before lower case; an element without the key sorts by its value
        {"B,A---Key", "B:1 B:2 A:Z A:b A:m A:nokey x: y:"},
        {"A", "A:m A:Z A:b A:nokey x: B:1 B:2 y:"},
        {"y,B,y", "y: B:1 B:2 A:m x: A:Z A:b A:nokey"},
        {"", "A:m x: B:1 A:Z B:2 A:b A:nokey y:"},
        {"B---", "B:1 B:2 A:m x: A:Z A:b A:nokey y:"},
    };
    for (const Case &c : cases) {
        auto root = parseElement(xml);
        ASSERT_TRUE(root);
        root->reorderChildren(jovString(c.order));
        std::string out;
        for (const jovXMLElement *e : root->getAllChildren()) {
            // The printed text follows the sorting rule: the Key child's value if there is one,
            // otherwise the element's own value. So the sorted A group reads Z, b, m, nokey.
            const jovXMLElement *key = e->getFirstChild("Key");
            out += elementText(e->getName()) + ":" + elementText(key ? key->getValue() : e->getValue()) + " ";
        }
        // Drops the blank after the last entry; the tree has children in every row, so the string
        // is not empty here.
        out.pop_back();
        EXPECT_EQ(out, c.result) << c.order;
    }
}

TEST(XmlElementEdit, RemoveFirstAlphabetical)
{
    std::vector<jovXMLElement *> none;
    EXPECT_EQ(jovXMLElement::removeFirstAlphabetical(none, jovString()), nullptr);

    jovXMLElement b(jovString("e"), jovString("b"));
    jovXMLElement a1(jovString("e"), jovString("a"));
    jovXMLElement a2(jovString("e"), jovString("a"));
    jovXMLElement ten(jovString("e"), jovString("10"));
    jovXMLElement nine(jovString("e"), jovString("9"));
    // The elements live on the stack, so the function may only take pointers out of the list and
    // must not delete them.
    std::vector<jovXMLElement *> list{&b, &a1, &nine, &a2, &ten};
    // Values are compared as text, so 10 comes before 9 because 1 sorts before 9. Each call also
    // shortens the list, and four calls leave just b in it.
    EXPECT_EQ(jovXMLElement::removeFirstAlphabetical(list, jovString()), &ten); // not numeric
    EXPECT_EQ(jovXMLElement::removeFirstAlphabetical(list, jovString()), &nine);
    EXPECT_EQ(jovXMLElement::removeFirstAlphabetical(list, jovString()), &a1); // earliest of equals
    EXPECT_EQ(jovXMLElement::removeFirstAlphabetical(list, jovString()), &a2);
    EXPECT_EQ(list.size(), 1u);
}

TEST(XmlElementCopy, CloneIsDeepAndIndependent)
{
    auto root = parseElement("<r k=\"v\"><a x=\"1\"><b><![CDATA[<raw>]]></b></a><c>t &amp; u</c></r>");
    ASSERT_TRUE(root);
    // The clone belongs to the caller. Its serialized text must equal the source's, and the CDATA
    // mark is checked separately on the nested b.
    std::unique_ptr<jovXMLElement> copy(root->cloneElement());
    EXPECT_EQ(elementText(copy->toJovString()), elementText(root->toJovString()));
    EXPECT_TRUE(copy->getFirstChildFromPath("a:b")->getValueIsCData());

    copy->getFirstChild("a")->setAttributeValue("x", "2");
    copy->getFirstChild("c")->setValue("changed");
    // Attribute, value and child list of the copy are each changed, and the checks then read the
    // source, which must still have its a child with x equal to 1.
    copy->clearChildren("a");
    EXPECT_EQ(elementText(root->getFirstChild("a")->getAttributeValue("x")), "1");
    EXPECT_EQ(elementText(root->getChildValue("c")), "t & u");
    EXPECT_EQ(jovXMLElement::clone(nullptr), nullptr);
}

TEST(XmlElementCopy, CloneReadsTheNameAgainAsTagText)
{
    jovXMLElement e{jovString("n")};
    // setName keeps the whole text as the name, but cloning passes that name through the tag
    // parser again. The copy is therefore named m and gains the attribute z next to the copied y,
    // so it differs from its source in this case.
    e.setName(jovString("m z=\"1\""));
    e.setAttributeValue("y", "2");
    std::unique_ptr<jovXMLElement> copy(e.cloneElement());
    EXPECT_EQ(elementText(copy->getName()), "m");
    EXPECT_EQ(attributes(*copy), "y=[2] z=[1] ");
}

TEST(XmlElementCopy, CombineVectorsAndLoadMap)
{
    jovXMLElement a{jovString("a")}, b{jovString("b")}, c{jovString("c")};
    std::vector<jovXMLElement *> first{&a, &b}, second{&c};
    // The combined vector is new and belongs to the caller, but it holds the same element
    // pointers, which here point to stack objects. A null input counts as an empty list.
    std::unique_ptr<std::vector<jovXMLElement *>> both(jovXMLElement::combineVectors(&first, &second));
    EXPECT_EQ(elementNames(*both), "a,b,c");
    std::unique_ptr<std::vector<jovXMLElement *>> one(jovXMLElement::combineVectors(nullptr, &second));
    EXPECT_EQ(elementNames(*one), "c");

    auto root = parseElement("<m><E><K>a</K><V>1</V></E><E><K>b</K></E><F><K>c</K><V>3</V></F>"
                      "<E><V_Mac>2</V_Mac><K>a</K></E><E><K>d</K><V>4</V></E></m>");
    ASSERT_TRUE(root);
    std::map<jovString, jovString> map;
    // Only children named E with both a K and a V give an entry. The second E has no V and F has
    // the wrong name, so both are skipped. The E with V_Mac counts, because the suffixed spelling
    // is accepted, and it replaces the earlier value 1 for a by 2.
    root->loadMap(&map, "E", "K", "V");
    // The size is checked before the map is indexed, since operator[] adds an entry for a missing
    // key and would distort the count.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(elementText(map[jovString("a")]), "2"); // later pairs overwrite
    EXPECT_EQ(elementText(map[jovString("d")]), "4");
    // A null map must be tolerated; the test passes here if the call simply returns.
    root->loadMap(nullptr, "E", "K", "V");
}

TEST(XmlElementRead, CreateFromString)
{
    EXPECT_EQ(jovXMLElement::createFromString(jovString(""), false, false), nullptr);

    // The leading comment is skipped and the first real element is returned; the z after it is
    // ignored and causes no error.
    std::unique_ptr<jovXMLElement> e(
        jovXMLElement::createFromString(jovString("<!-- c --><a><b>1</b></a><z/>"), false, false));
    ASSERT_TRUE(e);
    EXPECT_EQ(elementText(e->getName()), "a");
    EXPECT_EQ(elementText(e->getChildValue("b")), "1");

    // With the first flag true, the whole text loses one level of entities before parsing: it
    // becomes <a>x &amp; y</a>. Reading the value then decodes the remaining &amp;, which leaves x
    // & y.
    std::unique_ptr<jovXMLElement> unescaped(jovXMLElement::createFromString(
        jovString("&lt;a&gt;x &amp;amp; y&lt;/a&gt;"), true, false));
    ASSERT_TRUE(unescaped);
    EXPECT_EQ(elementText(unescaped->getValue()), "x & y");

    // A text holding only a comment has no element to return and gives null, just like empty text.
    EXPECT_EQ(jovXMLElement::createFromString(jovString("<!-- only -->"), false, false), nullptr);
    EXPECT_EQ(jovXMLElement::createFromString(jovString("<a><b></a>"), false, false), nullptr);
    // The null result does not say what went wrong; the reason comes from a static function of the
    // document class, read here straight after the failed parse. The message names the tag still
    // open first and the closing tag found second.
    EXPECT_EQ(elementText(jovXMLDocument::lastLoadError()), "Mismatched XML tags 'b' and 'a'");
}
