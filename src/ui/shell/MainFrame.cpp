/*
 * Makes the program's single main window on demand and keeps its panel, size and position in step
 * with the lab that is loaded. A lab's description enters at loadInterfaceObjects, which finds the
 * main panel element, lets setMainPanel build it and size the window, and only then builds the
 * other elements inside it. The geometry code in setRect, event and setVisible shares two
 * remembered rectangles, so a window placed while hidden appears where it was put. A request to
 * close runs the quit action first, and its result decides whether the window goes. The magnifier
 * and the authoring windows come from installed factories and are kept for reuse until the window
 * is destroyed.
 */
#include "ui/shell/MainFrame.h"

#include "action/ActionManager.h"
#include "app/models/ModelManager.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovMessageBoxPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/controls/LabLabels.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/InterfacePanel.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace vornik {

using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

// Set by getMainFrame and cleared by the destructor, so the pointer does not outlive the window
// however it is deleted.
MainFrame *MainFrame::sFrame = nullptr;
bool MainFrame::sShouldQuit = true;

namespace {

// The maximum width and height given to the window before each sizing, to lift a fixed size set
// for the previous panel.
constexpr int kUnlimited = 9999;

jovString frameViewId(const jovXMLElement *element)
{
    return element->getChildValue("ViewId");
}

} // namespace

MainFrameExtensions &MainFrame::extensions()
{
    // Built on the first call, so code that installs its entries early, even during static
    // initialization, finds a constructed object.
    static MainFrameExtensions extensions;
    return extensions;
}

// ---------------------------------------------------------------------------
// the one window

MainFrame::MainFrame() : QMainWindow(nullptr), jovViewable(nullptr, this, nullptr)
{
    addViewableType("MainFrame");
    addViewableType("NativeView");
    registerViewable("MainWindow", this, false);
    initStatusBar();
    setUnifiedTitleAndToolBarOnMac(false);
    // An empty placeholder that stands in until the first lab; setMainPanel takes it out and
    // deletes it.
    setCentralWidget(new QWidget(this));
    setMouseTracking(true);
    // Alerts open over the lab window.
    jovTools::jovMessageBoxPrompt::setDefaultParent(this);
}

MainFrame::~MainFrame()
{
    // The loupe was made with a pointer to this window, so it goes first, while the window's
    // members still exist.
    mLoupe.reset();
    mChapterDialog.reset();
    mQuestionEditor.reset();
    if (sFrame == this)
        sFrame = nullptr;
}

MainFrame *MainFrame::getMainFrame()
{
    if (!sFrame)
        sFrame = new MainFrame();
    return sFrame;
}

void MainFrame::Show(bool show)
{
    getMainFrame()->setVisible(show);
}

void MainFrame::release()
{
    // Deleting null does nothing, so this may be called when no window was made. A later
    // getMainFrame makes a new window.
    delete sFrame;
    sFrame = nullptr;
}

void MainFrame::setTitle(const jovString &title)
{
    setWindowTitle(title.toQString());
}

void MainFrame::initStatusBar()
{
    QStatusBar *bar = statusBar();
    if (!jovTools::programkeys::flag("mainframe.statusbar")) {
        // Calling statusBar() creates the bar when there is none, so it must be hidden explicitly.
        // A hidden bar adds nothing in extraHeight, and setStatusMessage can still write to it.
        bar->hide();
        return;
    }
    QPalette palette = bar->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor("darkgray"));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    bar->showMessage(QString());
    bar->show();
}

void MainFrame::setStatusMessage(const jovString &message, int milliseconds)
{
    // The text stops at its first zero byte.
    statusBar()->showMessage(QString::fromUtf8(message.toCString()), milliseconds);
    // Status-message labels show the latest message too.
    StatusMessageLabel::setStatusMessage(jovString(message.toCString()));
}

// ---------------------------------------------------------------------------
// the lab's interface

jovXMLElement *MainFrame::getMainPanelElement(const std::vector<jovXMLElement *> &roots,
                                              std::vector<jovXMLElement *> *others)
{
    jovXMLElement *found = nullptr;
    for (jovXMLElement *root : roots) {
        if (!root)
            continue;
        for (jovXMLElement *child : root->getAllChildren()) {
            if (child->getName() == "MainPanel") {
                // An element named "MainPanel" has its ViewId overwritten even when it had another
                // one: "Left" becomes "MainPanel". This changes the description tree itself.
                jovXMLElement *id = child->getFirstChild("ViewId");
                if (!id) {
                    id = new jovXMLElement(jovString("ViewId"));
                    child->addElement(id);
                }
                id->setValue("MainPanel");
                found = child;
            } else if (frameViewId(child) == "MainPanel") {
                // A later match replaces an earlier one, and the earlier one does not go into
                // `others`. With two candidates only the second is built.
                found = child;
            } else if (others) {
                others->push_back(child);
            }
        }
    }
    return found;
}

jovTools::jovViewable *MainFrame::loadInterfaceObjects(const std::vector<jovXMLElement *> &roots,
                                                        const std::vector<jovString> &files)
{
    mBuildingRoots = roots;
    mBuildingFiles = files;
    // Clears the borrowed root pointers and file names on every way out of the function,
    // exceptions included, so none is kept after the build.
    struct Built
    {
        MainFrame *frame;
        ~Built()
        {
            frame->mBuildingRoots.clear();
            frame->mBuildingFiles.clear();
        }
    } built{this};
    std::vector<jovXMLElement *> others;
    jovXMLElement *panelElement = getMainPanelElement(roots, &others);
    jovTools::jovViewable *panel = setMainPanel(panelElement);
    if (!panel && jovGlobals::gHasGui)
        jovTools::jovPrompt::alert("No MainPanel found.", jovString());
    // The loader takes the panel as its parent, so it can only be made after setMainPanel. Without
    // a panel the other elements are still handed to it, with a null parent.
    InterfaceLoader loader(panel, DrawTool::getDrawTool());
    for (jovXMLElement *element : others)
        loader.loadViewable(element);
    return panel;
}

int MainFrame::extraHeight() const
{
    int extra = 0;
    // Bars the window shows inside itself (a menu bar of the system's own
    // takes nothing from it).
    if (QWidget *menu = menuWidget()) {
        // The cast gives null for a menu widget that is not a QMenuBar; such a widget counts as
        // standing inside the window.
        auto *bar = qobject_cast<QMenuBar *>(menu);
        if (!menu->isHidden() && !(bar && bar->isNativeMenuBar()))
            extra += menu->sizeHint().height();
    }
    // Looks for an existing bar instead of calling statusBar(), which would create one. The test
    // is isHidden() and not isVisible(), because before the window is first shown a bar is not
    // visible yet but will still take its height.
    if (QStatusBar *bar = findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden())
            extra += bar->sizeHint().height();
    }
    return extra;
}

jovTools::jovViewable *MainFrame::setMainPanel(jovXMLElement *element)
{
    if (!element)
        return nullptr;

    // A panel that lays out its children always expands with the window.
    jovXMLElement *layout = element->getFirstChild("Layout");
    // Finding this path means there is a "Layout" child, so `layout` is not null where the policy
    // is added. A SizePolicy written in the description is left as it is.
    const bool hasChildLayout = jovXMLElement::getFirstChildFromPath(element, "Layout:ChildLayout") != nullptr;
    if (hasChildLayout && !jovXMLElement::getFirstChildFromPath(element, "Layout:SizePolicy"))
        layout->addElement(new jovXMLElement(jovString("SizePolicy"), jovString("Expand")));

    MainInterfacePanel *old = mMainPanel;
    if (old) {
        // Takes the old panel out first, so that setCentralWidget below has no widget of its own
        // to dispose of.
        takeCentralWidget();
        old->setViewableParent(nullptr);
        // The new panel takes the id.
        if (jovTools::jovViewable::getViewableForId(old->getViewId()) == old)
            jovTools::jovViewable::registerViewable(jovString(), old, false);
        // Out of the window, so that nothing of the window's own going takes it.
        old->setParent(nullptr);
        // Its destruction releases the models the previous lab left.
        connect(old, &QObject::destroyed, this, &MainFrame::onCentralWidgetDestroyed);
        // Deletion waits for the event loop, so code of the old panel that is still on the call
        // stack can finish. Until then `old` stays valid, and below it serves only to tell a first
        // panel from a replacement.
        old->deleteLater();
        mMainPanel = nullptr;
    } else if (QWidget *placeholder = takeCentralWidget()) {
        placeholder->deleteLater();
    }

    auto *panel = new MainInterfacePanel(this, DrawTool::getDrawTool(), element);
    mMainPanel = panel;
    setCentralWidget(panel);

    const int w = panel->width();
    const int h = panel->height();
    const int m = extraHeight();

    QPoint corner = geometry().topLeft();
    // Only the first panel centres the window; later ones keep its top left corner. On a 1920 x
    // 1080 screen at 0,0, a panel of 800 x 600 with 40 of bars gives the corner (960 - 400, 540 -
    // 320) = (560, 220).
    if (!old) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect();
        const QPoint centre(area.x() + area.width() / 2, area.y() + area.height() / 2);
        corner = QPoint(centre.x() - w / 2, centre.y() - (h + m) / 2);
    }

    // The maximum must be lifted before the new size is set: a fixed 800 x 600 window could
    // otherwise not grow for a panel of 1000 x 700.
    setMaximumSize(kUnlimited, kUnlimited);
    setMinimumSize(w, h + m);
    if (hasChildLayout && old) {
        // The window keeps its place and size; the new panel fills it.
        panel->setRect(centralRect());
        return panel;
    }
    // With the maximum equal to the minimum the user cannot resize the window.
    if (!hasChildLayout)
        setMaximumSize(w, h + m);
    setRect(jovRect(float(corner.x()), float(corner.x() + w), float(corner.y()), float(corner.y() + h + m)));
    return panel;
}

jovRect MainFrame::centralRect()
{
    const jovRect client = getClientRect();
    int top = 0;
    if (QWidget *menu = menuWidget()) {
        auto *bar = qobject_cast<QMenuBar *>(menu);
        if (!menu->isHidden() && !(bar && bar->isNativeMenuBar()))
            top = menu->sizeHint().height();
    }
    // Takes off only what lies below the panel. With a client height of 640, a menu bar of 22 and
    // a status bar of 18, this is 640 - (40 - 22) = 622, so the panel runs from 22 to 622. The
    // max() below keeps the height from going negative in a very low window.
    const int bottom = int(client.height()) - (extraHeight() - top);
    return jovRect(0.0f, client.width(), float(top), float(std::max(top, bottom)));
}

void MainFrame::setRect(jovRect rect)
{
    const int left = int(rect.minPoint.x);
    const int top = int(rect.minPoint.y);
    // Fractions are cut off, and the width is subtracted before cutting: edges at 10.9 and 110.2
    // give left 10 and width 99.
    setGeometry(left, top, int(rect.maxPoint.x - rect.minPoint.x), int(rect.maxPoint.y - rect.minPoint.y));
    // Reads the geometry back instead of keeping the request, because the minimum and maximum
    // sizes may have changed it.
    mPlacement = geometry();
    if (mMainPanel)
        mMainPanel->setRect(centralRect());
}

void MainFrame::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Goes back to the remembered place only when the window still stands exactly where the
        // late report put it. If setRect chose (560, 220) and a report then moved the window to
        // (100, 100), it returns to (560, 220); if setRect ran after the report, the geometries
        // differ and the newer place stands.
        if (!mReportedWhileHidden.isNull() && geometry() == mReportedWhileHidden && mPlacement.isValid()
            && mPlacement != mReportedWhileHidden)
            setGeometry(mPlacement);
        mReportedWhileHidden = QRect();
        keepOnScreen();
    }
    QMainWindow::setVisible(visible);
}

bool MainFrame::event(QEvent *event)
{
    const bool placing = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    const bool handled = QMainWindow::event(event);
    if (placing) {
        if (isVisible())
            mPlacement = geometry();
        else if (event->spontaneous())
            mReportedWhileHidden = geometry();
    }
    return handled;
}

void MainFrame::keepOnScreen()
{
    // Uses the frame with its title bar, so the title bar is kept on the screen too. When the
    // centre lies on no screen, the primary one is used.
    const QRect frame = frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty())
        return;
    // Along each axis: inside the area, or from its start when longer.
    auto fit = [](int start, int length, int areaStart, int areaLength) {
        // On an area from 0 to 1920, a window 800 wide at 1500 moves to 1120, and one 2000 wide
        // starts at 0. The length test also keeps the upper bound of clamp from falling below the
        // lower one, which clamp does not allow.
        return length >= areaLength ? areaStart : std::clamp(start, areaStart, areaStart + areaLength - length);
    };
    const QPoint corner(fit(frame.x(), frame.width(), area.x(), area.width()),
                        fit(frame.y(), frame.height(), area.y(), area.height()));
    // A window's move places its frame.
    if (corner != frame.topLeft())
        move(corner);
}

void MainFrame::onCentralWidgetDestroyed()
{
    // Runs when an old panel is finally deleted, which is after setMainPanel has returned; the
    // model manager may be gone by then.
    if (ModelManager *models = ModelManager::instance())
        models->releaseDeletedModels();
}

// ---------------------------------------------------------------------------
// the magnifier and the authoring windows

bool MainFrame::startLoupe(int size, float magnification)
{
    if (!mLoupe) {
        if (!extensions().makeLoupe)
            return false;
        // A factory that returns null is not remembered, so the next call tries again.
        mLoupe = extensions().makeLoupe(this, size, magnification);
        if (!mLoupe)
            return false;
    }
    return mLoupe->open();
}

void MainFrame::endLoupe()
{
    if (mLoupe)
        mLoupe->close();
}

void MainFrame::updateLoupe()
{
    if (mLoupe && mLoupe->isOpen())
        mLoupe->refresh();
}

void MainFrame::toggleLoupe(int size, float magnification)
{
    // Closing keeps the loupe object, so the next toggle reopens the same one with its first size.
    if (mLoupe && mLoupe->isOpen())
        mLoupe->close();
    else
        startLoupe(size, magnification);
}

void MainFrame::prepareChapter()
{
    const jovString labPath = VornikApp::app ? VornikApp::app->getCurrentLabPath() : jovString();
    if (!mChapterDialog) {
        if (!extensions().makeChapterDialog)
            return;
        // For a lab at "/data/labs/One.xml" the folders are "/data/labs" and "/data/xslt". They
        // are fixed when the dialog is made; a lab loaded later changes only the path passed to
        // open.
        const jovString labsFolder = labPath.BeforeLast('/', true);
        const jovString xsltFolder = labsFolder.BeforeLast('/', true) + "/xslt";
        mChapterDialog = extensions().makeChapterDialog(xsltFolder, labsFolder);
        if (!mChapterDialog)
            return;
    }
    mChapterDialog->open(labPath);
}

void MainFrame::editQuestions()
{
    if (!mQuestionEditor) {
        if (!extensions().makeQuestionEditor)
            return;
        mQuestionEditor = extensions().makeQuestionEditor();
        if (!mQuestionEditor)
            return;
    }
    mQuestionEditor->open(VornikApp::app ? VornikApp::app->getCurrentLabPath() : jovString());
}

// ---------------------------------------------------------------------------
// closing, keys, the viewable

bool MainFrame::onClose()
{
    // The flag is static and keeps its last value, so an earlier cancelled close must be wiped out
    // first. "CancelQuitEvent" counts only when the action was performed within this call; any
    // result not named below lets the window close.
    sShouldQuit = true;
    const int result = ActionManager::PerformAction("action=quit", nullptr, false, ActionOrigin::Program);
    // Held or queued, the quit comes later: the window stays until it does.
    if (result == ActionManager::HeldWhileLoading || result == ActionManager::Held || result == ActionManager::Queued)
        sShouldQuit = false;
    else if (result == ActionManager::Performed
             && jovTools::programkeys::holder("CancelQuitEvent").ToBool())
        sShouldQuit = false;
    return sShouldQuit;
}

void MainFrame::closeEvent(QCloseEvent *event)
{
    // Accepting only lets Qt hide the window; the object lives on until release deletes it.
    if (onClose())
        event->accept();
    else
        event->ignore();
}

void MainFrame::keyPressEvent(QKeyEvent *event)
{
    QMainWindow::keyPressEvent(event);
}

void MainFrame::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *)
{
}

jovString MainFrame::getViewableSaveType()
{
    return "View";
}

jovString MainFrame::getSpeakableText(bool *)
{
    return jovString();
}

} // namespace vornik
