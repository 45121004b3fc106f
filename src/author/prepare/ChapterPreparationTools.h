#pragma once
// Hands the chapter preparation tools to the command line: the XSLT runner
// ("xslt_transformer") and the chapter
// preparation run ("prepare_chapter", "prepare_content"), the printable
// instructions ("printable_instrux"), the navigation injector ("nav_injector")
// and the link stripper ("html_link_stripper"). Called once from
// main, before the launcher runs.

namespace vornik {

void installChapterPreparationTools();

} // namespace vornik
