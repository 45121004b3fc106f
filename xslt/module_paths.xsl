<?xml version="1.0" encoding="UTF-8"?>
<!--
  Paths below a module folder, shared by the stylesheets that read a
  module's pages (linked_content_map.xsl, printed_instructionsHTML.xsl,
  printed_linkedcontentHTML.xsl, save_media_snapshots_script.xsl), which
  take it in with xsl:include from beside themselves.
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:path="urn:vornik:module-paths"
                exclude-result-prefixes="xs path">

	<!-- True when a path below the module folder has a ".." step: such a
	     name would lead out of the module, and nothing is read by it. -->
	<xsl:function name="path:leaves-module" as="xs:boolean">
		<xsl:param name="relative" as="xs:string"/>
		<xsl:sequence select="tokenize($relative, '[/\\]') = '..'"/>
	</xsl:function>

	<!-- A link to a style sheet of the module (its path below the module
	     folder), for a page one folder below the module; nothing when the
	     module has no such file, so a page links no file that is missing.
	     "module" is the module folder's URL, ending in "/". -->
	<xsl:template name="path:style-sheet-link">
		<xsl:param name="module" as="xs:string"/>
		<xsl:param name="sheet" as="xs:string"/>
		<xsl:if test="not(path:leaves-module($sheet))
		              and unparsed-text-available($module || string-join(tokenize($sheet, '/') ! encode-for-uri(.), '/'), 'iso-8859-1')">
			<link rel="stylesheet" type="text/css" href="../{$sheet}"/>
		</xsl:if>
	</xsl:template>

</xsl:stylesheet>
