// Painting a sequence strip of 10,000 letters into a 200-pixel-wide image,
// against a plain painter loop that draws only the letters that fit, in the
// same run (target within 2x). Prints the ratio (strip / plain, the fastest
// of the repetitions of each).
#include "jovTools/ui/jovGraphicsTool.h"
#include "ui/infowindow/SequenceView.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kLetters = 10000;
constexpr int kWidth = 200;
constexpr int kHeight = 30;
constexpr int kRepetitions = 10;

QByteArray letters()
{
    QByteArray text;
    for (int i = 0; i < kLetters; ++i)
        text.append("ACGT"[i % 4]);
    return text;
}

void BM_StripPaint(benchmark::State &state)
{
    jovTools::jovGraphicsTool tool;
    vornik::SequenceView strip(nullptr, &tool, jovTools::jovColor(0.2f, 0.8f, 0.2f), jovTools::jovColor(0.3f, 0.3f, 0.3f));
    strip.setRect(jovTools::jovRect(0.0f, float(kWidth), 0.0f, float(kHeight)));
    strip.setSequence(jovTools::jovString(letters()), -1);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        strip.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PlainPaint(benchmark::State &state)
{
    const QByteArray text = letters();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const QFont font;
    const QFontMetrics metrics(font);
    const int cellW = metrics.horizontalAdvance('G');
    const int current = kLetters / 2;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        const int reach = kWidth / 2 / std::max(cellW, 1) + 1;
        for (int j = std::max(0, current - reach); j <= std::min(kLetters - 1, current + reach); ++j) {
            const QRect cell((j - current) * cellW + kWidth / 2 - cellW / 2, 0, cellW, kHeight);
            painter.drawText(cell, Qt::AlignCenter, QString(QChar(text.at(j))));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_StripPaint)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainPaint)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Prints the usual table, then the ratio of the fastest CPU times.

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(argc, argv, {{"strip paint", "BM_StripPaint", "BM_PlainPaint"}});
}
