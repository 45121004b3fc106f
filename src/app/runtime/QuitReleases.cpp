/*
 * Keeps the releases to run while quitting, starting from the built-in ones on first use. add and
 * remove change the stored list, which stays in registration order; list and runAll sort a copy by
 * place. The sort is stable, so the combo actions go before the scenes although both stand at 500.
 */
#include "app/runtime/QuitReleases.h"

#include "action/jovComboAction.h"
#include "app/lab/Scene.h"
#include "jovTools/calc/jovCalculatorManager.h"
#include "jovTools/files/jovPageTextMemory.h"
#include "jovTools/packets/jovDataFormatter.h"

#include <algorithm>

namespace vornik {

namespace {

std::vector<QuitRelease> builtInReleases()
{
    return {{quitorder::DataFormatters, "data formatters", [] { jovTools::jovDataFormatter::deleteAllFormatters(); }},
            {quitorder::ComboActions, "combo actions", [] { jovTools::jovComboAction::deleteComboActions(0); }},
            {quitorder::ComboActions, "scenes", [] { Scene::clearScenes(); }},
            {quitorder::Calculators, "calculators", [] { jovTools::jovCalculatorManager::releaseCalculators(); }},
            {quitorder::PageTextMemory, "page clipboard texts", [] { jovTools::pagefiles::writePendingPageTexts(); }}};
}

std::vector<QuitRelease> &registered()
{
    static std::vector<QuitRelease> releases = builtInReleases();
    return releases;
}

void sortByOrder(std::vector<QuitRelease> &releases)
{
    std::stable_sort(releases.begin(), releases.end(),
                     [](const QuitRelease &a, const QuitRelease &b) { return a.order < b.order; });
}

} // namespace

void QuitReleases::add(int order, const jovTools::jovString &name, std::function<void()> release)
{
    // Keeps names unique: "speech" added again at 300 runs only there, after the releases already
    // at 300.
    remove(name);
    registered().push_back({order, name, std::move(release)});
}

void QuitReleases::remove(const jovTools::jovString &name)
{
    auto &releases = registered();
    releases.erase(std::remove_if(releases.begin(), releases.end(),
                                  [&name](const QuitRelease &release) { return release.name == name; }),
                   releases.end());
}

std::vector<QuitRelease> QuitReleases::list()
{
    std::vector<QuitRelease> releases = registered();
    sortByOrder(releases);
    return releases;
}

void QuitReleases::runAll(std::vector<QuitRelease> extra)
{
    // A copy, so a release that registers or removes another cannot upset this loop. The extras
    // are appended, so at an equal place they run after the registered ones.
    std::vector<QuitRelease> releases = registered();
    releases.insert(releases.end(), extra.begin(), extra.end());
    sortByOrder(releases);
    for (const QuitRelease &release : releases) {
        // Calling an empty std::function would throw and cut off the remaining releases.
        if (release.release)
            release.release();
    }
}

void QuitReleases::reset()
{
    registered() = builtInReleases();
}

} // namespace vornik
