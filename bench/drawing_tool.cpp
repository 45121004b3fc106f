// Drawing through the drawing tool against a plain painter loop, both into a
// 1000 x 1000 image in the same run: 10,000 short texts in three named fonts
// (the font changing every few texts) and 10,000 images by name (two
// alternating names), at the same places. Prints each ratio (tool / plain,
// the fastest of five runs of each).
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using jovTools::jovGraphicsTool;
using jovTools::jovPosition;
using jovTools::jovString;

namespace {

constexpr int kCount = 10000;
constexpr int kSize = 1000;
const char *const kFonts[] = {"caption", "body", "note"};
const char *const kImages[] = {"leaf.png", "seed.png"};

struct Scene
{
    std::vector<jovString> texts;
    std::vector<QString> nativeTexts; // the same texts as the plain loop holds them
    std::vector<int> fonts;           // index into kFonts
    std::vector<jovPosition> textPlaces;
    std::vector<jovPosition> imagePlaces;
    QImage images[2];
    std::unique_ptr<jovGraphicsTool> tool;
    jovTools::jovFontConfig configs[3];
    // The names as a view holds them.
    jovString fontNames[3];
    jovString imageNames[2];
};

Scene &scene()
{
    static Scene s = [] {
        Scene made;
        std::mt19937 random(45);
        std::uniform_real_distribution<float> place(0.0f, float(kSize - 40));
        int font = 0;
        for (int i = 0; i < kCount; ++i) {
            if (i % 7 == 0)
                font = int(random() % 3);
            const jovString text = jovString("N") + jovString::stringFromInt(i % 500) + " t=" + jovString::stringFromInt(i);
            made.texts.push_back(text);
            made.nativeTexts.push_back(text.toQString());
            made.fonts.push_back(font);
            made.textPlaces.emplace_back(place(random), place(random));
            made.imagePlaces.emplace_back(place(random), place(random));
        }
        made.images[0] = QImage(16, 16, QImage::Format_ARGB32);
        made.images[0].fill(QColor(30, 160, 40, 200));
        made.images[1] = QImage(11, 9, QImage::Format_ARGB32);
        made.images[1].fill(QColor(150, 90, 20, 255));

        made.tool = std::make_unique<jovGraphicsTool>();
        std::unique_ptr<jovTools::jovXMLElement> fonts(jovTools::jovXMLElement::createFromString(
            "<Interface>"
            "<Font><Name>caption</Name><Family>Helvetica</Family><Point>14</Point><Bold>true</Bold>"
            "<Color><R>0.2</R><G>0.2</G><B>0.6</B></Color></Font>"
            "<Font><Name>body</Name><Family>Helvetica</Family><Point>11</Point></Font>"
            "<Font><Name>note</Name><Family>Helvetica</Family><Point>9</Point><Italic>true</Italic>"
            "<Color><R>0.5</R><G>0</G><B>0</B></Color></Font>"
            "</Interface>"));
        made.tool->loadFontsFromXML(fonts.get());
        for (int i = 0; i < 2; ++i)
            made.tool->addImage(kImages[i], new QImage(made.images[i]));
        for (int i = 0; i < 3; ++i) {
            made.fontNames[i] = kFonts[i];
            made.tool->getFontConfig(kFonts[i], &made.configs[i]);
        }
        for (int i = 0; i < 2; ++i)
            made.imageNames[i] = kImages[i];
        return made;
    }();
    return s;
}

QImage &target()
{
    static QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void toolTexts(jovGraphicsTool &tool, const Scene &s)
{
    for (int i = 0; i < kCount; ++i)
        tool.drawText(s.texts[i], s.textPlaces[i], s.fontNames[s.fonts[i]], jovTools::jovAlignLeft,
                      jovTools::jovAlignTop);
}

void toolImages(jovGraphicsTool &tool, const Scene &s)
{
    for (int i = 0; i < kCount; ++i)
        tool.drawImage(s.imagePlaces[i], s.imageNames[i % 2]);
}

// What a program drawing with the painter alone does: one font object and
// one metrics object per font, the font and pen set only when the font
// changes, each text measured and drawn into its rectangle, each image drawn
// centred.
struct PlainFonts
{
    std::vector<QFont> fonts;
    std::vector<QFontMetrics> metrics;
    std::vector<QColor> colours;
};

PlainFonts &plainFonts()
{
    static PlainFonts p = [] {
        PlainFonts made;
        for (const jovTools::jovFontConfig &config : scene().configs) {
            made.fonts.push_back(config.toNativeFont());
            made.metrics.emplace_back(made.fonts.back());
            made.colours.push_back(config.color.toNativeColor());
        }
        return made;
    }();
    return p;
}

void plainTexts(QPainter &painter, const Scene &s)
{
    const PlainFonts &p = plainFonts();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextExpandTabs;
    int current = -1;
    for (int i = 0; i < kCount; ++i) {
        const int font = s.fonts[i];
        if (font != current) {
            painter.setFont(p.fonts[font]);
            painter.setPen(p.colours[font]);
            current = font;
        }
        const QString &text = s.nativeTexts[i];
        const QFontMetrics &metrics = p.metrics[font];
        painter.drawText(QRect(int(s.textPlaces[i].x), int(s.textPlaces[i].y), metrics.horizontalAdvance(text),
                               metrics.height()),
                         flags, text);
    }
}

void plainImages(QPainter &painter, const Scene &s)
{
    for (int i = 0; i < kCount; ++i) {
        const QImage &image = s.images[i % 2];
        const int cx = (image.width() + image.width() % 2) / 2;
        const int cy = (image.height() + image.height() % 2) / 2;
        painter.drawImage(QPoint(int(s.imagePlaces[i].x - cx), int(s.imagePlaces[i].y - cy)), image);
    }
}

void BM_ToolTextsAndImages(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        target().fill(Qt::white);
        s.tool->startDrawingToImage(&target());
        toolTexts(*s.tool, s);
        toolImages(*s.tool, s);
        s.tool->endDrawingToImage(&target());
    }
}

void BM_PlainTextsAndImages(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        plainTexts(painter, s);
        plainImages(painter, s);
    }
}

void BM_ToolTexts(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        target().fill(Qt::white);
        s.tool->startDrawingToImage(&target());
        toolTexts(*s.tool, s);
        s.tool->endDrawingToImage(&target());
    }
}

void BM_PlainTexts(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        plainTexts(painter, s);
    }
}

void BM_ToolImages(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        target().fill(Qt::white);
        s.tool->startDrawingToImage(&target());
        toolImages(*s.tool, s);
        s.tool->endDrawingToImage(&target());
    }
}

void BM_PlainImages(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        plainImages(painter, s);
    }
}

// Each is run five times; the fastest run of each is compared, which keeps
// the ratio steady while other work shares the machine.
constexpr int kRepetitions = 5;

BENCHMARK(BM_ToolTextsAndImages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainTextsAndImages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_ToolTexts)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainTexts)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_ToolImages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainImages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Prints the usual table, then for each pair the ratio of the fastest CPU
// time per iteration of the tool to that of the plain loop.

} // namespace

int main(int argc, char **argv)
{
    // Fonts and text need the GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Once each before timing: the glyph caches fill for both alike.
    {
        Scene &s = scene();
        s.tool->startDrawingToImage(&target());
        toolTexts(*s.tool, s);
        s.tool->endDrawingToImage(&target());
        QPainter painter(&target());
        plainTexts(painter, s);
    }
    const int result = benchratio::runWithFastestRatios(
        argc, argv, {{"texts and images (target 1.5)", "BM_ToolTextsAndImages", "BM_PlainTextsAndImages"},
                      {"texts", "BM_ToolTexts", "BM_PlainTexts"},
                      {"images", "BM_ToolImages", "BM_PlainImages"}});
    return result;
}
