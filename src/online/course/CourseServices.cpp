#include "online/course/CourseServices.h"

#include "app/runtime/QuitReleases.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/CourseSecrets.h"
#include "online/course/Student.h"

namespace vornik {

void installCourseServices()
{
    // The settings file keeps only settings that name a known property; an
    // empty property lets the kept keys load (a deployment's own value in the
    // properties file replaces it).
    for (const char *key : {CourseSecrets::kLogKeySetting, CourseSecrets::kDataSecretSetting}) {
        bool found = false;
        jovTools::jovProperty::getPropertyValue(key, &found);
        if (!found)
            jovTools::jovProperty::setPropertyValue(key, jovTools::jovString());
    }
    QuitReleases::add(quitorder::NetworkUtils, "course students", [] { Student::releaseAll(); });
}

} // namespace vornik
