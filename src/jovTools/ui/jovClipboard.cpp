#include "jovTools/ui/jovClipboard.h"

#include "jovTools/files/jovPageTextMemory.h"
#include "jovTools/values/jovPageAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <utility>

namespace jovTools {

namespace {

// The format that marks data as a page's; its bytes say nothing.
const char *const kPageFormat = "application/x-vornik-page-text";
// The format that marks data as the lab's own; its bytes say nothing.
const char *const kLabFormat = "application/x-vornik-lab-text";
// The widget property set when a page's text went into the widget.
const char *const kTookInPageText = "jovTookInPageText";

jovClipboard::WebViewCommand &webViewCommand()
{
    static jovClipboard::WebViewCommand handler;
    return handler;
}

jovClipboard::WebViewCheck &webViewCheck()
{
    static jovClipboard::WebViewCheck check;
    return check;
}

jovClipboard::OwnerCheck &ownerCheck()
{
    static jovClipboard::OwnerCheck check;
    return check;
}

QClipboard::Mode &selectionMode()
{
    static QClipboard::Mode mode = QClipboard::Selection;
    return mode;
}

bool guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

bool ownedByProgram(QClipboard::Mode mode)
{
    const jovClipboard::OwnerCheck &check = ownerCheck();
    if (check)
        return check(mode);
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

// A change of the clipboard (or the selection), judged by what made its
// data: marked as the page's or the lab's, it is what the mark says; made by
// this program without the lab's mark, it is the page's (the page views' web
// engine made it); put there by another program, it is the student's, unless
// it is a text a page put there before (see jovPageTextMemory.h), which a
// paste asks.
// A page's text is remembered as it comes, with the pieces of it another
// program may keep (the page views' engine puts there what the page chose,
// control characters and all).
void noteChange(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection)
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data || data->hasFormat(kLabFormat))
        return;
    // Another program's data is read no further than its formats.
    if (!data->hasFormat(kPageFormat) && !ownedByProgram(mode))
        return;
    pagefiles::rememberPageText(data->text());
}

void notePageTextIn(QWidget *widget, QClipboard::Mode mode)
{
    if (pageaccess::inPageScope() || jovClipboard::holdsPageText(QGuiApplication::clipboard()->mimeData(mode)))
        widget->setProperty(kTookInPageText, true);
}

// Follows what goes into an input line: pastes by key, menu or middle
// button, and drops.
class PastesWatch : public QObject
{
public:
    explicit PastesWatch(QWidget *edit) : QObject(edit), mEdit(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mEdit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
                notePageTextIn(mEdit, QClipboard::Clipboard);
            break;
        case QEvent::ContextMenu:
            notePageTextIn(mEdit, QClipboard::Clipboard);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton)
                notePageTextIn(mEdit, QClipboard::Selection);
            break;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (pageaccess::inPageScope() || jovClipboard::holdsPageText(drop->mimeData())
                || jovClipboard::isWebPageWidget(qobject_cast<QWidget *>(drop->source())))
                mEdit->setProperty(kTookInPageText, true);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QWidget *mEdit;
};

// Takes an input line's copies and cuts to the clipboard with the mark of
// its text.
class LineCopies : public QObject
{
public:
    LineCopies(QLineEdit *line, bool pageText) : QObject(line), mLine(line), mPageText(pageText) {}

    static LineCopies *of(QWidget *widget)
    {
        auto *line = qobject_cast<QLineEdit *>(widget);
        if (!line)
            return nullptr;
        for (QObject *child : line->children()) {
            if (auto *copies = dynamic_cast<LineCopies *>(child))
                return copies;
        }
        return nullptr;
    }

    // As the line's own copy and cut: only a selected text, copied only
    // when shown as it is, cut only when the line may be edited.
    void copy() { put(false); }
    void cut() { put(true); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mLine)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool copying = key->matches(QKeySequence::Copy);
            if (!copying && !key->matches(QKeySequence::Cut))
                return false;
            put(!copying);
            key->accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }

private:
    void put(bool cutting)
    {
        if (!mLine->hasSelectedText() || (cutting && mLine->isReadOnly()))
            return;
        if (mLine->echoMode() == QLineEdit::Normal)
            jovClipboard::copyText(jovString(mLine->selectedText()), mPageText || jovClipboard::tookInPageText(mLine));
        if (cutting)
            mLine->del();
    }

    // The line's own menu, its Copy and Cut taken here.
    void showMenu(const QPoint &at)
    {
        // A paste from the menu takes in what the clipboard holds now.
        notePageTextIn(mLine, QClipboard::Clipboard);
        // The line's child: it may go with the line while it is open.
        QPointer<QMenu> menu = mLine->createStandardContextMenu();
        const QString copyName = QCoreApplication::translate("QLineEdit", "&Copy");
        const QString cutName = QCoreApplication::translate("QLineEdit", "Cu&t");
        for (QAction *action : menu->actions()) {
            const QString name = action->text().section(QLatin1Char('\t'), 0, 0);
            const bool copying = name == copyName;
            if (!copying && name != cutName)
                continue;
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, this, [this, copying] { put(!copying); });
        }
        menu->exec(at);
        delete menu.data();
    }

    QLineEdit *mLine;
    bool mPageText;
};

bool inWebView(QWidget *widget, jovClipboard::Command command)
{
    return widget && webViewCommand() && webViewCommand()(widget, command);
}

template <class Edit>
void runIn(Edit *edit, jovClipboard::Command command)
{
    switch (command) {
    case jovClipboard::Command::Copy:
        edit->copy();
        break;
    case jovClipboard::Command::Cut:
        edit->cut();
        break;
    case jovClipboard::Command::Paste:
        edit->paste();
        break;
    }
}

bool runInFocusWidget(jovClipboard::Command command)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    jovClipboard::watchClipboard();
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // The page's view puts on the clipboard what the page chooses; that
    // change is the page's as the web engine makes it.
    if (inWebView(focus, command))
        return true;
    // The focus may sit in a page view's inner widget.
    if (command == jovClipboard::Command::Paste && inWebView(focus->parentWidget(), command))
        return true;
    // A page's paste puts the page's choice into the field, whatever it is;
    // a lab field marks itself as it takes the text in.
    if (command == jovClipboard::Command::Paste)
        notePageTextIn(focus, QClipboard::Clipboard);
    LineCopies *routed = LineCopies::of(focus);
    if (routed && command == jovClipboard::Command::Copy)
        routed->copy();
    else if (routed && command == jovClipboard::Command::Cut)
        routed->cut();
    else if (auto *line = qobject_cast<QLineEdit *>(focus))
        runIn(line, command);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        runIn(text, command);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        runIn(plain, command);
    return true;
}

} // namespace

void jovClipboard::setWebViewCommand(WebViewCommand handler)
{
    webViewCommand() = std::move(handler);
    watchClipboard();
}

void jovClipboard::setWebViewCheck(WebViewCheck check)
{
    webViewCheck() = std::move(check);
    watchClipboard();
}

void jovClipboard::setOwnerCheck(OwnerCheck check)
{
    ownerCheck() = std::move(check);
}

bool jovClipboard::isWebPageWidget(const QWidget *widget)
{
    const WebViewCheck &check = webViewCheck();
    if (!widget || !check)
        return false;
    return check(widget) || (widget->parentWidget() && check(widget->parentWidget()));
}

void jovClipboard::watchClipboard()
{
    static QPointer<QClipboard> watched;
    if (!guiApplication())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || watched == clipboard)
        return;
    watched = clipboard;
    // What is there already came from no page the program has shown.
    QObject::connect(clipboard, &QClipboard::changed, clipboard, [](QClipboard::Mode mode) { noteChange(mode); });
}

bool jovClipboard::holdsPageText(const QMimeData *data)
{
    if (!data)
        return false;
    if (data->hasFormat(kPageFormat))
        return true;
    if (data->hasFormat(kLabFormat))
        return false;
    watchClipboard();
    return pagefiles::rememberedPageText(data->text());
}

void jovClipboard::markPageText(QMimeData *data)
{
    if (data)
        data->setData(kPageFormat, QByteArray("1"));
}

void jovClipboard::markLabText(QMimeData *data)
{
    if (data)
        data->setData(kLabFormat, QByteArray("1"));
}

QMimeData *jovClipboard::markSelection(QMimeData *data, bool pageText)
{
    if (!data)
        return data;
    data->text();
    if (pageText)
        markPageText(data);
    else
        markLabText(data);
    return data;
}

void jovClipboard::watchPastes(QWidget *edit)
{
    if (edit)
        edit->installEventFilter(new PastesWatch(edit));
}

bool jovClipboard::tookInPageText(const QWidget *widget)
{
    return widget && widget->property(kTookInPageText).toBool();
}

void jovClipboard::routeCopies(QLineEdit *line, bool pageText)
{
    if (line && !LineCopies::of(line))
        line->installEventFilter(new LineCopies(line, pageText));
}

bool jovClipboard::copy()
{
    return runInFocusWidget(Command::Copy);
}

bool jovClipboard::cut()
{
    return runInFocusWidget(Command::Cut);
}

bool jovClipboard::paste()
{
    return runInFocusWidget(Command::Paste);
}

const QMimeData *jovClipboard::selection()
{
    if (!guiApplication())
        return nullptr;
    watchClipboard();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode = selectionMode();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return nullptr;
    return clipboard->mimeData(mode);
}

void jovClipboard::setSelectionMode(QClipboard::Mode mode)
{
    selectionMode() = mode;
}

bool jovClipboard::copyText(const jovString &text, bool pageText)
{
    if (!guiApplication())
        return false;
    watchClipboard();
    const bool pages = pageText || pageaccess::inPageScope();
    auto *data = new QMimeData;
    // A page's text goes there without the control characters at which
    // another program may keep only a piece of it.
    data->setText(pages ? pagefiles::pageClipboardText(text.toQString()) : text.toQString());
    if (pages)
        markPageText(data);
    else
        markLabText(data);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

} // namespace jovTools
