#pragma once
// An object that describes itself as a new XML element.

namespace jovTools {

class jovXMLElement;

class jovXMLSaver
{
public:
    // A new element describing the object; the caller owns it.
    virtual jovXMLElement *makeXMLRepresentation() = 0;
    virtual ~jovXMLSaver() = default;
};

} // namespace jovTools
