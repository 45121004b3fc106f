#pragma once
// Plugs the course client into the runtime: its settings survive a restart
// (the REST log key and the deployment secret are declared before the
// settings are loaded), and the students are released when the program quits.

namespace vornik {

void installCourseServices();

} // namespace vornik
