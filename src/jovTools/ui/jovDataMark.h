#pragma once
// Whose the data a view holds is (a table's cells, a chart's series, a
// graph's data sets), kept with the view as a data holder keeps whose its
// text is, and handed with the data to every copy and export of it: the
// clipboard (jovClipboard::copyText) and the files written from it
// (pagefiles::noteMadeFile with pages()). No copy or export decides on its
// own.
//
// The data is a page's once a page's data lands in it: written in a page's
// scope, by an action that took in a page's text, read from a file a page
// could have written, or described by what came from outside (a view a page
// brought into being). It stays so whatever lands beside it, until the
// lab's own data replaces it whole.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovViewable;

class jovDataMark
{
public:
    // `view`: the view holding the data; one that came from outside holds a
    // page's data from the start.
    explicit jovDataMark(const jovViewable *view = nullptr) : mView(view) {}

    // Whether data landing now is a page's: `pageText` (the caller knows it
    // took in a page's text), a page's scope is open, or the action being
    // performed took in a page's text.
    static bool landing(bool pageText);
    // Data landed beside what the view holds (a part of it, or the view's
    // look): a page's makes the view's data the page's.
    void tookIn(bool pageText) { mPages = mPages || landing(pageText); }
    // Data landed in place of everything the view held: the view's data is
    // now whose the new data is.
    void replacedWhole(bool pageText) { mPages = landing(pageText); }
    // Whether the view's data is a page's.
    bool pages() const;

    // Puts a text made of the view's data on the clipboard with the mark.
    bool copy(const jovString &text) const;

private:
    const jovViewable *mView;
    bool mPages = false;
};

} // namespace jovTools
