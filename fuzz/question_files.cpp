// The question editor must survive any chapter file: it opens the chapter,
// fills its picker, opens every question in the panel of its kind, writes
// the panel back into the question and saves, and a save leaves no
// temporary file behind. Every box is answered at once (Save where offered,
// cancel elsewhere), so nothing waits for a person.
//
// Run: build-fuzz/fuzz/fuzz_question_files -close_fd_mask=1 -max_total_time=60 <work corpus>
// (an empty work corpus is seeded with the tests' chapter and the program's question template).
#include "FuzzSeeds.h"

#include "author/questions/QuestionEditor.h"
#include "author/questions/QuestionEditorPrompts.h"
#include "author/questions/QuestionFile.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

class SilentPrompts : public vornik::QuestionEditorPrompts
{
public:
    QMessageBox::StandardButton showMessage(QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton) override
    {
        return buttons.testFlag(QMessageBox::Save) ? QMessageBox::Save : QMessageBox::Ok;
    }
    QString chooseItem(QWidget *, const QString &, const QString &, const QStringList &, int, bool, bool *ok) override
    {
        *ok = false;
        return QString();
    }
    QString askText(QWidget *, const QString &, const QString &, const QString &, bool *ok) override
    {
        *ok = false;
        return QString();
    }
    QString chooseOpenFile(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    int runDialog(QDialog &) override { return QDialog::Rejected; }
};

class SilentAlerts : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovTools::jovString &, const jovTools::jovString &) override { return true; }
    bool askYesNo(const jovTools::jovString &, const jovTools::jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
};

QTemporaryDir &workFolder()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    return *folder;
}

const char *const kTemplate = "labs/common/templates/QuestionEditorTemplate.xml";

void collectQuestions(jovTools::jovXMLElement *root, std::vector<jovTools::jovXMLElement *> *questions)
{
    jovTools::jovXMLElement *all = root ? root->getFirstChild("Questions") : nullptr;
    if (!all)
        return;
    for (jovTools::jovXMLElement *segment : vornik::QuestionFile::segmentsOf(all)) {
        for (jovTools::jovXMLElement *group : segment->getChildren(jovTools::jovString("QuestionGroup"))) {
            for (jovTools::jovXMLElement *question : group->getChildren(jovTools::jovString("Question")))
                questions->push_back(question);
        }
    }
}

} // namespace

// The font library keeps what it reads at start-up for the process's life.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    new QApplication(appArgc, appArgv);
    static SilentAlerts alerts;
    jovTools::jovPrompt::setSink(&alerts);

    fuzzseeds::seedFromSources(*argc, *argv,
                               {"tests/fixtures/author/reed_marsh/instructions_source/chapter.xml", kTemplate});
    const QString work = workFolder().path();
    QDir().mkpath(work + "/labs/common/templates");
    QFile::copy(fuzzseeds::sourcePath(kTemplate), work + "/" + kTemplate);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString module = workFolder().path() + QStringLiteral("/labs/chapter");
    const QString file = module + QStringLiteral("/instructions_source/chapter.xml");
    QDir(module).removeRecursively();
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile chapter(file);
        if (!chapter.open(QIODevice::WriteOnly))
            return 0;
        chapter.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    SilentPrompts prompts;
    vornik::QuestionEditor editor;
    editor.setPrompts(&prompts);
    if (editor.configurePickerForChapter(jovTools::jovString(module))) {
        std::vector<jovTools::jovXMLElement *> questions;
        collectQuestions(editor.chapter(), &questions);
        for (jovTools::jovXMLElement *question : questions) {
            if (!editor.configureQuestion(question))
                continue;
            editor.updateQuestionXmlFromUi();
            editor.onChangesMade();
            editor.onBackButton(); // asks to save: answered Save
        }
        editor.saveChapterXML();
        if (QFileInfo::exists(file + QStringLiteral(".tmp")))
            __builtin_trap(); // a save left its temporary file
    }
    editor.setPrompts(nullptr);
    return 0;
}
