// The text that names an XML file the reader refused: its path, the line and
// column of the error and the reader's message.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLFileError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace xml_file_error_test {

using jovTools::jovString;

// Three files go into a temporary folder first, because describeXMLFileError gets only a path and
// a message and must read the file itself to find the place. The table then varies the message: a
// place already named in it is kept, otherwise the place comes from a strict reading, and none is
// given when that reading finds no error. The failed load at the end repeats the first case with
// the message the reader leaves behind.
TEST(XmlFileError, NamesTheFileThePlaceAndTheReadersMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.path() + "/broken.xml";
    const QString sound = dir.path() + "/sound.xml";
    const QString cut = dir.path() + "/cut.xml";
    for (const auto &file : {std::make_pair(broken, QByteArray("<Lab>\n\t<Title>Pond</Titel>\n</Lab>\n")),
                             std::make_pair(sound, QByteArray("<Lab/>\n")),
                             std::make_pair(cut, QByteArray("<Lab>\n\t<Title>Pond</Title>\n\t<Ti"))}) {
        // The QFile is local to the loop body, so its destructor closes the file and flushes the
        // bytes before anything reads them.
        QFile out(file.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    const std::string b = broken.toStdString();
    const std::string s = sound.toStdString();
    const std::string t = cut.toStdString();
    struct Case
    {
        const char *what;
        std::string path;
        // Empty means the reader gave no message, so the text has to come from the strict reading
        // or from the check that the file exists.
        std::string readerMessage;
        std::string expected;
    };
    const Case cases[] = {
        {"the reader's message at the strict reading's place", b, "Mismatched XML tags 'Title' and 'Titel'",
         b + ", line 2, column 20: Mismatched XML tags 'Title' and 'Titel'"},
        {"without the reader's message the strict reading's", b, "",
         b + ", line 2, column 20: Opening and ending tag mismatch."},
        {"a message that names its place keeps it", b, "line 7, column 3: Too deep",
         b + ", line 7, column 3: Too deep"},
        {"a message that names file and place stands as it is", b, b + ", line 7, column 3: Too deep",
         b + ", line 7, column 3: Too deep"},
        {"no place found", s, "Bad data stream", s + ": Bad data stream"},
        {"the strict reading's where the reader only says that elements stay open", t, "Malformed XML structure",
         t + ", line 3, column 4: Premature end of document."},
        {"a file that is not there", dir.path().toStdString() + "/gone.xml", "",
         dir.path().toStdString() + "/gone.xml: the file does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const jovString text = jovTools::describeXMLFileError(jovString(c.path.c_str()), jovString(c.readerMessage.c_str()));
        EXPECT_EQ(std::string(text.toCString()), c.expected);
    }

    // As the reader reports it after a failed load.
    jovTools::jovXMLDocument document;
    // The load has to fail first: lastLoadError belongs to the class, not to this document, and a
    // later load replaces it.
    ASSERT_FALSE(document.loadDocument(jovString(b.c_str()), false, jovString()));
    EXPECT_EQ(std::string(jovTools::describeXMLFileError(jovString(b.c_str()),
                                                         jovTools::jovXMLDocument::lastLoadError())
                              .toCString()),
              b + ", line 2, column 20: Mismatched XML tags 'Title' and 'Titel'");
}

// A file the reader refuses further on than a strict reading stops (at a bare
// "&" it takes as text, or nowhere for an end tag with a blank before ">"):
// the place is where the reader met its error.
TEST(XmlFileError, NamesThePlaceWhereTheReaderMetItsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *what;
        QByteArray text;
        std::string place;
    };
    // A two-byte character counts as one column. In the second text the tab, the opening tag and
    // that character fill columns 1 to 5 and the closing tag with its blank 6 to 10; counting
    // bytes would give 11.
    const Case cases[] = {
        {"after a bare &", "<Lab>\n\t<A>a & b</A>\n\t<X></Y>\n</Lab>\n", ", line 3, column 8: Mismatched XML tags 'X' and 'Y'"},
        {"at a closing tag a strict reading takes", "<Lab>\n\t<A>\xc3\xa9</A >\n</Lab>\n",
         ", line 2, column 10: Mismatched XML tags 'A' and 'A '"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir.path() + "/lab.xml").toStdString();
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.text);
        // The QFile lives until the end of the loop body, so it is closed by hand; bytes still in
        // its buffer would be missing from the load.
        out.close();
        jovTools::jovXMLDocument document;
        ASSERT_FALSE(document.loadDocument(jovString(path.c_str()), false, jovString()));
        // The message is passed on unchanged, since a different one is placed by the strict
        // reading instead.
        const jovString readerMessage = jovTools::jovXMLDocument::lastLoadError();
        EXPECT_EQ(std::string(jovTools::describeXMLFileError(jovString(path.c_str()), readerMessage).toCString()),
                  path + c.place);
    }
    // Another message is placed by the strict reading (which here finds no error).
    const std::string path = (dir.path() + "/lab.xml").toStdString();
    // This relies on the file still holding the last case's text. After the first case the strict
    // reading would stop at the bare "&" and add a place.
    EXPECT_EQ(std::string(jovTools::describeXMLFileError(jovString(path.c_str()), jovString("Too short")).toCString()),
              path + ": Too short");
}

} // namespace xml_file_error_test
