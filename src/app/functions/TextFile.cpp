/*
 * Reads a file's text for a data holder under the limits that hold for a page. The path is judged
 * before the file is opened and the opened file once more while the scope is alive; a refusal at
 * either point gives empty text.
 */
#include "app/functions/TextFile.h"

#include "action/ApplicationActions.h"
#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

namespace vornik {

using jovTools::jovString;

jovString TextFile::evaluate(ArgMap &args)
{
    // Data tags are filled in before the file URL prefix is removed, so a tag may supply the whole
    // URL.
    const jovString path(
        jovTools::jovFileUtils::withoutFileUrl(jovTools::jovDataHolder::replaceDataTagsWithData(getArgValue("path", args))));
    const std::vector<jovString> folders = DataHolderFunctionServices::instance()->readableFolders();
    if (jovTools::pagefiles::readRefusal(path, folders)) {
        // Only the refusal of a secret file is reported here; other paths turned down at this
        // point give empty text without a report.
        if (jovTools::pageaccess::isSecretFile(path))
            jovTools::pageaccess::reportRefusal(jovString("Read refused: TextFile: the program's secret files are not "
                                                          "read for values: ")
                                                + path);
        return jovString();
    }
    // Read as a page reads: the file that was opened is judged again.
    const jovTools::pagefiles::ReadScope scope(folders);
    jovString source = path;
    jovString text;
    const bool read = jovTools::jovTextFile::readTextFromFile(source, &text, jovString());
    // Checked ahead of the read's own result, so that a refusal is reported and does not pass for
    // a plain read failure.
    if (!scope.refusals().empty()) {
        jovTools::pageaccess::reportRefusal(jovString("Read refused: TextFile: ") + scope.refusals().front().second
                                            + ": " + path);
        return jovString();
    }
    if (!read)
        return jovString();
    // A file where pages write may be a page's: its text is the page's data.
    if (appactions::pageCouldHaveWritten(path))
        jovTools::jovDataHolder::notePageTextRead();
    return text;
}

} // namespace vornik
