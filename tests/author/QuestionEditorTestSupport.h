#pragma once
// Helpers of the question editor tests: a chapter folder in a temporary
// place (with the program's question template beside it), scripted answers
// for the editor's boxes and dialogs and for the prompt service, and short
// descriptions of element trees.
#include "author/questions/QuestionEditor.h"
#include "author/questions/QuestionEditorPrompts.h"
#include "author/questions/QuestionFile.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/xml/jovXMLElement.h"

#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace questiontest {

using jovTools::jovString;
using jovTools::jovXMLElement;
using vornik::QuestionEditor;

inline std::string str(const jovString &text)
{
    return std::string(text.toCString(), size_t(text.Length()));
}

inline std::string str(const QString &text)
{
    return text.toStdString();
}

inline std::unique_ptr<jovXMLElement> parseXml(const std::string &text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
}

// The names of an element's children, joined by ","; a comment shows as "#".
inline std::string childNames(const jovXMLElement *element)
{
    std::string names;
    if (!element)
        return "(none)";
    for (const jovXMLElement *child : element->getAllChildren()) {
        if (!names.empty())
            names += ",";
        names += child->getName().StartsWith(jovString("!--")) ? std::string("#") : str(child->getName());
    }
    return names;
}

// Every box the editor showed, with the answers it is to get.
class ScriptedPrompts : public vornik::QuestionEditorPrompts
{
public:
    struct Shown
    {
        QMessageBox::Icon icon;
        std::string title;
        std::string text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        bool hasParent;
    };

    QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override
    {
        shown.push_back({icon, title.toStdString(), text.toStdString(), buttons, defaultButton, parent != nullptr});
        if (answers.empty())
            return QMessageBox::Ok;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QString chooseItem(QWidget *, const QString &title, const QString &label, const QStringList &items, int current,
                       bool editable, bool *ok) override
    {
        itemPrompts.push_back(str(title) + "|" + str(label) + "|" + str(items.join(",")) + "|" +
                              std::to_string(current) + "|" + (editable ? "editable" : "fixed"));
        *ok = !item.isEmpty();
        return item;
    }

    // Answers from texts, in order; none left answers as cancelled.
    QString askText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                    bool *ok) override
    {
        textPrompts.push_back(str(title) + "|" + str(label) + "|" + str(text) + (parent ? "" : "|no parent"));
        *ok = !texts.empty() && texts.front().second;
        QString answer;
        if (!texts.empty()) {
            answer = texts.front().first;
            texts.pop_front();
        }
        return *ok ? answer : QString();
    }

    QString chooseOpenFile(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        filePrompts.push_back(str(caption) + "|" + str(folder) + "|" + str(filter));
        return file;
    }

    int runDialog(QDialog &dialog) override
    {
        ++dialogsRun;
        return dialogAnswer ? dialogAnswer(dialog) : int(QDialog::Rejected);
    }

    // "title / text" of every box shown, in order.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> result;
        for (const Shown &box : shown)
            result.push_back(box.title + " / " + box.text);
        return result;
    }

    std::vector<Shown> shown;
    std::deque<QMessageBox::StandardButton> answers;
    QString item;
    QString file;
    std::function<int(QDialog &)> dialogAnswer;
    int dialogsRun = 0;
    std::vector<std::string> itemPrompts;
    std::deque<std::pair<QString, bool>> texts; // the text, and whether it is confirmed
    std::vector<std::string> textPrompts;
    std::vector<std::string> filePrompts;
};

// Records the prompt service's alerts while it lives.
class AlertRecorder : public jovTools::jovPromptSink
{
public:
    AlertRecorder() : previous(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~AlertRecorder() override { jovTools::jovPrompt::setSink(previous); }
    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(str(title) + " / " + str(message));
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    std::vector<std::string> alerts;

private:
    jovTools::jovPromptSink *previous;
};

// A folder "labs" holding a chapter (module) folder with its chapter.xml and
// the program's question template in "common/templates".
class ChapterFolder
{
public:
    explicit ChapterFolder(const std::string &chapterXml, const QString &name = QStringLiteral("cell"),
                           bool withTemplate = true)
        : labs(root.filePath(QStringLiteral("labs"))), module(labs + "/" + name),
          file(module + "/instructions_source/chapter.xml")
    {
        EXPECT_TRUE(testsupport::writeAll(file, QByteArray::fromStdString(chapterXml)));
        if (withTemplate) {
            EXPECT_TRUE(testsupport::writeAll(templateFile(),
                                              testsupport::readAll(QStringLiteral(VORNIK_SOURCE_DIR) +
                                                                   "/labs/common/templates/QuestionEditorTemplate.xml")));
        }
    }
    QString templateFile() const { return labs + "/common/templates/QuestionEditorTemplate.xml"; }
    QByteArray text() const { return testsupport::readAll(file); }
    QByteArray backup() const { return testsupport::readAll(file + ".bak"); }
    bool hasBackup() const { return QFileInfo::exists(file + ".bak"); }
    // The chapter's root element as the file holds it now.
    std::unique_ptr<jovXMLElement> read() const
    {
        return std::unique_ptr<jovXMLElement>(jovXMLElement::readFromFile(jovString(file)));
    }

    QTemporaryDir root;
    QString labs;
    QString module;
    QString file;
};

// An editor opened on a chapter, answering through scripted prompts.
struct OpenEditor
{
    explicit OpenEditor(const ChapterFolder &chapter)
    {
        editor.setPrompts(&prompts);
        opened = editor.configurePickerForChapter(jovString(chapter.module));
    }
    ~OpenEditor() { editor.setPrompts(nullptr); }

    QTreeWidget *tree() const { return editor.questionTree(); }
    // The row of a group (by position) or of a question in it.
    QTreeWidgetItem *groupRow(int group) const { return tree()->topLevelItem(group); }
    QTreeWidgetItem *questionRow(int group, int question) const { return groupRow(group)->child(question); }
    void select(QTreeWidgetItem *row) const { tree()->setCurrentItem(row); }

    // A widget of a panel, by the panel's form name and the widget's object name.
    template <class T>
    T *widget(const char *panel, const char *name) const
    {
        QWidget *form = editor.findChild<QWidget *>(QString::fromLatin1(panel));
        T *found = form ? form->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << panel << "/" << name;
        return found;
    }
    template <class T>
    T *picker(const char *name) const { return widget<T>("QuestionPickerWidget", name); }
    template <class T>
    T *numerical(const char *name) const { return widget<T>("QuestionNumericalWidget", name); }
    template <class T>
    T *trueFalse(const char *name) const { return widget<T>("QuestionTrueFalseWidget", name); }
    template <class T>
    T *multipleChoice(const char *name) const { return widget<T>("QuestionMultipleChoiceWidget", name); }
    template <class T>
    T *essay(const char *name) const { return widget<T>("QuestionEssayWidget", name); }

    // Opens a question by selecting its row and pressing "Edit".
    bool open(int group, int question)
    {
        select(questionRow(group, question));
        picker<QPushButton>("editQuestionButton")->click();
        return editor.openQuestion() != nullptr;
    }

    ScriptedPrompts prompts;
    QuestionEditor editor;
    bool opened = false;
};

// A chapter whose one group holds the given questions (XML text of each).
inline std::string chapterWithQuestions(const std::vector<std::string> &questions)
{
    std::string text = "<chapter><series>demo</series><Questions><segment><QuestionGroup><Id>G</Id>";
    for (const std::string &question : questions)
        text += question;
    text += "</QuestionGroup></segment></Questions></chapter>\n";
    return text;
}

} // namespace questiontest
