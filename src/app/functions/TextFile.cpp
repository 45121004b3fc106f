#include "app/functions/TextFile.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

#include <QFileInfo>

namespace vornik {

using jovTools::jovString;

namespace {

QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

} // namespace

jovString TextFile::resolveReadablePath(const jovString &pathIn, const std::vector<jovString> &folders)
{
    QString path = pathIn.toQString();
    if (path.startsWith(QLatin1String("file://")))
        path = path.mid(7);
    const QString file = canonical(path);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return jovString();
    for (const jovString &folder : folders) {
        QString root = canonical(folder.toQString());
        if (root.isEmpty() || !QFileInfo(root).isDir())
            continue;
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (file.startsWith(root))
            return jovString(file);
    }
    return jovString();
}

jovString TextFile::evaluate(ArgMap &args)
{
    const jovString path = jovTools::jovDataHolder::replaceDataTagsWithData(getArgValue("path", args));
    jovString readable = resolveReadablePath(path, DataHolderFunctionServices::instance()->readableFolders());
    if (readable.IsEmpty())
        return jovString();
    // Its text may reach any page that reads a value: never a secret's.
    if (jovTools::pageaccess::isSecretFile(readable)) {
        jovTools::pageaccess::reportRefusal(jovString("Read refused: TextFile: the program's secret files are not "
                                                      "read for values: ")
                                            + path);
        return jovString();
    }
    jovString text;
    if (!jovTools::jovTextFile::readTextFromFile(readable, &text, jovString()))
        return jovString();
    return text;
}

} // namespace vornik
