/*
 * Creates the shared token that page handles watch; it expires with the page.
 */
#include "online/course/CoursePage.h"

namespace vornik {

CoursePage::CoursePage() : mAlive(std::make_shared<char>(0))
{
}

CoursePage::~CoursePage() = default;

} // namespace vornik
