#pragma once
// The application's copy, cut and paste commands, carried to the widget that
// has the keyboard focus, and texts put on the system clipboard.
//
// What came from a page stays the page's on the clipboard. Whose a change
// is, is told by what made the data: the lab's own data carries the lab's
// mark from the moment it is made (a lab field's copy, cut or drag of a text
// that is not a page's, the lab's own "sendtoclipboard", a graph's copy), and
// a page's text put there by the program carries the page's mark (a page's
// "sendtoclipboard", a copy from a lab field holding a page's text). Any
// other change of data this program owns is the page's: the page views' web
// engine made it (a page's copy, by its script or the student's keys, and the
// selection in a page), whatever has the focus meanwhile. What another
// program put there is the student's, except a text a page put on the
// clipboard or the selection, offered again by another owner (a clipboard
// manager, at once, from its history or after the program started anew): it
// stays the page's, and so does any piece of it such a program may keep (the
// text before or after a NUL in it). The program remembers such texts and
// their pieces as digests, also across its starts, in the memory of
// jovPageTextMemory.h (bounded, beside the settings), and puts a page's text
// there itself without control characters. A lab field that
// takes a page's text in (pasted or dropped by whoever) holds a page's text
// from then on, and so does any field a page pastes into.

#include "jovTools/text/jovString.h"

#include <QClipboard>

#include <functional>

class QLineEdit;
class QMimeData;
class QWidget;

namespace jovTools {

class jovClipboard
{
public:
    jovClipboard() = delete;

    enum class Command { Copy, Cut, Paste };

    // False when no widget has the focus; otherwise true, whatever the focus
    // widget is: a web page view, a line edit or a text edit takes the
    // command, any other widget ignores it. Paste also reaches the web page
    // view that holds the focus widget.
    static bool copy();
    static bool cut();
    static bool paste();
    // Puts the text on the system clipboard; false without a GUI application.
    // `pageText`: the text is a page's (so is any text put there in a page's
    // scope), put there without its control characters (tab, line breaks
    // and carriage return kept); any other text put there this way is the
    // lab's, as it is.
    static bool copyText(const jovString &text, bool pageText = false);

    // Whether the data (the clipboard's, or a drag's) holds a page's text: it
    // carries the page's mark, or, carrying not the lab's, it holds a text
    // the clipboard or the selection took in from a page, in this start or
    // an earlier one (pagefiles::rememberedPageText).
    static bool holdsPageText(const QMimeData *data);
    // Marks data that is to go on the clipboard or into a drag as a page's.
    static void markPageText(QMimeData *data);
    // Marks data the lab's own code or a lab field makes of a text that is
    // not a page's as the lab's: it never counts as a page's text.
    static void markLabText(QMimeData *data);
    // Marks what a lab field makes of its selection with whose its text is.
    // The editor's data makes its formats when it is first read, and until
    // then names only its own: made now, the mark is named among them to
    // whoever asks (the clipboard's watch, a paste). Returns the data.
    static QMimeData *markSelection(QMimeData *data, bool pageText);
    // What a middle-click pastes: the selection's data, on a window system
    // that keeps a selection; null where there is none.
    static const QMimeData *selection();
    // Whether the widget is a web page view or lies in one.
    static bool isWebPageWidget(const QWidget *widget);
    // Starts following the clipboard's changes (once there is a GUI
    // application): from then on what a page's view puts there is known as
    // the page's. Lab fields start it as they are made.
    static void watchClipboard();
    // For an input line of the program (a prompt's): notes when a page's text
    // is pasted or dropped into it, by a page or by the student.
    static void watchPastes(QWidget *edit);
    // Whether a page's text was pasted or dropped into the widget.
    static bool tookInPageText(const QWidget *widget);
    // For an input line of the program (a prompt's): the student's copy and
    // cut of its text (by key, by its context menu, by the copy and cut
    // commands) go on the clipboard through copyText, as a page's text when
    // `pageText` (the line started with a page's text: a page asked, or gave
    // the text it starts with) or a page's text went into it since
    // (tookInPageText, with watchPastes), else as the lab's. What merely
    // selecting puts in the selection is not marked.
    static void routeCopies(QLineEdit *line, bool pageText);

    // Seam: web page views. Given a widget, the handler answers whether it is
    // a web page view and, when it is, triggers the command in its page. The
    // HTML panes install it; without it no widget counts as a web page view.
    using WebViewCommand = std::function<bool(QWidget *widget, Command command)>;
    static void setWebViewCommand(WebViewCommand handler);
    // Seam: whether a widget is a web page view (without a command). The HTML
    // panes install it; without it no widget counts as one.
    using WebViewCheck = std::function<bool(const QWidget *widget)>;
    static void setWebViewCheck(WebViewCheck check);
    // Seam: whether the clipboard (or the selection) holds data this program
    // put there, asked as it changes. Without it the window system answers
    // (QClipboard::ownsClipboard, ownsSelection); a platform that keeps the clipboard within the
    // program and owns nothing (offscreen) can be told which data stands for
    // the program's own.
    using OwnerCheck = std::function<bool(QClipboard::Mode mode)>;
    static void setOwnerCheck(OwnerCheck check);
    // Seam: the mode whose data selection() gives, the selection unless told
    // otherwise. A platform without a selection (offscreen) can be told to
    // take the clipboard in its place.
    static void setSelectionMode(QClipboard::Mode mode);
};

} // namespace jovTools
