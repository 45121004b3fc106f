// The drawing tool's data: native colours, the named fonts and the lab's
// "Font" elements, measuring text, the image store and its search through the
// lab's folders, hit tests, combining images and folders of images.
#include "graphics_test_support.h"

#include "jovTools/files/jovStringOutputStream.h"
#include "jovTools/values/jovProperty.h"

#include <gmock/gmock.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>

using graphicstest::AlertRecorder;
using graphicstest::LabFolder;
using graphicstest::solid;
using graphicstest::writeImage;
using graphicstest::xml;
using jovTools::jovColor;
using jovTools::jovFontConfig;
using jovTools::jovGraphicsTool;
using jovTools::jovPosition;
using jovTools::jovString;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

TEST(GraphicsToolColorTest, ConvertsToAndFromTheNativeColour)
{
    // 0.5 of 255 is 127.5, and the expected 127 shows that the fraction is dropped, not rounded
    // up; 0.2 gives 51.
    const QColor half = jovColor(1.0f, 0.0f, 0.2f, 0.5f).toNativeColor();
    EXPECT_EQ(half, QColor(255, 0, 51, 127));
    // Outside 0..1 the component is held at the nearer end.
    EXPECT_EQ(jovColor(1.5f, -0.5f, 0.0f, 1.0f).toNativeColor(), QColor(255, 0, 0, 255));
    const jovColor back{QColor(255, 0, 51, 102)};
    EXPECT_FLOAT_EQ(back.red, 1.0f);
    EXPECT_FLOAT_EQ(back.blue, 0.2f);
    EXPECT_FLOAT_EQ(back.alpha, 0.4f);
}

TEST(GraphicsToolFontTest, PresetsAreHelveticaInFiveSizes)
{
    jovGraphicsTool tool;
    const std::pair<const char *, float> presets[] = {
        {"xlarge", 16}, {"large", 14}, {"normal", 12}, {"label1", 10}, {"small", 10}};
    for (const auto &preset : presets) {
        SCOPED_TRACE(preset.first);
        jovFontConfig config;
        ASSERT_TRUE(tool.getFontConfig(preset.first, &config));
        EXPECT_EQ(config.family, jovString("Helvetica"));
        EXPECT_FLOAT_EQ(config.pointSize, preset.second);
        EXPECT_FALSE(config.bold || config.italic);
        EXPECT_EQ(config.color, jovColor(0, 0, 0, 1));
    }
    jovFontConfig normal;
    tool.getFontConfig("normal", &normal);
    EXPECT_EQ(normal.toString(), jovString("Helvetica, size:12, bold: false, italics: false"));
    // "Helvetica" is drawn with the Liberation font the install script brings,
    // whatever else the machine maps that name to; other families are kept.
    const QFont font = normal.toNativeFont();
    // QFontInfo reports the font that was really matched, while QFont::family() returns the name
    // that was asked for, so the replacement has to be checked through QFontInfo.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(font.weight(), 50);
    for (const char *family : {"helvetica", "HELVETICA"}) {
        jovFontConfig named;
        named.family = family;
        EXPECT_EQ(QFontInfo(named.toNativeFont()).family().toStdString(), "Liberation Sans") << family;
    }
    jovFontConfig other;
    other.family = "DejaVu Serif";
    EXPECT_EQ(other.toNativeFont().family(), QString("DejaVu Serif"));

    // A failed lookup returns false and leaves the caller's config as it was. "Normal" fails
    // because names are compared with their case.
    jovFontConfig untouched;
    untouched.family = "kept";
    EXPECT_FALSE(tool.getFontConfig("", &untouched));
    EXPECT_FALSE(tool.getFontConfig("Normal", &untouched));
    EXPECT_EQ(untouched.family, jovString("kept"));
}

TEST(GraphicsToolFontTest, LoadsTheLabsFontElements)
{
    // Values inside Mac win over the outer ones and the rest are kept: "title" goes from 12 to 14
    // points and gains italic but stays bold; "macfamily" goes from Own to Mono and from red to
    // half-transparent blue but keeps its 9 points.
    const auto root = xml("<Interface>"
                          "<Font><Name>title</Name><Family>Serif</Family><Point>12</Point><Bold>true</Bold>"
                          "<Mac><Point>14</Point><Italic>t</Italic></Mac>"
                          "<Color><R>1</R><G>0</G><B>0</B></Color></Font>"
                          "<Font><Name>macfamily</Name><Family>Own</Family><Point>9</Point>"
                          "<Mac><Family>Mono</Family><Bold>yes</Bold><Color><R>0</R><G>0</G><B>1</B><A>0.5</A></Color>"
                          "</Mac><Color><R>1</R><G>0</G><B>0</B></Color></Font>"
                          "<Font><Name>nopoint</Name><Family>Serif</Family></Font>"
                          "<Font><Name>nofamily</Name><Point>10</Point></Font>"
                          "<Font><Family>Serif</Family><Point>10</Point></Font>"
                          "<Font><Name>halfcolour</Name><Family>Serif</Family><Point>11</Point>"
                          "<Color><R>1</R><G>1</G></Color></Font>"
                          "<Font><Name>normal</Name><Family>Sans</Family><Point>20</Point></Font>"
                          "<Group><Font><Name>nested</Name><Family>Serif</Family><Point>10</Point></Font></Group>"
                          "</Interface>");
    ASSERT_TRUE(root);
    jovGraphicsTool tool;
    AlertRecorder alerts;
    // The two alerts come from "nopoint" and "nofamily", in document order. The font without a
    // Name is dropped without an alert, and the null call below adds none either.
    tool.loadFontsFromXML(root.get());
    tool.loadFontsFromXML(nullptr);
    EXPECT_THAT(alerts.alerts, ElementsAre("|You must provide a Point for all fonts",
                                           "|You must provide a Family for all fonts"));

    struct Case
    {
        const char *name;
        bool present;
        const char *family = "";
        float point = 0;
        bool bold = false, italic = false;
        jovColor colour = jovColor();
    };
    // "yes" does not count as true for Bold, while "t" does for Italic. A Color without its B is
    // not taken in part but leaves black. The "normal" from the description replaces the preset of
    // 12 points, and the Font inside Group is not found, as it is no direct child of the root.
    const Case cases[] = {
        {"title", true, "Serif", 14, true, true, jovColor(1, 0, 0, 1)},
        {"macfamily", true, "Mono", 9, false, false, jovColor(0, 0, 1, 0.5f)},
        {"halfcolour", true, "Serif", 11, false, false, jovColor(0, 0, 0, 1)},
        {"normal", true, "Sans", 20, false, false, jovColor(0, 0, 0, 1)},
        {"nopoint", false},
        {"nofamily", false},
        {"nested", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jovFontConfig config;
        ASSERT_EQ(tool.getFontConfig(c.name, &config), c.present);
        if (!c.present)
            continue;
        EXPECT_EQ(config.family, jovString(c.family));
        EXPECT_FLOAT_EQ(config.pointSize, c.point);
        EXPECT_EQ(config.bold, c.bold);
        EXPECT_EQ(config.italic, c.italic);
        EXPECT_EQ(config.color, c.colour);
    }
}

// The same element is loaded twice and a single alert is expected, which must come from the second
// load, with the property on.
TEST(GraphicsToolFontTest, WarnsOfInexactFontsOnlyWhenAsked)
{
    const auto root = xml("<I><Font><Name>odd</Name><Family>No Such Family Qzx</Family><Point>10</Point></Font></I>");
    jovGraphicsTool tool;
    AlertRecorder alerts;
    tool.loadFontsFromXML(root.get());
    EXPECT_TRUE(alerts.alerts.empty());
    jovTools::jovProperty::setPropertyValue("font.warnings", "true");
    tool.loadFontsFromXML(root.get());
    // The property is set through a static call and outlives the tool, so it is switched off again
    // before the check, or later tests in this process could get the warnings too.
    jovTools::jovProperty::setPropertyValue("font.warnings", "false");
    EXPECT_THAT(alerts.alerts,
                ElementsAre("|No exact match found for font: No Such Family Qzx, size:10, bold: false, italics: false"));
}

// The expected sizes are measured here with the same native fonts the tool hands out, so the test
// needs no fixed pixel numbers and does not depend on how the machine draws the font.
TEST(GraphicsToolFontTest, MeasuresDecodedTextInTheNamedFontOrNormal)
{
    jovGraphicsTool tool;
    jovFontConfig normal, large;
    tool.getFontConfig("normal", &normal);
    tool.getFontConfig("large", &large);
    const QFontMetrics normalMetrics(normal.toNativeFont());
    const QFontMetrics largeMetrics(large.toNativeFont());

    struct Case
    {
        const char *text;
        const char *font;
        const QFontMetrics &metrics;
    };
    const Case cases[] = {
        {"abc", "normal", normalMetrics},
        {"abc", "", normalMetrics},
        {"abc", "no such font", normalMetrics},
        {"abc", "large", largeMetrics},
        {"Caf\xc3\xa9 \xe2\x86\x92 x", "normal", normalMetrics},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in '" + c.font + "'");
        const jovPosition size = tool.getTextSize(c.text, c.font);
        // The width is the advance of the text, and the height is that of the font, not of the
        // drawn letters, so it does not change with the letters used.
        EXPECT_FLOAT_EQ(size.x, float(c.metrics.horizontalAdvance(QString::fromUtf8(c.text))));
        EXPECT_FLOAT_EQ(size.y, float(c.metrics.height()));
        EXPECT_EQ(tool.getTextSize(nullptr, c.text, c.font), size);
    }
    EXPECT_GT(tool.getTextSize("abc", "large").x, tool.getTextSize("abc", "normal").x);
    // An empty text has no height either, although the font does.
    EXPECT_EQ(tool.getTextSize("", "large"), jovPosition(0, 0));
    // Decoded, a two-byte letter is one character, not two.
    EXPECT_LT(tool.getTextSize("\xc3\xa9", "normal").x,
              float(normalMetrics.horizontalAdvance(QString::fromLatin1("\xc3\xa9"))));
}

// The two fonts differ in colour alone, and "normal" is given a colour other than the black it
// starts with, so that falling back to it can be told from doing nothing.
TEST(GraphicsToolFontTest, SelectingAFontSetsTheTextColourOfItOrOfNormal)
{
    const auto root = xml("<I><Font><Name>normal</Name><Family>Sans</Family><Point>12</Point>"
                          "<Color><R>0</R><G>0.5</G><B>0</B></Color></Font>"
                          "<Font><Name>alarm</Name><Family>Sans</Family><Point>12</Point>"
                          "<Color><R>1</R><G>0</G><B>0</B></Color></Font></I>");
    jovGraphicsTool tool;
    EXPECT_EQ(tool.getTextColor(), jovColor(0, 0, 0, 1));
    tool.loadFontsFromXML(root.get());
    // "alarm" comes before both fallback cases, so the colour is red each time and the green must
    // have been set anew, not left from an earlier step.
    const std::pair<const char *, jovColor> cases[] = {
        {"alarm", jovColor(1, 0, 0, 1)}, {"", jovColor(0, 0.5f, 0, 1)},
        {"alarm", jovColor(1, 0, 0, 1)}, {"unknown", jovColor(0, 0.5f, 0, 1)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        tool.setFontByName(c.first); // no painting under way: only the colour
        EXPECT_EQ(tool.getTextColor(), c.second);
    }
}

TEST(GraphicsToolStoreTest, FindsImagesByNameInTheLabsFolders)
{
    QTemporaryDir dir;
    const QString lab = dir.path() + "/labs/pond";
    const jovString shared = writeImage(lab + "/images/shared/tree.png", solid(4, 6, Qt::green));
    const jovString own = writeImage(lab + "/images/cell.png", solid(3, 3, Qt::blue));
    const jovString loose = writeImage(dir.path() + "/loose.png", solid(2, 2, Qt::red));
    // The same name in two folders: the copy directly in images must win over the one in shared.
    writeImage(lab + "/images/both.png", solid(1, 1, Qt::red));
    writeImage(lab + "/images/shared/both.png", solid(2, 2, Qt::red));

    jovGraphicsTool tool;
    {
        // Without the lab's folder only the name itself is tried.
        EXPECT_EQ(tool.getImage("tree.png"), nullptr);
        EXPECT_EQ(tool.imageExists(loose), loose);
    }
    // From here on the lab's folder is known. The failed request for "tree.png" above must not be
    // remembered, since the same name has to succeed below.
    LabFolder labFolder(lab);
    EXPECT_EQ(tool.imageExists("both.png"), jovString(lab) + "/images/both.png");
    EXPECT_EQ(tool.imageExists(""), jovString());
    EXPECT_EQ(tool.imageExists("none.png"), jovString());
    // The path is recorded when the image is loaded; until then it is empty, though the file could
    // be found.
    EXPECT_EQ(tool.getImagePathForImage("tree.png"), jovString());

    QImage *tree = tool.getImage("tree.png");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->size(), QSize(4, 6));
    EXPECT_EQ(tree->format(), QImage::Format_ARGB32);
    EXPECT_EQ(tool.getImagePathForImage("tree.png"), shared);
    // The second request does not touch the disk.
    ASSERT_TRUE(QFile::remove(shared.toQString()));
    EXPECT_EQ(tool.getImage("tree.png"), tree);

    // Without a second argument the image is stored under the name it was asked for; with one, as
    // for "dot", it is stored under that.
    QImage *cell = tool.loadImage("cell.png");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(tool.getImage("cell.png"), cell);
    EXPECT_EQ(tool.getImagePathForImage("cell.png"), own);
    QImage *named = tool.loadImage(loose, "dot");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(tool.getImagePathForImage("dot"), loose);
    EXPECT_EQ(tool.getImage("none.png"), nullptr);
    EXPECT_EQ(tool.loadImage("none.png", "dot"), nullptr);
    EXPECT_EQ(tool.getImage("dot"), named);

    // A file that is no image loads nothing and keeps the older image.
    QFile broken(dir.path() + "/broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    EXPECT_EQ(tool.loadImage(jovString(broken.fileName()), "dot"), nullptr);
    EXPECT_EQ(tool.getImage("dot"), named);

    // Taken out, the image is the caller's; the next request loads it again.
    QImage *taken = tool.removeImage("cell.png");
    EXPECT_EQ(taken, cell);
    EXPECT_EQ(tool.removeImage("cell.png"), nullptr);
    EXPECT_EQ(tool.getImagePathForImage("cell.png"), own);
    QImage *again = tool.getImage("cell.png");
    ASSERT_NE(again, nullptr);
    // The comparison means something because the old image still exists: had it been deleted
    // first, the new one could have got the same address.
    EXPECT_NE(again, taken);
    jovGraphicsTool::deleteImage(taken);
    jovGraphicsTool::deleteImage(nullptr);

    tool.addImage("made", new QImage(solid(5, 5, Qt::black)));
    EXPECT_EQ(tool.getImagePathForImage("made"), jovString());
    // Clearing drops the recorded paths as well, unlike taking out a single image, whose path
    // stays.
    tool.clearImages();
    EXPECT_EQ(tool.getImagePathForImage("dot"), jovString());
    EXPECT_EQ(tool.getImage("made"), nullptr);
    EXPECT_EQ(tool.getImage("tree.png"), nullptr); // its file is gone
}

// A picture file cut off half-way, as an interrupted copy leaves it.
jovString truncatedPicture(const QString &path)
{
    const jovString written = writeImage(path, solid(40, 40, Qt::blue));
    QFile file(path);
    // ReadWrite keeps the contents, where WriteOnly alone would empty the file before it is
    // halved. The check is an EXPECT because an ASSERT returns without a value, which a function
    // with a result cannot do.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2));
    return written;
}

TEST(GraphicsToolStoreTest, ATruncatedPictureIsNamedOnceAndInDevelopmentModeAlerted)
{
    QTemporaryDir dir;
    const jovString snail = truncatedPicture(dir.path() + "/snail.png");
    jovGraphicsTool tool;
    AlertRecorder alerts;
    const std::string named = "Picture file cannot be read (damaged or not a picture): ";
    testing::internal::CaptureStderr();
    EXPECT_EQ(tool.loadImage(snail, "snail"), nullptr);
    EXPECT_EQ(tool.getImage(snail), nullptr); // looked up again: not named again
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, HasSubstr(named + snail.toCString() + "\n"));
    // The first and the last find are at the same place if the text occurs once; the check above
    // has made sure that it occurs at all.
    EXPECT_EQ(printed.find(named), printed.rfind(named));
    EXPECT_TRUE(alerts.alerts.empty());

    // In development mode an alert names the file too.
    const jovString duckweed = truncatedPicture(dir.path() + "/duckweed.png");
    // A second file is used, as the first has been named already and would stay silent. The
    // property is shared by the process and is put back before the checks.
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tool.loadImage(duckweed, "duckweed"), nullptr);
    const std::string printedInDevelopment = testing::internal::GetCapturedStderr();
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    EXPECT_THAT(printedInDevelopment, HasSubstr(named + duckweed.toCString()));
    EXPECT_THAT(alerts.alerts, ElementsAre("|" + named + duckweed.toCString()));
}

TEST(GraphicsToolStoreTest, ImageSizesFollowTheStore)
{
    jovGraphicsTool tool;
    QImage image(3, 4, QImage::Format_ARGB32);
    EXPECT_EQ(jovGraphicsTool::getImageSize(&image), jovPosition(3, 4));
    EXPECT_EQ(jovGraphicsTool::getImageSize(static_cast<const QImage *>(nullptr)), jovPosition(0, 0));

    EXPECT_EQ(tool.getImageSize("x"), jovPosition(0, 0));
    tool.addImage("x", new QImage(image));
    EXPECT_EQ(tool.getImageSize("x"), jovPosition(3, 4));
    // A new image under a used name takes the place of the old one, so a size remembered from
    // before would be wrong here.
    tool.addImage("x", new QImage(7, 2, QImage::Format_ARGB32));
    EXPECT_EQ(tool.getImageSize("x"), jovPosition(7, 2));
    // Another tool's image of the same name has its own size.
    jovGraphicsTool other;
    other.addImage("x", new QImage(1, 1, QImage::Format_ARGB32));
    EXPECT_EQ(other.getImageSize("x"), jovPosition(1, 1));
    EXPECT_EQ(tool.getImageSize("x"), jovPosition(7, 2));
    tool.clearImages();
    EXPECT_EQ(tool.getImageSize("x"), jovPosition(0, 0));
}

TEST(GraphicsToolStoreTest, HitTestsReadTheAlphaOfTheCentredImage)
{
    // 10 x 10, centred on (50, 50): its corner at (45, 45); the left half
    // opaque, the right half (with the centre pixel (5, 5)) transparent.
    QImage *image = jovGraphicsTool::createNewImage(10, 10, true);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 5; ++x)
            image->setPixel(x, y, qRgba(0, 0, 0, 255));
    }
    jovGraphicsTool tool;
    tool.addImage("half", image);
    const jovPosition centre(50, 50);
    struct Case
    {
        float x, y;
        bool hit;
    };
    // The pixel is the distance from the corner with its fraction dropped: 54.9 - 45 = 9.9 is row
    // 9, the last one, while 55 gives 10 and is outside. 44.5 gives -0.5, which has to be refused
    // before the fraction is dropped, or it would become column 0 and hit.
    const Case cases[] = {
        {50, 50, false},   // transparent centre pixel
        {46, 46, true},    // opaque
        {45, 45, true},    // the first pixel
        {44.5f, 46, false}, // half a pixel left of the image
        {46, 55, false},   // on the far edge
        {46, 54.9f, true}, // the last row
        {30, 30, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(tool.hitTest(jovPosition(c.x, c.y), "half", centre), c.hit);
        EXPECT_EQ(jovGraphicsTool::hitTest(jovPosition(c.x, c.y), image, centre), c.hit);
    }
    EXPECT_FALSE(tool.hitTest(centre, "missing", centre));
}

// Names that are not in the store are skipped, and the first one found sets the size of the
// result. With none left there is no result.
TEST(GraphicsToolStoreTest, CombinesAndMergesImagesCentred)
{
    jovGraphicsTool tool;
    // The base is stored without an alpha channel, so the ARGB32 format expected of the copy shows
    // that it was converted.
    tool.addImage("base", new QImage(solid(10, 10, Qt::red).convertToFormat(QImage::Format_RGB32)));
    tool.addImage("top", new QImage(solid(4, 4, Qt::blue)));

    EXPECT_EQ(tool.combineImages({}), nullptr);
    EXPECT_EQ(tool.combineImages({"missing"}), nullptr);
    std::unique_ptr<QImage> copy(tool.combineImages({"missing", "base"}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->format(), QImage::Format_ARGB32);
    EXPECT_NE(copy.get(), tool.getImage("base"));

    std::unique_ptr<QImage> both(tool.combineImages({"base", "missing", "top"}));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), QSize(10, 10));
    // The 4 x 4 top starts at (10 - 4) / 2 = 3 and so covers 3 to 6; pixels 2 and 7, just outside,
    // must still be red.
    EXPECT_EQ(QColor(both->pixel(3, 3)), QColor(Qt::blue));
    EXPECT_EQ(QColor(both->pixel(6, 6)), QColor(Qt::blue));
    EXPECT_EQ(QColor(both->pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(both->pixel(7, 7)), QColor(Qt::red));

    QImage base = solid(4, 4, Qt::red);
    const QImage top = solid(2, 2, Qt::blue);
    EXPECT_FALSE(jovGraphicsTool::mergeImages(nullptr, &top));
    EXPECT_FALSE(jovGraphicsTool::mergeImages(&base, nullptr));
    // The base is changed in place. The position given does not move the top: it lands centred,
    // from (4 - 2) / 2 = 1 to 2, and leaves the corner red.
    EXPECT_TRUE(jovGraphicsTool::mergeImages(&base, &top, jovPosition(100, 100)));
    EXPECT_EQ(QColor(base.pixel(1, 1)), QColor(Qt::blue));
    EXPECT_EQ(QColor(base.pixel(0, 0)), QColor(Qt::red));

    EXPECT_EQ(jovGraphicsTool::createNewImage(static_cast<const QImage *>(nullptr)), nullptr);
    std::unique_ptr<QImage> clear(jovGraphicsTool::createNewImage(3, 2, true));
    EXPECT_EQ(clear->size(), QSize(3, 2));
    // A new QImage has undefined contents until it is filled, so the last pixel of the 3 x 2 image
    // is checked too.
    EXPECT_EQ(qAlpha(clear->pixel(2, 1)), 0);
}

TEST(GraphicsToolStoreTest, SavesAndLoadsFoldersOfImages)
{
    QTemporaryDir dir;
    const jovString folder = jovString(dir.path()) + "/f/sub";
    QImage x = solid(2, 3, Qt::red);
    QImage y = solid(4, 1, Qt::blue);
    jovString log;
    jovTools::jovStringOutputStream out(&log, false);
    // Neither f nor f/sub exists yet, so saving must create both. The map holds plain pointers to
    // local images, which stay with the test.
    ASSERT_TRUE(jovGraphicsTool::saveImageMap({{"x", &x}, {"y", &y}}, folder, "png", false, &out));
    EXPECT_TRUE(QFileInfo::exists(folder.toQString() + "/x.png"));
    EXPECT_TRUE(QFileInfo::exists(folder.toQString() + "/y.png"));
    EXPECT_TRUE(jovGraphicsTool::saveImageMap({}, folder, "png", false, nullptr));

    // The loaded images belong to the caller, who deletes them. The map is sorted by name, so "x"
    // comes first.
    std::map<jovString, QImage *> loaded;
    EXPECT_TRUE(jovGraphicsTool::loadImageMap(&loaded, folder, "png", &out));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.begin()->first, jovString("x"));
    EXPECT_EQ(loaded.begin()->second->size(), QSize(2, 3));
    EXPECT_EQ(loaded.rbegin()->first, jovString("y"));
    EXPECT_THAT(log.toCString(), HasSubstr("Image loaded: " + std::string(folder.toCString()) + "/x.png\n"));
    for (auto &entry : loaded)
        delete entry.second;
    // Without this the two old entries, now dangling, could satisfy the count of two after the
    // next load.
    loaded.clear();

    // A file that cannot be read is reported and the others still load.
    QFile broken(folder.toQString() + "/z.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    log = jovString();
    EXPECT_FALSE(jovGraphicsTool::loadImageMap(&loaded, folder, "png,jpg", &out));
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_THAT(log.toCString(), HasSubstr("\tERROR: Image failed to load: " + std::string(folder.toCString()) + "/z.png\n"));
    for (auto &entry : loaded)
        delete entry.second;

    // A folder that cannot be made writes nothing; an image that cannot be
    // written is reported, the others are still written.
    const jovString blocked = jovString(dir.path()) + "/f/sub/x.png/inside";
    // x.png is a file, so no folder can be made below it.
    EXPECT_FALSE(jovGraphicsTool::saveImageMap({{"x", &x}}, blocked, "png", false, &out));
    log = jovString();
    QImage empty;
    // "a" holds a null image, which Qt refuses to save. It sorts before "b", so b.png is there
    // only if the loop went on after the failure.
    EXPECT_FALSE(jovGraphicsTool::saveImageMap({{"a", &empty}, {"b", &y}}, folder, "png", false, &out));
    EXPECT_THAT(log.toCString(), HasSubstr("ERROR: Failed to save: " + std::string(folder.toCString()) + "/a.png\n"));
    EXPECT_TRUE(QFileInfo::exists(folder.toQString() + "/b.png"));
}

// Tools made with true register themselves in a static pointer; a tool made without it leaves the
// pointer alone.
TEST(GraphicsToolTest, TheLatestToolMadeGlobalIsTheGlobalTool)
{
    // Holds only if no earlier test in this process left a global tool alive.
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
    {
        jovGraphicsTool first(true);
        EXPECT_EQ(jovGraphicsTool::sGraphicsTool, &first);
        {
            jovGraphicsTool plain;
            EXPECT_EQ(jovGraphicsTool::sGraphicsTool, &first);
            jovGraphicsTool second(true);
            EXPECT_EQ(jovGraphicsTool::sGraphicsTool, &second);
        }
        // When "second" goes, the pointer becomes null and does not return to "first", although
        // that one still lives.
        EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
    }
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
}

} // namespace
