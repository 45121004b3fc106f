// The module's scene list: the scenes of every section folder, each with the
// folder it comes from.
#include "author/prepare/PrepareChapter.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>
#include <vector>

using jovTools::jovFileUtils;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

bool PrepareChapter::buildSceneList(jovString modulePath, jovString outputFile, jovString scenesFile,
                                    std::vector<jovString> *scenesFilesRead, jovString *written)
{
    // Without a module folder every path would start at the file system's root.
    if (modulePath.IsEmpty())
        return false;
    if (outputFile.IsEmpty())
        outputFile = "scene_list.xml";
    if (scenesFile.IsEmpty())
        scenesFile = "scenes.xml";
    const jovString below = modulePath.EndsWith("/") ? modulePath : modulePath + "/";

    // The numbering starts at 0 or at 1; the first other gap ends it.
    std::vector<jovString> sections;
    for (int n = 0;;) {
        const jovString name = "Section_" + jovTools::sfi(n);
        if (jovFileUtils::fileExists(below + name)) {
            sections.push_back(name);
            ++n;
        } else if (n == 0) {
            n = 1;
        } else {
            break;
        }
    }

    jovXMLElement sceneList("SceneList");
    for (const jovString &section : sections) {
        const jovString scenesPath = below + section + "/" + scenesFile;
        std::unique_ptr<jovXMLElement> scenes(jovXMLElement::readFromFile(scenesPath));
        if (!scenes)
            continue;
        if (scenesFilesRead)
            scenesFilesRead->push_back(scenesPath);
        for (const jovXMLElement *scene : scenes->getChildren(jovString("Scene"))) {
            // A scene without an id could not be found by its list entry.
            const jovXMLElement *id = scene->getFirstChild("Id");
            const jovString value = id ? id->getValue(false) : jovString();
            if (value.IsEmpty())
                continue;
            auto *entry = new jovXMLElement("Scene");
            sceneList.addElement(entry);
            entry->addElement(new jovXMLElement("Id", value));
            entry->addElement(new jovXMLElement("Experiment", section));
        }
    }
    if (sceneList.getAllChildren().empty())
        return false;
    if (!sceneList.writeToFile(below + outputFile))
        return false;
    if (written)
        *written = below + outputFile;
    return true;
}

} // namespace vornik
