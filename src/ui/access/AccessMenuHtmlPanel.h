#pragma once
// The access-menu controller's one concrete form: a web page view that
// covers the main window while a menu is open and shows the menu through the
// shared page "sharedassets/html/AccessMenu.html" of the folder that holds
// the lab's module. The page defines configureMenu(title, labels),
// selectButton(label) and onKeyPress(text), and reports the text typed into
// an editable entry by raising "UserTextUpdated" (argument "text") through
// the page bridge. Every text sent to the page is a JSON string literal.
//
// Keys: the controller's keys first; Tab goes nowhere; other keys reach the
// page as their text, Backspace and Delete as "_DELETE_KEY_", Left and Right
// (while an editable entry is selected) as "_LEFT_ARROW_" and
// "_RIGHT_ARROW_". The paste keys (Ctrl+V, Shift+Insert) send the
// clipboard's text in one line; a key held with Control, or whose text is a
// control character, sends nothing. Main thread only.

#include "ui/access/AccessMenuController.h"
#include "ui/html/HtmlViewWebEngine.h"

#include <vector>

class QKeyEvent;

namespace vornik {

class AccessMenuHtmlPanel : public HtmlViewWebEngine, public AccessMenuController
{
    Q_OBJECT

public:
    // On the parent's widget (the main window), hidden, loading the shared page.
    explicit AccessMenuHtmlPanel(jovTools::jovViewable *parent);
    ~AccessMenuHtmlPanel() override;

    void onItemSelected(AccessMenuItem *item) override;
    void configureForMenu(AccessMenuItem *item) override;
    QWidget *getWidget() override;
    jovTools::jovViewable *getViewable() { return this; }
    // "UserTextUpdated" gives the editable entry its text; the rest goes to the page view.
    void listen(ListenerEvent event, void *source) override;

    // The page address for the lab at the path.
    static jovTools::jovString pageAddress(const jovTools::jovString &labPath);
    // The scripts sent to the page.
    static jovTools::jovString configureMenuScript(const AccessMenuItem *item);
    static jovTools::jovString selectButtonScript(const jovTools::jovString &label);
    static jovTools::jovString keyPressScript(const jovTools::jovString &keyText);
    // What a key the controller did not use sends to the page; false when
    // it sends nothing.
    static bool pageKeyText(const QKeyEvent *event, jovTools::jovString *text);
    // A text as a JavaScript string literal.
    static jovTools::jovString scriptLiteral(const jovTools::jovString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Runs the script now, or once the page has loaded.
    void runPageScript(const jovTools::jovString &script);
    void onPageLoaded(bool ok);

    bool mPageLoaded = false;
    std::vector<jovTools::jovString> mWaitingScripts;
};

} // namespace vornik
