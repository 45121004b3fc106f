// 30,000 short lines put into a one-line text field, against the same text
// put into a field of several lines, in the same run (target within 3x): set
// as the lab's text, set as a page's, and pasted by the student's key (a drop
// and a middle click go in as a paste does). Each pass lays the field out
// whole and paints it. Prints the ratios (one line / several lines, the
// fastest of the repetitions of each).
#include "jovTools/ui/jovTextEdit.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QTextDocument>

#include <memory>
#include <string>

namespace {

constexpr int kLines = 30000;
constexpr int kRepetitions = 5;

std::string lines()
{
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += "pond " + std::to_string(i) + "\tday " + std::to_string(i % 365) + "\n";
    return text;
}

const std::string &shortLines()
{
    static const std::string text = lines();
    return text;
}

std::unique_ptr<jovTools::jovTextEdit> field(bool multiLine)
{
    auto edit = std::make_unique<jovTools::jovTextEdit>(nullptr, nullptr, jovTools::jovString(), false, multiLine);
    edit->resize(300, multiLine ? 120 : 24);
    return edit;
}

// What the student sees of it: laid out whole, and painted.
void layOutAndPaint(jovTools::jovTextEdit &edit, QImage &image)
{
    benchmark::DoNotOptimize(edit.document()->documentLayout()->documentSize());
    edit.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void setText(benchmark::State &state, bool multiLine, bool pages)
{
    const std::unique_ptr<jovTools::jovTextEdit> edit = field(multiLine);
    const jovTools::jovString text(shortLines().c_str());
    QImage image(edit->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        edit->setText(text, pages);
        layOutAndPaint(*edit, image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(shortLines().size()));
}

void paste(benchmark::State &state, bool multiLine)
{
    const std::unique_ptr<jovTools::jovTextEdit> edit = field(multiLine);
    QApplication::clipboard()->setText(QString::fromStdString(shortLines()));
    QImage image(edit->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        edit->setText(jovTools::jovString());
        QKeyEvent keys(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(edit.get(), &keys);
        layOutAndPaint(*edit, image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(shortLines().size()));
}

void BM_SetOneLine(benchmark::State &state) { setText(state, false, false); }
void BM_SetLines(benchmark::State &state) { setText(state, true, false); }
void BM_PageSetOneLine(benchmark::State &state) { setText(state, false, true); }
void BM_PageSetLines(benchmark::State &state) { setText(state, true, true); }
void BM_PasteOneLine(benchmark::State &state) { paste(state, false); }
void BM_PasteLines(benchmark::State &state) { paste(state, true); }

BENCHMARK(BM_SetOneLine)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_SetLines)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PageSetOneLine)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PageSetLines)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PasteOneLine)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PasteLines)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(argc, argv,
                                                     {{"lab's set, one line", "BM_SetOneLine", "BM_SetLines"},
                                                      {"page's set, one line", "BM_PageSetOneLine", "BM_PageSetLines"},
                                                      {"paste, one line", "BM_PasteOneLine", "BM_PasteLines"}});
}
