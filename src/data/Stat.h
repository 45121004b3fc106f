#pragma once
// One model statistic asked for by a "Stat" element, owned for as long as the
// object that asked for it.

namespace jovTools {
class jovStat;
class jovStatLoader;
class jovXMLElement;
}

namespace vornik {

class Stat
{
public:
    Stat(jovTools::jovStatLoader *loader, jovTools::jovXMLElement *element);
    virtual ~Stat();

    Stat(const Stat &) = delete;
    Stat &operator=(const Stat &) = delete;

    jovTools::jovStat *getStat() const { return mStat; }

private:
    jovTools::jovStat *mStat = nullptr;
};

} // namespace vornik
