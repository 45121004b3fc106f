<?xml version="1.0" encoding="UTF-8"?>
<!--
  The printable chapter of a module: every page of its linked content map
  ("linked_content_map.xml", the source), section by section, in one HTML
  page for printing. Parameter "modulepath": the module folder, a plain path
  or a file URL; when it is missing the folder of the source is taken.

  Each page's body is copied from "instructions/<file>" of the module as it
  is written (scripts left out); the section titles and page titles come
  from the map. The result lies in the module's "instructions" folder, beside
  the pages, so the pages' own relative addresses keep working. It links the
  module's "css/shared/library.css" only when the module has that file.
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:p="urn:vornik:printable"
                xmlns:path="urn:vornik:module-paths"
                exclude-result-prefixes="xs p path">

	<!-- The module path functions shared with the other stylesheets that read
	     a module's pages; the file lies beside this one. -->
	<xsl:include href="module_paths.xsl"/>

	<xsl:output method="html" html-version="5.0" encoding="UTF-8" indent="no" include-content-type="no"/>

	<xsl:param name="modulepath" as="xs:string" select="''"/>

	<xsl:variable name="module" as="xs:string" select="p:module-uri($modulepath, resolve-uri('.', base-uri(/)))"/>
	<xsl:variable name="name" as="xs:string"
	              select="if (normalize-space(/LinkedContentMap/@module)) then string(/LinkedContentMap/@module)
	                      else p:last-step($module)"/>

	<xsl:template match="/">
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title><xsl:value-of select="$name"/></title>
				<xsl:call-template name="path:style-sheet-link">
					<xsl:with-param name="module" select="$module"/>
					<xsl:with-param name="sheet" select="'css/shared/library.css'"/>
				</xsl:call-template>
				<style>
					.print_page { page-break-after: always; }
					.print_page:last-child { page-break-after: auto; }
				</style>
			</head>
			<body class="printable printable_chapter" data-module="{$name}">
				<xsl:for-each select="/LinkedContentMap/Section">
					<section class="print_section" data-index="{@index}">
						<xsl:if test="normalize-space(@title)">
							<h1 class="print_section_title"><xsl:value-of select="@title"/></h1>
						</xsl:if>
						<xsl:for-each select="Page">
							<xsl:variable name="path"
							              select="(if (normalize-space(@folder)) then @folder else 'instructions') || '/' || @file"/>
							<xsl:choose>
								<xsl:when test="path:leaves-module($path)">
									<xsl:message select="'Page name leaves the module folder, left out: ' || $path"/>
								</xsl:when>
								<xsl:otherwise>
									<div class="print_page" data-file="{@file}" data-tag="{@tag}">
										<xsl:value-of select="p:page-body(p:at($module, $path))" disable-output-escaping="yes"/>
									</div>
								</xsl:otherwise>
							</xsl:choose>
						</xsl:for-each>
					</section>
				</xsl:for-each>
			</body>
		</html>
	</xsl:template>

	<!-- The module URL ending in "/": from a file URL or an absolute path
	     (each step escaped), else the fallback. -->
	<xsl:function name="p:module-uri" as="xs:string">
		<xsl:param name="param" as="xs:string"/>
		<xsl:param name="fallback" as="xs:string"/>
		<xsl:variable name="path" as="xs:string"
		              select="if (starts-with($param, 'file://')) then substring-after($param, 'file://') else $param"/>
		<xsl:sequence select="if (starts-with($path, '/'))
		                      then 'file://' || string-join(tokenize(replace($path, '/+$', ''), '/') ! encode-for-uri(.), '/') || '/'
		                      else $fallback"/>
	</xsl:function>

	<xsl:function name="p:last-step" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:sequence select="tokenize(replace($uri, '/+$', ''), '/')[last()]"/>
	</xsl:function>

	<xsl:function name="p:at" as="xs:string">
		<xsl:param name="module" as="xs:string"/>
		<xsl:param name="relative" as="xs:string"/>
		<xsl:sequence select="$module || string-join(tokenize($relative, '/') ! encode-for-uri(.), '/')"/>
	</xsl:function>

	<!-- A text file (UTF-8, else Latin-1); empty when it cannot be read. -->
	<xsl:function name="p:read-text" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:sequence select="if (unparsed-text-available($uri)) then unparsed-text($uri)
		                      else if (unparsed-text-available($uri, 'iso-8859-1')) then unparsed-text($uri, 'iso-8859-1')
		                      else ''"/>
	</xsl:function>

	<!-- The markup inside a page's body (the whole text when it has no body
	     element), without its scripts. -->
	<xsl:function name="p:page-body" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:variable name="text" select="p:read-text($uri)"/>
		<xsl:variable name="body"
		              select="if (matches($text, '&lt;body[^&gt;]*&gt;', 'i'))
		                      then replace(replace($text, '^.*?&lt;body[^&gt;]*&gt;', '', 'si'), '&lt;/body\s*&gt;.*$', '', 'si')
		                      else $text"/>
		<xsl:sequence select="replace($body, '&lt;script[^&gt;]*&gt;.*?&lt;/script\s*&gt;', '', 'si')"/>
	</xsl:function>

</xsl:stylesheet>
