// Painting a view through the view host against a plain painter loop, both
// into a 1000 x 800 offscreen image in the same run: a background of 64 x 64
// tiles covering the view and 1,000 smart images (two pictures, no
// captions) at fixed random places. Prints the ratio (view host / plain
// loop, the fastest of five runs of each); the target is 1.5 at most.
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/xml/jovXMLElement.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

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
using jovTools::jovSmartImage;
using jovTools::jovString;
using jovTools::jovView;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kImages = 1000;
constexpr int kTile = 64;

struct Scene
{
    std::unique_ptr<jovGraphicsTool> tool;
    std::unique_ptr<jovView> view;
    QImage tile;
    QImage pictures[2];
    // Where the plain loop draws each picture: the top-left corners the
    // view's smart images draw them at.
    std::vector<QPoint> corners;
    std::vector<int> which;
};

QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, width, height);
    return image;
}

Scene &scene()
{
    static Scene s = [] {
        Scene made;
        made.tile = QImage(kTile, kTile, QImage::Format_ARGB32);
        made.tile.fill(QColor(200, 220, 180));
        for (int i = 0; i < kTile; i += 8)
            made.tile.setPixelColor(i, i, QColor(90, 120, 60));
        made.pictures[0] = picture(24, 24, QColor(30, 120, 200, 220));
        made.pictures[1] = picture(16, 20, QColor(180, 60, 40, 255));

        made.tool = std::make_unique<jovGraphicsTool>();
        made.tool->addImage("grass.png", new QImage(made.tile));
        made.tool->addImage("fish.png", new QImage(made.pictures[0]));
        made.tool->addImage("stone.png", new QImage(made.pictures[1]));

        made.view = std::make_unique<jovView>(nullptr, made.tool.get(), true);
        made.view->setRect(jovTools::jovRect(0.0f, float(kWidth), 0.0f, float(kHeight)));
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            "<View><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>1000</Width><Height>800</Height></ScreenRect>"
            "<Image><ImageName>grass.png</ImageName><Position><X>0</X><Y>0</Y></Position><Tile>both</Tile>"
            "<HAlign>left</HAlign><VAlign>top</VAlign></Image></View>"));
        made.view->configureWithXML(element.get());

        std::mt19937 random(46);
        std::uniform_real_distribution<float> x(20.0f, float(kWidth - 20));
        std::uniform_real_distribution<float> y(20.0f, float(kHeight - 20));
        for (int i = 0; i < kImages; ++i) {
            auto *image = new jovSmartImage(made.view.get(), jovString(), false);
            const int which = i % 2;
            image->addImage(which ? "stone.png" : "fish.png", jovString(), nullptr);
            image->setPosition(jovPosition(x(random), y(random)), false, false, false);
            const QImage &pic = made.pictures[which];
            const jovPosition centre = image->getImageCenter();
            made.corners.emplace_back(int(centre.x - float((pic.width() + pic.width() % 2) / 2)),
                                      int(centre.y - float((pic.height() + pic.height() % 2) / 2)));
            made.which.push_back(which);
        }
        return made;
    }();
    return s;
}

QImage &target()
{
    static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void paintThroughView(Scene &s)
{
    s.view->render(&target(), QPoint(), QRegion(), QWidget::DrawChildren);
}

void paintPlain(Scene &s)
{
    QPainter painter(&target());
    painter.fillRect(QRect(0, 0, kWidth, kHeight), QColor(229, 229, 229));
    for (int y = 0; y < kHeight; y += kTile) {
        for (int x = 0; x < kWidth; x += kTile)
            painter.drawImage(QPoint(x, y), s.tile);
    }
    for (size_t i = 0; i < s.corners.size(); ++i)
        painter.drawImage(s.corners[i], s.pictures[s.which[i]]);
}

void BM_ViewHost(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        paintThroughView(s);
        benchmark::DoNotOptimize(target().constBits());
    }
}

void BM_PlainPainter(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        paintPlain(s);
        benchmark::DoNotOptimize(target().constBits());
    }
}

// Each is run five times; the fastest run of each is compared, which keeps
// the ratio steady while other work shares the machine.
constexpr int kRepetitions = 5;

BENCHMARK(BM_ViewHost)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainPainter)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv, {{"view host painting (target 1.5)", "BM_ViewHost", "BM_PlainPainter"}}, benchratio::Clock::Cpu,
        {[] {
             // Once each before timing.
             paintThroughView(scene());
             paintPlain(scene());
             // Both ways put the same picture in the image.
             QImage viewed = target().copy();
             paintThroughView(scene());
             viewed = target().copy();
             paintPlain(scene());
             if (viewed != target())
                 std::printf("warning: the two ways painted different pictures\n");
         },
         [] { scene().view.reset(); }});
}
