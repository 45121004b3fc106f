// One refresh of a 400-pixel magnifier at twofold enlargement over a
// 1,200 x 800 lab window, against a plain grab of the same area of the same
// window and one scaling of it to the same size, in the same run (target
// within 1.5x). Prints the ratio (magnifier / plain, the fastest of the
// repetitions of each).
#include "jovTools/ui/jovSpeech.h"
#include "ui/access/Loupe.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr int kRepetitions = 10;
constexpr int kSize = 400;
constexpr float kMagnification = 2.0f;

// A lab window stand-in: stripes and a grid of child panels.
class LabWindow : public QWidget
{
public:
    LabWindow()
    {
        setGeometry(0, 0, 1200, 800);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 6; ++column) {
                auto *panel = new Panel(this);
                panel->setGeometry(column * 200 + 10, row * 200 + 10, 180, 180);
            }
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 20)
            painter.fillRect(x, 0, 10, height(), QColor(40, 120, 200));
    }

    class Panel : public QWidget
    {
    public:
        using QWidget::QWidget;
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(240, 230, 200));
            painter.drawEllipse(rect().adjusted(20, 20, -20, -20));
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Duckweed"));
        }
    };
};

// Says nothing: the magnifier's spoken notes cost nothing here.
class SilentEngine : public jovTools::jovSpeechEngine
{
public:
    void say(const QString &) override {}
    void stop() override {}
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return {}; }
    QString currentVoiceName() const override { return QString(); }
    void selectVoice(int) override {}
};

LabWindow *window()
{
    static LabWindow *made = [] {
        auto *w = new LabWindow();
        w->show();
        QCursor::setPos(w->mapToGlobal(QPoint(600, 400)));
        return w;
    }();
    return made;
}

void BM_LoupeRefresh(benchmark::State &state)
{
    LabWindow *target = window();
    vornik::Loupe loupe(target, kSize, kSize, kMagnification);
    loupe.openLoupe();
    for (auto _ : state) {
        loupe.updateLoupe();
        benchmark::DoNotOptimize(loupe.picture().constBits());
    }
    loupe.closeLoupe();
}

void BM_PlainGrabAndScale(benchmark::State &state)
{
    LabWindow *target = window();
    const QPoint centre = target->mapFromGlobal(QCursor::pos());
    const int side = int(kSize / kMagnification);
    const QRect area(centre.x() - side / 2, centre.y() - side / 2, side, side);
    for (auto _ : state) {
        const QImage picture =
            target->grab(area).toImage().scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

BENCHMARK(BM_LoupeRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainGrabAndScale)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv, {{"magnifier refresh", "BM_LoupeRefresh", "BM_PlainGrabAndScale"}}, benchratio::Clock::Cpu,
        {[] {
             jovTools::jovSpeech::setEngineMaker(
                 [] { return static_cast<jovTools::jovSpeechEngine *>(new SilentEngine()); });
         },
         nullptr});
}
