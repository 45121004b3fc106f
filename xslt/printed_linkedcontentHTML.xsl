<?xml version="1.0" encoding="UTF-8"?>
<!--
  A printable page of one kind of a module's linked content: its glossary
  (linktype DEFINITION), extensions (POPUP), hints (HINT) or references
  (REFERENCE), from the links of its linked content map
  ("linked_content_map.xml", the source). Parameters: "linktype" (letter case
  ignored); "modulepath", the module folder, a plain path or a file URL (when
  it is missing the folder of the source is taken).

  Each linked page's body is copied from "<folder>/<file>" of the module as
  it is written (scripts left out), under the link's title; the glossary is
  ordered by title, the others keep the order of the map. The result lies in
  the module's "instructions" folder; it links the module's
  "css/shared/library.css" only when the module has that file.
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
	<xsl:param name="linktype" as="xs:string" select="'DEFINITION'"/>

	<xsl:variable name="module" as="xs:string" select="p:module-uri($modulepath, resolve-uri('.', base-uri(/)))"/>
	<xsl:variable name="type" select="upper-case(normalize-space($linktype))"/>
	<xsl:variable name="heading"
	              select="if ($type = 'DEFINITION') then 'Glossary'
	                      else if ($type = 'HINT') then 'Hints'
	                      else if ($type = 'POPUP') then 'Extensions'
	                      else if ($type = 'REFERENCE') then 'References'
	                      else 'Linked content'"/>

	<xsl:template match="/">
		<xsl:variable name="links"
		              select="/LinkedContentMap/Link[upper-case(@type) = $type][not(path:leaves-module(@folder || '/' || @file))]"/>
		<xsl:for-each select="/LinkedContentMap/Link[upper-case(@type) = $type][path:leaves-module(@folder || '/' || @file)]">
			<xsl:message select="'Page name leaves the module folder, left out: ' || @folder || '/' || @file"/>
		</xsl:for-each>
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title><xsl:value-of select="$heading"/></title>
				<xsl:call-template name="path:style-sheet-link">
					<xsl:with-param name="module" select="$module"/>
					<xsl:with-param name="sheet" select="'css/shared/library.css'"/>
				</xsl:call-template>
			</head>
			<body class="printable printable_links" data-link-type="{$type}">
				<h1><xsl:value-of select="$heading"/></h1>
				<xsl:if test="empty($links)">
					<p class="no_links"><xsl:value-of select="'This module has no ' || lower-case($heading) || '.'"/></p>
				</xsl:if>
				<xsl:for-each select="$links">
					<xsl:sort select="if ($type = 'DEFINITION') then lower-case(@title) else ''"/>
					<div class="print_entry" data-tag="{@tag}" data-file="{@file}">
						<h2><xsl:value-of select="@title"/></h2>
						<xsl:value-of select="p:page-body(p:at($module, @folder || '/' || @file))" disable-output-escaping="yes"/>
					</div>
				</xsl:for-each>
			</body>
		</html>
	</xsl:template>

	<xsl:function name="p:module-uri" as="xs:string">
		<xsl:param name="param" as="xs:string"/>
		<xsl:param name="fallback" as="xs:string"/>
		<xsl:variable name="path" as="xs:string"
		              select="if (starts-with($param, 'file://')) then substring-after($param, 'file://') else $param"/>
		<xsl:sequence select="if (starts-with($path, '/'))
		                      then 'file://' || string-join(tokenize(replace($path, '/+$', ''), '/') ! encode-for-uri(.), '/') || '/'
		                      else $fallback"/>
	</xsl:function>

	<xsl:function name="p:at" as="xs:string">
		<xsl:param name="module" as="xs:string"/>
		<xsl:param name="relative" as="xs:string"/>
		<xsl:sequence select="$module || string-join(tokenize($relative, '/') ! encode-for-uri(.), '/')"/>
	</xsl:function>

	<xsl:function name="p:read-text" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:sequence select="if (unparsed-text-available($uri)) then unparsed-text($uri)
		                      else if (unparsed-text-available($uri, 'iso-8859-1')) then unparsed-text($uri, 'iso-8859-1')
		                      else ''"/>
	</xsl:function>

	<!-- The markup inside a page's body, without its scripts and without its
	     first heading (the link's title stands in for it). -->
	<xsl:function name="p:page-body" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:variable name="text" select="p:read-text($uri)"/>
		<xsl:variable name="body"
		              select="if (matches($text, '&lt;body[^&gt;]*&gt;', 'i'))
		                      then replace(replace($text, '^.*?&lt;body[^&gt;]*&gt;', '', 'si'), '&lt;/body\s*&gt;.*$', '', 'si')
		                      else $text"/>
		<xsl:variable name="plain" select="replace($body, '&lt;script[^&gt;]*&gt;.*?&lt;/script\s*&gt;', '', 'si')"/>
		<xsl:sequence select="replace($plain, '^(.*?)&lt;h[1-3](\s[^&gt;]*)?&gt;.*?&lt;/h[1-3]\s*&gt;', '$1', 's')"/>
	</xsl:function>

</xsl:stylesheet>
