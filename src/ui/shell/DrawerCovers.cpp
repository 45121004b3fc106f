/*
 * Fills the drawer's cover hooks with functions working on a process-wide map of one responder per
 * drawer. A responder holds a plain pointer to its drawer, so the release hook must run before the
 * drawer is gone.
 */
#include "ui/shell/DrawerCovers.h"

#include "jovTools/ui/jovViewCover.h"
#include "ui/shell/Drawer.h"

#include <map>
#include <memory>

namespace vornik {

namespace {

class DrawerCover : public jovTools::jovViewCoverResponder
{
public:
    explicit DrawerCover(Drawer *drawer) : jovTools::jovViewCoverResponder(nullptr), mDrawer(drawer) {}
    void onViewCoverClicked() override { mDrawer->onViewCoverClicked(); }

private:
    Drawer *mDrawer;
};

std::map<Drawer *, std::unique_ptr<DrawerCover>> &drawerCovers()
{
    static std::map<Drawer *, std::unique_ptr<DrawerCover>> covers;
    return covers;
}

DrawerCover &coverFor(Drawer *drawer)
{
    // A new key starts with an empty pointer, and the reference lets the cover be stored without a
    // second lookup.
    std::unique_ptr<DrawerCover> &cover = drawerCovers()[drawer];
    if (!cover)
        cover = std::make_unique<DrawerCover>(drawer);
    return *cover;
}

} // namespace

void installDrawerCovers()
{
    DrawerCoverHooks &hooks = Drawer::coverHooks();
    hooks.show = [](Drawer *drawer) { coverFor(drawer).showViewCover(); };
    hooks.hide = [](Drawer *drawer) {
        // Uses find so that hiding never creates an entry.
        auto found = drawerCovers().find(drawer);
        if (found != drawerCovers().end())
            found->second->hideViewCover();
    };
    hooks.release = [](Drawer *drawer) { drawerCovers().erase(drawer); };
}

} // namespace vornik
