/*
 * Works out whose a view's data is and hands that on with copied text.
 */
#include "jovTools/ui/jovDataMark.h"

#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

namespace jovTools {

bool jovDataMark::landing(bool pageText)
{
    return pageText || jovDataHolder::landsAsPageText();
}

bool jovDataMark::pages() const
{
    // While the view counts as from outside, this holds even after replacedWhole clears mPages.
    return mPages || (mView && mView->isFromOutside());
}

bool jovDataMark::copy(const jovString &text) const
{
    return jovClipboard::copyText(text, pages());
}

} // namespace jovTools
