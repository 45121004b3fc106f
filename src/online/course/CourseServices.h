#pragma once
// Plugs the course client into the runtime: its settings survive a restart
// (the REST log key and the deployment secret are declared before the
// settings are loaded), a student's web storage is made and loaded once its
// user id is known, the application saves the primary student's web storage
// when it quits (saveStudentWebStorage), the students are released when
// the program quits, and the client's files that hold secrets (saved
// sign-ins, saved calls, REST logs and their archives) are named among the
// program's secret files, which pages never reach.

namespace vornik {

void installCourseServices();

} // namespace vornik
