#include "model/core/Model.h"

#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace ZylModel {

Model::Model() = default;

Model::~Model() = default;

bool Model::loadModel(const jovTools::jovString &path, std::vector<jovTools::jovString> *errors)
{
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromFile(path, false, false));
    if (!root) {
        if (errors)
            errors->push_back("Could not find or open model xml file");
        return false;
    }
    jovTools::jovXMLElement *modelElement = root.get();
    if (!(root->getName() == "ZylTumbalModel"))
        modelElement = root->getFirstChild("ZylTumbalModel", "", "", false, false);
    if (!modelElement) {
        if (errors)
            errors->push_back("Could not find or open model xml file");
        return false;
    }
    const jovTools::jovString name = modelElement->getChildValue("ModelName");
    if (name.IsEmpty()) {
        if (errors)
            errors->push_back("No model name");
        return false;
    }
    if (!setModelName(name)) {
        if (errors)
            errors->push_back("Could not set model name");
        return false;
    }
    return true;
}

} // namespace ZylModel
