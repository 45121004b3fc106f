#pragma once
// The selected flag that drawn objects carry.

namespace jovTools {

class jovSelectable
{
public:
    void setSelected(bool value) { selected = value; }
    bool getSelected() const { return selected; }

    bool selected = false;
};

} // namespace jovTools
