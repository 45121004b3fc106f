#include "online/course/CourseServices.h"

#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/CourseSecrets.h"
#include "online/course/Student.h"
#include "online/course/WebStorage.h"

namespace vornik {

namespace {

// The course client's secret files among the program's (pages never reach
// them): saved sign-ins "{save}/{name}.cred", the saved calls and REST logs
// below "{save}/{user id}/rest", and REST logs collected anywhere, with their
// deciphered copies and working folders ("_REST_LOG...").
void installCourseSecretFiles()
{
    using jovTools::pageaccess::addSecretFiles;
    addSecretFiles("saved sign-ins", [] { return VornikApp::getSaveDir(); }, "*.cred*");
    addSecretFiles("saved calls and REST logs", [] { return VornikApp::getSaveDir(); }, "*/rest/**");
    addSecretFiles("collected REST logs", [] { return jovTools::jovString("/"); }, "**/_REST_LOG*");
    addSecretFiles("collected REST log folders", [] { return jovTools::jovString("/"); }, "**/_REST_LOG*/**");
}

} // namespace

void installCourseServices()
{
    installCourseSecretFiles();
    // The settings file keeps only settings that name a known property; an
    // empty property lets the kept keys load (a deployment's own value in the
    // properties file replaces it).
    for (const char *key : {CourseSecrets::kLogKeySetting, CourseSecrets::kDataSecretSetting}) {
        bool found = false;
        jovTools::jovProperty::getPropertyValue(key, &found);
        if (!found)
            jovTools::jovProperty::setPropertyValue(key, jovTools::jovString());
    }
    Student::webStorageHooks().make = [](Student &, const jovTools::jovString &id, CoursePage *) {
        auto *storage = new WebStorage(id);
        storage->loadValues("global", true, true);
        storage->loadValues(getCurrentLab(), true, true);
        return storage;
    };
    Student::webStorageHooks().destroy = [](WebStorage *storage) { delete storage; };
    appServices().saveStudentWebStorage = [](const jovTools::jovString &group) {
        Student *student = Student::getPrimaryStudent();
        WebStorage *storage = student ? student->getWebStorageObject() : nullptr;
        return storage && storage->saveValues(group, true, true, true);
    };
    QuitReleases::add(quitorder::NetworkUtils, "course students", [] { Student::releaseAll(); });
}

} // namespace vornik
