#pragma once
// The author's window onto chapter preparation: the XSLT folder and the labs
// folder (each chosen with a folder chooser), the list of modules (the
// sub-folders of the labs folder), and two starts: the full preparation of
// the chosen module, or its printable instructions. Each run goes on a worker
// thread of its own with its own PrepareChapter; its messages appear in the
// status area as they come. With "Use DazCombo" checked the full preparation
// is handed to the combo action "Daz" instead. The end of a complete run is
// broadcast as "PrepareContentComplete" (arguments "Module", "ModulePath",
// "XsltDir"), and "Open Log" opens the log of the last full preparation
// ("instructions_source/DAZLog.txt" of its module). The event "DazOutput"
// adds its "Message" to the status area (broadcast it on the main thread).
//
// While a run goes on the two start buttons are disabled and the wait cursor
// shows; every run, also one that stops early, returns the dialog to its idle
// state, and its thread and worker are deleted once the thread has ended.
// Main thread only.

#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <functional>

class Ui_PrepareChapterContentDialog;

namespace vornik {

class PrepareChapter;

class PrepareChapterContentDialog : public QDialog, public jovTools::Listener
{
    Q_OBJECT
public:
    // Folders that do not exist are shown empty.
    PrepareChapterContentDialog(QWidget *parent, jovTools::jovString xsltPath, jovTools::jovString labsPath);
    // Waits for a run still going on.
    ~PrepareChapterContentDialog() override;

    void listen(ListenerEvent event, void *source) override;

    // Refills the module list from the labs folder (empty unless its path
    // exists and ends in "labs").
    void updateModulesComboBox();
    // Checks the folders and the module; on success sets the start message,
    // the wait cursor and the module path, and answers true. Otherwise the
    // status area tells what to fix.
    bool preRun(jovTools::jovString startMessage, jovTools::jovString &modulePathOut);
    void onPrepareButton(bool checked);

    // Whether a run goes on, and its thread (null once deleted).
    bool isRunning() const { return running; }
    QThread *runThread() const { return thread.data(); }
    Ui_PrepareChapterContentDialog *form() const { return ui; }
    const jovTools::jovString &getLogFilePath() const { return logFilePath; }

    // How a folder is chosen: the parent window and the caption give the
    // chosen folder, empty when cancelled. Empty: a folders-only file dialog.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &caption)>;
    static void setFolderChooser(FolderChooser chooser);
    // Where the combo action goes. Empty: the action manager.
    using ActionPerformer = std::function<void(const jovTools::jovString &action)>;
    static void setActionPerformer(ActionPerformer performer);

public Q_SLOTS:
    void onBrowseXsltPathButton(bool checked);
    void onBrowseLabsPathButton(bool checked);
    void onPrepareButtonFull(bool checked);
    void onPrintableInstruxButton(bool checked);
    void onOpenLogButton(bool checked);
    void onProcessingUpdate(QString message);
    void onProcessingComplete();
    // Every run's end: back to the idle state.
    void onRunEnded();

private:
    enum class RunKind { Full, Printable };
    void startRun(PrepareChapter *worker, RunKind kind);
    void setStatus(const QString &text);
    void setWaitCursor(bool wait);
    QString chooseFolder(const QString &caption);

    Ui_PrepareChapterContentDialog *ui;
    jovTools::jovString logFilePath;
    jovTools::jovString modulePath;
    jovTools::jovString xsltDir;

    QPointer<QThread> thread;
    bool running = false;
    bool completed = false;
    bool waitCursor = false;
};

// Makes the dialog (no parent) for the XSLT folder and the labs folder, and
// answers what shows it; the dialog lives as long as that function does.
std::function<void(const jovTools::jovString &labPath)>
makeChapterPreparationDialog(const jovTools::jovString &xsltFolder, const jovTools::jovString &labsFolder);

} // namespace vornik
