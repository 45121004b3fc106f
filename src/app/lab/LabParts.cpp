/*
 * Holds the process-wide registry of lab parts and reads a few shared pieces of a lab's
 * description. Parts are stored in the order they were registered and sorted by place only when
 * list() is asked for them. The labcontent functions walk the context's roots, which must not be
 * null, and return pointers to elements the loader still owns.
 */
#include "app/lab/LabParts.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

std::vector<LabPart> &registeredParts()
{
    // Built on first use, so a part can be registered before this file's own statics would have
    // been set up.
    static std::vector<LabPart> parts;
    return parts;
}

} // namespace

void LabParts::add(LabPart part)
{
    // Removing first keeps names unique. A replaced part also moves behind others of the same
    // place, because it is appended again.
    remove(part.name);
    registeredParts().push_back(std::move(part));
}

void LabParts::remove(const jovString &name)
{
    auto &parts = registeredParts();
    parts.erase(std::remove_if(parts.begin(), parts.end(), [&name](const LabPart &part) { return part.name == name; }),
                parts.end());
}

bool LabParts::has(const jovString &name)
{
    const auto &parts = registeredParts();
    return std::any_of(parts.begin(), parts.end(), [&name](const LabPart &part) { return part.name == name; });
}

std::vector<LabPart> LabParts::list()
{
    // Sorts a copy, so the caller can walk the result while a part adds or removes registrations.
    std::vector<LabPart> parts = registeredParts();
    std::stable_sort(parts.begin(), parts.end(), [](const LabPart &a, const LabPart &b) { return a.order < b.order; });
    return parts;
}

void LabParts::clear()
{
    registeredParts().clear();
}

namespace labcontent {

std::vector<std::pair<jovString, jovXMLElement *>> accessMenuItems(const LabContext &lab)
{
    std::vector<std::pair<jovString, jovXMLElement *>> items;
    for (jovXMLElement *root : lab.roots) {
        for (jovXMLElement *item : root->getChildren(jovString("AccessMenuItem"))) {
            jovXMLElement *text = item->getFirstChild("Text");
            if (text && !text->getValue().IsEmpty())
                items.emplace_back(text->getValue(), item);
        }
    }
    return items;
}

std::vector<std::pair<jovString, jovString>> labImages(const LabContext &lab)
{
    std::vector<std::pair<jovString, jovString>> images;
    for (jovXMLElement *root : lab.roots) {
        jovXMLElement *labImages = root->getFirstChild("LabImages");
        if (!labImages)
            continue;
        for (jovXMLElement *image : labImages->getChildren(jovString("Image"))) {
            jovXMLElement *name = image->getFirstChild("Name");
            jovXMLElement *file = image->getFirstChild("File");
            // The file comes first and the name second, the reverse of the order in which they are
            // read.
            if (name && file)
                images.emplace_back(file->getValue(), name->getValue());
        }
    }
    return images;
}

std::vector<jovString> soundFolders(const LabContext &lab, const jovString &baseDir)
{
    return {baseDir + "/labs/common/sounds", lab.moduleFolder + "/sounds", lab.experimentFolder() + "/sounds"};
}

bool allowTransplantLastIndiv(const LabContext &lab)
{
    bool allow = false;
    for (jovXMLElement *root : lab.roots) {
        if (jovXMLElement *child = root->getFirstChild("AllowTransplantLastIndiv")) {
            const char c = child->getValue().GetChar(0);
            // Each root that has the element overwrites the answer: "true" in the first root and
            // "false" in the second gives false. With no such element the answer is false.
            allow = c == 'T' || c == 't';
        }
    }
    return allow;
}

} // namespace labcontent

} // namespace vornik
