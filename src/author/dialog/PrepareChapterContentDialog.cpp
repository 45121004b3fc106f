/*
 * Checks the folder fields and the module choice, then starts a chapter run and follows it to its
 * end. A start goes through preRun, and from there either to a combo action carried out on the
 * spot or to startRun, which moves a PrepareChapter to a thread made for it. The worker's signals
 * are queued back to slots on the main thread, in the order they were sent. The flag running spans
 * startRun to onRunEnded, and completed tells a full run from one that stopped early. The wait
 * cursor that preRun turns on is turned off again by onProcessingComplete, onRunEnded or the
 * destructor.
 */
#include "author/dialog/PrepareChapterContentDialog.h"

#include "action/ActionManager.h"
#include "app/runtime/VornikApp.h"
#include "author/prepare/PrepareChapter.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"

#include <ui_PrepareChapterContentDialog.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>

#include <memory>

using jovTools::jovString;

namespace vornik {

namespace {

// The static is built on first use, so a chooser can be installed before any dialog exists. All
// dialogs share it, and an empty function tests as false in chooseFolder.
PrepareChapterContentDialog::FolderChooser &folderChooser()
{
    static PrepareChapterContentDialog::FolderChooser chooser;
    return chooser;
}

PrepareChapterContentDialog::ActionPerformer &actionPerformer()
{
    static PrepareChapterContentDialog::ActionPerformer performer;
    return performer;
}

// An existing folder in its absolute form, or an empty text.
QString existingFolder(const jovString &path)
{
    const QFileInfo info(path.toQString());
    return !path.IsEmpty() && info.isDir() ? info.absoluteFilePath() : QString();
}

// A path that exists and whose last four characters are the name.
bool existsEndingIn(const QString &path, const QString &name)
{
    // The comparison covers just the last four characters, which suits "labs" and "xslt" alike.
    // "/x/labs" and "/x/mylabs" both pass, while "/x/labs/" fails because it ends in "abs/".
    return !path.isEmpty() && QFileInfo::exists(path) && path.right(4) == name;
}

} // namespace

void PrepareChapterContentDialog::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void PrepareChapterContentDialog::setActionPerformer(ActionPerformer performer)
{
    actionPerformer() = std::move(performer);
}

PrepareChapterContentDialog::PrepareChapterContentDialog(QWidget *parent, jovString xsltPath, jovString labsPath)
    : QDialog(parent), ui(new Ui_PrepareChapterContentDialog)
{
    registerAsListener("DazOutput", "ALL_MODELS");
    ui->setupUi(this);
    // The button stays hidden until onProcessingComplete shows it.
    ui->openLogButton->hide();

    ui->xsltPathEdit->setText(existingFolder(xsltPath));
    ui->labsPathEdit->setText(existingFolder(labsPath));
    // Must follow the setting of labsPathEdit, since the list is read from the folder in that
    // field.
    updateModulesComboBox();
    ui->statusMessagesTextEdit->clear();

    connect(ui->browseXslPathButton, &QPushButton::clicked, this,
            &PrepareChapterContentDialog::onBrowseXsltPathButton);
    connect(ui->browseLabsPathButton, &QPushButton::clicked, this,
            &PrepareChapterContentDialog::onBrowseLabsPathButton);
    connect(ui->prepareButtonFull, &QPushButton::clicked, this, &PrepareChapterContentDialog::onPrepareButtonFull);
    connect(ui->makePrintableButton, &QPushButton::clicked, this,
            &PrepareChapterContentDialog::onPrintableInstruxButton);
    connect(ui->openLogButton, &QPushButton::clicked, this, &PrepareChapterContentDialog::onOpenLogButton);
}

// Blocks the main thread until the worker is through. Slots of this dialog still queued at that
// point are dropped by Qt with the dialog, so onRunEnded may not come any more and the cursor has
// to be put back here.
PrepareChapterContentDialog::~PrepareChapterContentDialog()
{
    // The run's end quits its thread directly, so the wait ends with the run.
    if (thread && thread->isRunning())
        thread->wait();
    setWaitCursor(false);
    delete ui;
}

void PrepareChapterContentDialog::listen(ListenerEvent event, void *)
{
    if (!event.isEvent("DazOutput"))
        return;
    // Appends, so earlier messages stay; setStatus, in contrast, replaces the whole text.
    ui->statusMessagesTextEdit->appendPlainText(
        QString::fromLatin1(event.getArgumentValueForKey("Message").toByteArray()));
}

void PrepareChapterContentDialog::updateModulesComboBox()
{
    // Clearing comes before the check, so a labs path that fails it leaves an empty list, and
    // preRun then refuses to start.
    ui->moduleListComboBox->clear();
    const QString labs = ui->labsPathEdit->text();
    if (!existsEndingIn(labs, QStringLiteral("labs")))
        return;
    const QStringList modules = QDir(labs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ui->moduleListComboBox->insertItems(0, modules);
}

// Both ways give an empty text on cancel, which the two browse slots take as "keep the present
// folder".
QString PrepareChapterContentDialog::chooseFolder(const QString &caption)
{
    if (folderChooser())
        return folderChooser()(this, caption);
    return QFileDialog::getExistingDirectory(this, caption, QString(), QFileDialog::ShowDirsOnly);
}

void PrepareChapterContentDialog::onBrowseXsltPathButton(bool)
{
    const QString chosen = chooseFolder(QStringLiteral("Please select the xslt directory"));
    // Only existence is checked here. Whether the name ends in "xslt" is left to preRun, so a
    // wrong folder can be shown but not used.
    if (!chosen.isEmpty() && QFileInfo::exists(chosen))
        ui->xsltPathEdit->setText(chosen);
}

void PrepareChapterContentDialog::onBrowseLabsPathButton(bool)
{
    const QString chosen = chooseFolder(QStringLiteral("Please select the labs directory"));
    if (!chosen.isEmpty() && QFileInfo::exists(chosen)) {
        ui->labsPathEdit->setText(chosen);
        // The modules listed belong to the former labs folder, so the list has to be rebuilt with
        // each change.
        updateModulesComboBox();
    }
}

bool PrepareChapterContentDialog::preRun(jovString startMessage, jovString &modulePathOut)
{
    // The checks go from the XSLT folder to the labs folder to the module, and the first failure
    // ends them with its own message. The wait cursor and modulePathOut are touched only after all
    // three pass. A caller that gets true must see to it that the cursor is turned off later.
    const QString xslt = ui->xsltPathEdit->text();
    if (!existsEndingIn(xslt, QStringLiteral("xslt"))) {
        setStatus(QStringLiteral("Please identify the xslt directory path."));
        return false;
    }
    xsltDir = jovString(xslt);

    const QString labs = ui->labsPathEdit->text();
    if (!existsEndingIn(labs, QStringLiteral("labs"))) {
        setStatus(QStringLiteral("Please identify the labs directory path."));
        return false;
    }

    // An empty choice would name the labs folder itself.
    const QString module = ui->moduleListComboBox->currentText();
    // The labs text ends in "labs" by now, so there is no trailing slash to double: "/x/labs" and
    // "intro" give "/x/labs/intro".
    const QString path = labs + QLatin1Char('/') + module;
    if (module.isEmpty() || !QFileInfo::exists(path)) {
        setStatus(QStringLiteral("Please select a valid module."));
        return false;
    }
    modulePathOut = jovString(path);

    setStatus(startMessage.toQString());
    setWaitCursor(true);
    return true;
}

void PrepareChapterContentDialog::onPrepareButtonFull(bool checked)
{
    onPrepareButton(checked);
}

void PrepareChapterContentDialog::onPrepareButton(bool)
{
    // The disabled buttons do not stop a direct call of this public method; the flag does.
    if (running)
        return;
    ui->openLogButton->hide();
    if (!preRun("Preparing module...", modulePath))
        return;

    // No worker exists on this way, so no signal will report the end. The completion slot is
    // called by hand to turn off the wait cursor and send the broadcast.
    if (ui->useDazCombo->isChecked()) {
        const jovString action =
            ActionText("comboaction").words("*id=Daz").arg("modulepath", modulePath).arg("xsltdir", xsltDir);
        if (actionPerformer())
            actionPerformer()(action);
        else
            ActionManager::PerformAction(action, nullptr, false, ActionOrigin::Program);
        onProcessingComplete();
        return;
    }

    logFilePath = modulePath + "/instructions_source/DAZLog.txt";
    // The last four characters decide, in any case: "/x/labs/intro-iOS" gets "common-iOS",
    // "/x/labs/intro" gets an empty name.
    const jovString altCommon = modulePath.Right(4).ToLower() == "-ios" ? jovString("common-iOS") : jovString();
    startRun(new PrepareChapter(logFilePath, modulePath, xsltDir, altCommon), RunKind::Full);
}

void PrepareChapterContentDialog::onPrintableInstruxButton(bool)
{
    if (running)
        return;
    // A local variable takes the path and logFilePath is left alone, so "Open Log" keeps to the
    // last full preparation.
    jovString module;
    if (!preRun("Preparing module...", module))
        return;
    startRun(new PrepareChapter(module + "/instructions_source/DAZLog.txt", module,
                                jovString(ui->xsltPathEdit->text()), jovString()),
             RunKind::Printable);
}

// Takes over the worker, which must have no parent, as Qt refuses to move a child object to
// another thread. The worker was built on the main thread, and only the move makes its slot run on
// the new one; without it the run would block the window.
void PrepareChapterContentDialog::startRun(PrepareChapter *worker, RunKind kind)
{
    auto *runThread = new QThread();
    worker->moveToThread(runThread);
    if (kind == RunKind::Full)
        connect(runThread, &QThread::started, worker, &PrepareChapter::processContent);
    else
        connect(runThread, &QThread::started, worker, &PrepareChapter::makePrintableInstrux);
    connect(worker, &PrepareChapter::processingUpdate, this, &PrepareChapterContentDialog::onProcessingUpdate);
    connect(worker, &PrepareChapter::processingFinished, this, &PrepareChapterContentDialog::onProcessingComplete);
    connect(worker, &PrepareChapter::runEnded, this, &PrepareChapterContentDialog::onRunEnded);
    // Quit straight from the worker's thread, also when the main thread waits.
    connect(worker, &PrepareChapter::runEnded, runThread, &QThread::quit, Qt::DirectConnection);
    connect(runThread, &QThread::finished, runThread, &QObject::deleteLater);
    // The worker lives on the ending thread. Qt still carries out deferred deletions there after
    // finished is sent, so no event loop is needed for this.
    connect(runThread, &QThread::finished, worker, &QObject::deleteLater);

    thread = runThread;
    running = true;
    // Reset for each run, or onRunEnded would take an early stop for a success left over from the
    // run before.
    completed = false;
    ui->prepareButtonFull->setEnabled(false);
    ui->makePrintableButton->setEnabled(false);
    runThread->start(QThread::InheritPriority);
}

void PrepareChapterContentDialog::onProcessingUpdate(QString message)
{
    ui->statusMessagesTextEdit->appendPlainText(message);
}

void PrepareChapterContentDialog::onProcessingComplete()
{
    // Set before onRunEnded arrives, which then leaves out its "stopped" message. The start
    // buttons stay disabled until that slot.
    completed = true;
    ui->openLogButton->show();
    setWaitCursor(false);

    ListenerEventArgs args;
    // "/x/labs/intro" gives "intro"; a path without a slash is passed whole.
    args["Module"] = modulePath.FindLast('/') >= 0 ? modulePath.AfterLast('/') : modulePath;
    args["ModulePath"] = modulePath;
    args["XsltDir"] = xsltDir;
    jovTools::Broadcaster::Broadcast("PrepareContentComplete", "ALL_MODELS", args);
}

void PrepareChapterContentDialog::onRunEnded()
{
    if (!completed)
        ui->statusMessagesTextEdit->appendPlainText(
            QStringLiteral("Processing stopped before it finished; see the log for details."));
    running = false;
    // Does nothing after a complete run, whose cursor is already back; after an early stop this is
    // the call that restores it.
    setWaitCursor(false);
    ui->prepareButtonFull->setEnabled(true);
    ui->makePrintableButton->setEnabled(true);
}

void PrepareChapterContentDialog::onOpenLogButton(bool)
{
    VornikApp::openFileWithSystem(logFilePath);
}

void PrepareChapterContentDialog::setStatus(const QString &text)
{
    ui->statusMessagesTextEdit->setPlainText(text);
}

void PrepareChapterContentDialog::setWaitCursor(bool wait)
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Comparing with
    // waitCursor makes repeated calls harmless to that balance. Without a widgets application
    // there is no cursor to change, and the flag stays as it is.
    if (wait == waitCursor || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    waitCursor = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::function<void(const jovString &labPath)> makeChapterPreparationDialog(const jovString &xsltFolder,
                                                                           const jovString &labsFolder)
{
    // A std::function must be copyable, hence the shared pointer: copies of the answer show the
    // same window. The dialog is built now, not at the first showing, and the lab path given later
    // is ignored.
    std::shared_ptr<PrepareChapterContentDialog> dialog(
        new PrepareChapterContentDialog(nullptr, xsltFolder, labsFolder));
    return [dialog](const jovString &) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
}

} // namespace vornik
