/*
 * Turns a file name given by a rule into paths of existing files. labFileCandidates refuses
 * unsuitable names by their text alone, then labFileInside checks the name against the disk, once
 * per folder.
 */
#include "model/siterule/LabFiles.h"

#include "model/core/Model.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ZylModel {

using jovTools::jovString;

namespace {

jovString labFileInside(const jovString &folder, const QString &text)
{
    if (folder.IsEmpty())
        return jovString();
    const QString base = QFileInfo(folder.toQString()).canonicalFilePath();
    const QFileInfo file(folder.toQString() + '/' + text);
    const QString canonical = file.canonicalFilePath();
    // Qt gives an empty canonical path for a file that doesn't exist. The slash after base
    // matters: without it /data/lab would also accept /data/lab2/x.
    if (base.isEmpty() || canonical.isEmpty() || !canonical.startsWith(base + '/') || !file.isFile())
        return jovString();
    return jovString(canonical);
}

} // namespace

std::vector<jovString> labFileCandidates(VisibleModel *model, const jovString &name)
{
    std::vector<jovString> found;
    auto *owner = dynamic_cast<Model *>(model);
    const QString text = name.toQString();
    if (!owner || text.isEmpty() || QDir::isAbsolutePath(text) || text.startsWith('/') || text.startsWith('\\') ||
        (text.size() > 1 && text.at(1) == ':'))
        return found;
    // Compares whole path parts, so "a..b.txt" passes while "a/../b.txt" does not.
    if (QString(text).replace('\\', '/').split('/').contains(QStringLiteral("..")))
        return found;
    for (const jovString &folder : {owner->getExpDir(), owner->getLabDir()}) {
        const jovString path = labFileInside(folder, text);
        if (!path.IsEmpty())
            found.push_back(path);
    }
    return found;
}

} // namespace ZylModel
