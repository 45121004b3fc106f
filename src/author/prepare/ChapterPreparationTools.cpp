#include "author/prepare/ChapterPreparationTools.h"

#include "app/launcher/LauncherServices.h"
#include "author/prepare/PrepareChapter.h"
#include "author/prepare/XsltTransformer.h"
#include "author/tools/HtmlLinkStripper.h"
#include "author/tools/NavInjector.h"

namespace vornik {

void installChapterPreparationTools()
{
    LauncherServices &services = launcherServices();
    // The launcher's option list becomes the stylesheet parameters and its
    // last text the options before the processor's arguments.
    services.transformXslt = [](jovTools::jovOutputStream *stream, const jovTools::jovString &input,
                                const jovTools::jovString &stylesheet, const jovTools::jovString &output,
                                const jovTools::jovString &processorJar,
                                const std::vector<jovTools::jovString> &parameters,
                                const jovTools::jovString &options) {
        XsltTransformer transformer(stream);
        return transformer.transformWithSaxonJar(input, stylesheet, output, processorJar, parameters, options);
    };
    services.processContent = [](const ChapterJob &job) {
        PrepareChapter preparation(job.logPath, job.module, job.xsltDir, job.altCommon);
        return preparation.processContent();
    };
    services.makePrintableInstrux = [](const ChapterJob &job) {
        PrepareChapter preparation(job.logPath, job.module, job.xsltDir, job.altCommon);
        return preparation.makePrintableInstrux();
    };
    // The injector prints its own progress and error; the launcher prints the
    // error once more.
    services.injectNavigation = [](const jovTools::jovString &module) {
        NavInjector injector;
        const QString error = injector.injectNavigationForLab(module.toQString());
        return ToolReport{error.isEmpty(), jovTools::jovString(error.toLatin1())};
    };
    // The option "-module" names the one HTML file to strip.
    services.stripHtmlLinks = [](const jovTools::jovString &file, jovTools::jovOutputStream *stream) {
        return HtmlLinkStripper().stripHtmlLinks(file, stream);
    };
}

} // namespace vornik
