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

TEST(XmlFileError, NamesTheFileThePlaceAndTheReadersMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.path() + "/broken.xml";
    const QString sound = dir.path() + "/sound.xml";
    for (const auto &file : {std::make_pair(broken, QByteArray("<Lab>\n\t<Title>Pond</Titel>\n</Lab>\n")),
                             std::make_pair(sound, QByteArray("<Lab/>\n"))}) {
        QFile out(file.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    const std::string b = broken.toStdString();
    const std::string s = sound.toStdString();
    struct Case
    {
        const char *what;
        std::string path;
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
    ASSERT_FALSE(document.loadDocument(jovString(b.c_str()), false, jovString()));
    EXPECT_EQ(std::string(jovTools::describeXMLFileError(jovString(b.c_str()),
                                                         jovTools::jovXMLDocument::lastLoadError())
                              .toCString()),
              b + ", line 2, column 20: Mismatched XML tags 'Title' and 'Titel'");
}

} // namespace xml_file_error_test
