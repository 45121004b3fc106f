#pragma once
// The files the chapter tools write themselves into the folders below a
// module that also hold pages cut from the sources: the splitter's combined
// page, the printable pages, the unsplit references page and the menus and
// link lists of "html". The tools write them under these names; a page of a
// split into one of these folders never takes one of them, or one tool
// would overwrite the other's file.

namespace vornik {
namespace chapterfiles {

inline constexpr char kInstructionsFolder[] = "instructions";
inline constexpr char kReferencesFolder[] = "References";
inline constexpr char kHtmlFolder[] = "html";

// In "instructions".
inline constexpr char kCombinedInstructions[] = "combined_instructions.html";
inline constexpr char kPrintChapter[] = "print_chapter.html";
inline constexpr char kPrintGlossary[] = "print_glossary.html";
inline constexpr char kPrintExtensions[] = "print_extensions.html";
inline constexpr char kPrintHints[] = "print_hints.html";
// In "References".
inline constexpr char kReferencesPage[] = "references.html";
// In "html".
inline constexpr char kAnnotations[] = "Annotations.html";
inline constexpr char kChapterMenu[] = "chapterMenu.html";
inline constexpr char kTocMenu[] = "tocMenu.html";
inline constexpr char kContents[] = "sbContents.html";
inline constexpr char kDefinitionLinks[] = "definitionLinks.html";
inline constexpr char kHintLinks[] = "hintLinks.html";
inline constexpr char kExtensionLinks[] = "extensionLinks.html";

struct ToolFile
{
    const char *folder; // below the module
    const char *name;
};

inline constexpr ToolFile kToolFiles[] = {
    {kInstructionsFolder, kCombinedInstructions},
    {kInstructionsFolder, kPrintChapter},
    {kInstructionsFolder, kPrintGlossary},
    {kInstructionsFolder, kPrintExtensions},
    {kInstructionsFolder, kPrintHints},
    {kReferencesFolder, kReferencesPage},
    {kHtmlFolder, kAnnotations},
    {kHtmlFolder, kChapterMenu},
    {kHtmlFolder, kTocMenu},
    {kHtmlFolder, kContents},
    {kHtmlFolder, kDefinitionLinks},
    {kHtmlFolder, kHintLinks},
    {kHtmlFolder, kExtensionLinks},
};

} // namespace chapterfiles
} // namespace vornik
