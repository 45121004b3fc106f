#include "ui/access/AccessMenuHtmlPanel.h"

#include "app/lab/LabHost.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/events/ListenerEvent.h"
#include "ui/access/AccessMenuItem.h"
#include "ui/landscape/DrawTool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QRegularExpression>

using jovTools::jovString;

namespace vornik {

AccessMenuHtmlPanel::AccessMenuHtmlPanel(jovTools::jovViewable *parent)
    : HtmlViewWebEngine(parent, DrawTool::getDrawTool(), nullptr), AccessMenuController()
{
    registerAsListener("UserTextUpdated", "ALL_MODELS");
    setAutoFillBackground(false);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) { onPageLoaded(ok); });
    const LabHost *host = LabHost::get();
    goToUrl(pageAddress(host ? host->getCurrentLabPath() : jovString()));
    QWebEngineView::hide();
}

AccessMenuHtmlPanel::~AccessMenuHtmlPanel() = default;

jovString AccessMenuHtmlPanel::pageAddress(const jovString &labPath)
{
    const int slash = labPath.FindLast('/');
    // A lab path relative to the working folder ("./labs/...") still gives a whole address.
    const jovString folder = slash < 0 ? jovString() : HtmlView::absoluteFilePath(labPath.Left(slash));
    return VornikApp::getFileUrlPrefix() + folder + "/sharedassets/html/AccessMenu.html";
}

jovString AccessMenuHtmlPanel::scriptLiteral(const jovString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text.toQString()}).toJson(QJsonDocument::Compact);
    // ["..."] without its brackets.
    return jovString(QString::fromUtf8(array.mid(1, array.size() - 2)));
}

jovString AccessMenuHtmlPanel::configureMenuScript(const AccessMenuItem *item)
{
    jovString script = jovString("configureMenu(") + scriptLiteral(item ? item->label : jovString()) + ", [ ";
    if (item) {
        for (int i = 0; i < item->entryCount(); ++i) {
            if (i > 0)
                script += ", ";
            script += scriptLiteral(item->entry(i)->label);
        }
    }
    return script + "]);";
}

jovString AccessMenuHtmlPanel::selectButtonScript(const jovString &label)
{
    return jovString("selectButton(") + scriptLiteral(label) + ");";
}

jovString AccessMenuHtmlPanel::keyPressScript(const jovString &keyText)
{
    return jovString("onKeyPress(") + scriptLiteral(keyText) + ");";
}

namespace {

// The clipboard's text as the one-line entry takes it: each run of line
// breaks and other control characters between two pieces of text becomes
// one blank, and a run at either end goes.
QString pastedLine()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QString();
    static const QRegularExpression controls(QStringLiteral("[\\p{Cc}\\x{2028}\\x{2029}]+"));
    return clipboard->text().split(controls, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

bool holdsControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

bool AccessMenuHtmlPanel::pageKeyText(const QKeyEvent *event, jovString *text)
{
    const int key = event->key();
    // The entry's paste: the clipboard's text goes in as if typed. The entry
    // lies in the page, so what goes in is the page's text, as whatever the
    // clipboard held from a page stays.
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = pastedLine();
        *text = jovString(pasted);
        return !pasted.isEmpty();
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        *text = "_DELETE_KEY_";
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Direction_L) {
        *text = "_LEFT_ARROW_";
        return true;
    }
    if (key == Qt::Key_Right || key == Qt::Key_Direction_R) {
        *text = "_RIGHT_ARROW_";
        return true;
    }
    if (key < 32 || key > 173)
        return false;
    // A key held with Control is a command, not a character (AltGr, which
    // some systems give as Control with Alt, still types); nor is a key whose
    // text is a control character or nothing.
    const Qt::KeyboardModifiers held = event->modifiers();
    if ((held & Qt::ControlModifier) && !(held & Qt::AltModifier))
        return false;
    const QString typed = event->text();
    if (typed.isEmpty() || holdsControlCharacter(typed))
        return false;
    *text = jovString(typed);
    return true;
}

QWidget *AccessMenuHtmlPanel::getWidget()
{
    return this;
}

void AccessMenuHtmlPanel::configureForMenu(AccessMenuItem *item)
{
    if (QWidget *parent = parentWidget())
        setGeometry(parent->rect());
    page()->setBackgroundColor(Qt::transparent);
    runPageScript(configureMenuScript(item));
}

void AccessMenuHtmlPanel::onItemSelected(AccessMenuItem *item)
{
    runPageScript(selectButtonScript(item ? item->label : jovString()));
    AccessMenuController::onItemSelected(item);
}

void AccessMenuHtmlPanel::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("UserTextUpdated")) {
        userTextUpdated(event.getArgumentValueForKey("text"));
        return;
    }
    HtmlViewWebEngine::listen(event, source);
}

void AccessMenuHtmlPanel::keyPressEvent(QKeyEvent *event)
{
    if (handleKeyPress(event))
        return;
    jovString text;
    if (pageKeyText(event, &text))
        runPageScript(keyPressScript(text));
}

bool AccessMenuHtmlPanel::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        return true;
    return HtmlViewWebEngine::event(event);
}

void AccessMenuHtmlPanel::runPageScript(const jovString &script)
{
    if (mPageLoaded)
        evaluateJavascript(script);
    else
        mWaitingScripts.push_back(script);
}

void AccessMenuHtmlPanel::onPageLoaded(bool)
{
    mPageLoaded = true;
    std::vector<jovString> scripts;
    scripts.swap(mWaitingScripts);
    for (const jovString &script : scripts)
        evaluateJavascript(script);
}

} // namespace vornik
