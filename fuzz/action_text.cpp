// Reading action text must survive any text: as a lab's action, as a text
// performed (which may ask for link form itself) and as a page's link, it is
// read or refused as a whole, never crashes, and costs time in proportion to
// its length (also when the input is repeated to 16 KB). And the builder's
// text holds: values the input gives, built into a text, read back exactly
// in each of those ways.
//
// The input is the text. Its bytes, cut at each NUL into at most four pieces,
// are also the values built into "action=fuzz*a=..*b=..".
//
// Run: build-fuzz/fuzz/fuzz_action_text -max_len=65536 -max_total_time=120 <work corpus>
// (an empty work corpus is seeded with the action texts of the guide's
// examples and of the demo lab: its XML files and its pages' links).
#include "FuzzSeeds.h"

#include "action/Action.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/values/jovDataHolder.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTextStream>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using jovTools::jovString;

namespace {

// Far more than a linear reading takes, even with the sanitizer, and far
// less than a reading that compares a long mark at every byte.
constexpr double kSecondsPerByte = 20e-6;
constexpr double kSecondsAtLeast = 0.2;
// The length each input is also read at, repeated.
constexpr size_t kRepeatedBytes = 1 << 14;

void failWith(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s (%d bytes): %.200s\n", what, text.size(), text.constData());
    std::abort();
}

// The action texts in a file: each text from "action=" up to the end of its
// line, attribute or element text, with a link's "vornik?" before it.
void addTexts(const QString &content, std::vector<QByteArray> *texts)
{
    static const QRegularExpression pattern(QStringLiteral("(vornik\\?)?action=[^\"'<>\\n`]*"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(content);
    while (it.hasNext())
        texts->push_back(it.next().captured(0).toUtf8());
}

void seed(int argc, char **argv)
{
    std::vector<QByteArray> texts;
    const QStringList roots = {fuzzseeds::sourcePath("labs"), fuzzseeds::sourcePath("docs/authoring.md")};
    for (const QString &root : roots) {
        QStringList files;
        if (QFileInfo(root).isDir()) {
            QDirIterator it(root, {"*.xml", "*.html"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        } else {
            files << root;
        }
        for (const QString &path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                addTexts(QString::fromUtf8(file.readAll()), &texts);
        }
    }
    int n = 0;
    for (const QByteArray &text : texts)
        fuzzseeds::seedBytes(argc, argv, QStringLiteral("action_%1").arg(n++), text);
}

// The text read in one way; aborts when reading it takes far longer than its
// length allows, each of three times (once may be a busy machine).
jovTools::actionwords::Reading timedRead(const jovString &text, bool urlForm, bool linkForm)
{
    const double allowed = kSecondsAtLeast + kSecondsPerByte * text.Length();
    for (int attempt = 0;; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        jovTools::actionwords::Reading reading = jovTools::actionwords::read(text, urlForm, linkForm);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds <= allowed)
            return reading;
        if (attempt == 2)
            failWith("reading took far longer than the text's length allows", text.toByteArray());
    }
}

void checkBuiltText(const std::vector<QByteArray> &values)
{
    static const char *const keys[] = {"a", "b", "c", "d"};
    vornik::ActionText built("fuzz");
    for (size_t i = 0; i < values.size(); ++i)
        built.arg(keys[i], jovString(values[i]));
    const jovString &text = built.text();
    // as a lab's action, as a performed text, as a page's link
    const bool ways[][2] = {{false, false}, {true, false}, {true, true}};
    for (const auto &way : ways) {
        const jovTools::actionwords::Reading reading = timedRead(text, way[0], way[1]);
        if (!reading.refusal.IsEmpty())
            failWith("the builder's text is refused", text.toByteArray());
        std::unique_ptr<vornik::Action, void (*)(vornik::Action *)> action(
            way[0] ? vornik::Action::readUrl(text, way[1]) : nullptr, &vornik::Action::dispose);
        vornik::Action::ArgumentMap arguments;
        for (const jovTools::actionwords::Argument &argument : reading.arguments)
            arguments[argument.key] = argument.value;
        if (arguments[jovString("action")] != jovString("fuzz"))
            failWith("the builder's text names another action", text.toByteArray());
        if (arguments.size() != values.size() + 1)
            failWith("the builder's text holds another argument", text.toByteArray());
        for (size_t i = 0; i < values.size(); ++i) {
            const jovString read = vornik::Action::argumentValueOf(arguments[jovString(keys[i])], false);
            if (read != jovTools::jovDataHolder::inertText(jovString(values[i])))
                failWith("a built value reads back otherwise", text.toByteArray());
            if (action && action->getArgumentValue(keys[i], false) != read)
                failWith("the action reads a built value otherwise", text.toByteArray());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    seed(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const jovString text(bytes);
    const bool ways[][2] = {{false, false}, {true, false}, {true, true}};
    for (const auto &way : ways) {
        const jovTools::actionwords::Reading reading = timedRead(text, way[0], way[1]);
        if (!reading.refusal.IsEmpty() && !reading.arguments.empty())
            failWith("a refused text keeps arguments", bytes);
        if (way[0]) {
            vornik::Action::dispose(vornik::Action::readUrl(text, way[1]));
            jovTools::actionwords::holdsArgument(text, "queue", way[1]);
        }
    }
    // The same text many times over: a reading whose cost grows faster than
    // the text shows here.
    if (size > 0) {
        QByteArray repeated;
        repeated.reserve(int(kRepeatedBytes + size));
        while (repeated.size() < int(kRepeatedBytes))
            repeated.append(bytes);
        for (const auto &way : ways)
            timedRead(jovString(repeated), way[0], way[1]);
    }
    std::vector<QByteArray> values;
    for (const QByteArray &piece : bytes.split('\0')) {
        if (values.size() == 4)
            break;
        values.push_back(piece);
    }
    checkBuiltText(values);
    return 0;
}
