// Savers that replace a file whole, on a disk that fills up: a text small
// enough to wait in the file's buffer is refused only when it is flushed.
// Every saver then answers false and leaves the old files as they were, with
// no temporary file behind.

#include "jovTools/files/jovTextFile.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLElement;

TEST(FullDiskSave, EverySaverFailsAndKeepsTheOldFilesWhenTheBufferedTextCannotBeFlushed)
{
    // Far less than a file buffer holds, far more than the disk takes.
    const long long room = 64;
    const QByteArray longText(1000, 'n');
    struct Case
    {
        const char *what;
        QByteArray old;      // the file saved over
        QByteArray oldBackup; // its backup, when the saver keeps one
        std::function<bool(const QString &path)> save;
    };
    const Case cases[] = {
        {"text file", "old text", "",
         [&](const QString &path) {
             jovString target(path), text(longText);
             return jovTools::jovTextFile::writeTextToFile(target, text);
         }},
        {"element written to a file (model files)", "<Old/>\n", "",
         [&](const QString &path) {
             jovXMLElement element(jovString("Model"), jovString(longText));
             return element.writeToFile(jovString(path), jovString());
         }},
        {"document", "<Old/>\n", "",
         [&](const QString &path) {
             jovXMLDocument document;
             document.addRootElement(new jovXMLElement(jovString("Model"), jovString(longText)));
             return document.writeDocument(jovString(path));
         }},
        // The new document fits; the copy of the large old one kept as the
        // backup does not.
        {"document with its backup copy", "<Old>" + longText + "</Old>\n", "<Older/>\n",
         [&](const QString &path) {
             jovXMLDocument document;
             if (!document.loadDocument(jovString(path), false, jovString()))
                 return true;
             document.getFirstNonCommentElement()->setValue("1");
             return document.writeDocument(jovString(".bak"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.xml");
        ASSERT_TRUE(testsupport::writeAll(path, c.old));
        if (!c.oldBackup.isEmpty()) {
            ASSERT_TRUE(testsupport::writeAll(path + ".bak", c.oldBackup));
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        bool saved = true;
        {
            FileSizeLimit full(room);
            if (!full.active())
                GTEST_SKIP() << "the size of written files cannot be limited here";
            saved = c.save(path);
        }
        EXPECT_FALSE(saved) << "a failed save says so";
        EXPECT_EQ(testsupport::readAll(path), c.old);
        if (!c.oldBackup.isEmpty()) {
            EXPECT_EQ(testsupport::readAll(path + ".bak"), c.oldBackup);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before) << "no temporary file is left behind";
    }
}

// A text file written piece by piece (a log) on a disk that fills up: a piece
// that does not fit leaves nothing of itself, and says why; once there is
// room, the next piece follows the last whole one.
TEST(FullDiskSave, ATextFileStreamWritesAWholeTextOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    jovTools::jovTextFile file(jovString(path), jovTools::jovOutputStream::READ_MODE);
    ASSERT_TRUE(file.openStream(jovTools::jovOutputStream::WRITE_MODE));
    ASSERT_TRUE(file.writeString("first\n"));
    {
        FileSizeLimit full(64);
        if (!full.active())
            GTEST_SKIP() << "the size of written files cannot be limited here";
        EXPECT_FALSE(file.writeString(jovString(QByteArray(100, 'x')) + "\n"));
        EXPECT_FALSE(file.lastError().IsEmpty());
        EXPECT_EQ(testsupport::readAll(path), QByteArray("first\n"));
    }
    EXPECT_TRUE(file.writeString("second\n"));
    file.closeStream();
    EXPECT_EQ(testsupport::readAll(path), QByteArray("first\nsecond\n"));

    // The same in a file opened to add to it.
    ASSERT_TRUE(file.openStream(jovTools::jovOutputStream::APPEND_MODE));
    {
        FileSizeLimit full(64);
        EXPECT_FALSE(file.writeString(jovString(QByteArray(100, 'y'))));
    }
    EXPECT_TRUE(file.writeString("third\n"));
    file.closeStream();
    EXPECT_EQ(testsupport::readAll(path), QByteArray("first\nsecond\nthird\n"));

    // Opened to be made, a file that is there already is refused.
    EXPECT_FALSE(file.createStream());
    EXPECT_EQ(testsupport::readAll(path), QByteArray("first\nsecond\nthird\n"));
    file.setPath(jovString(dir.filePath("new.txt")));
    EXPECT_TRUE(file.createStream());
    EXPECT_TRUE(file.writeString("made"));
    file.closeStream();
    EXPECT_EQ(testsupport::readAll(dir.filePath("new.txt")), QByteArray("made"));
}
