<?xml version="1.0" encoding="UTF-8"?>
<!--
  The contents page of a scene-based module: the module's name, then every
  section with its title and the titles of its pages, each linking to its
  page, and the number of pages. Source: the chapter heading map
  ("chapter_headings.xml"). Parameter "modulename": the module's name, shown
  as the page's heading. The page is XHTML in the module's "html" folder,
  readable as XML and as HTML.
-->
<xsl:stylesheet version="3.0"
                xmlns="http://www.w3.org/1999/xhtml"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                exclude-result-prefixes="xs">

	<xsl:output method="xhtml" html-version="5.0" encoding="UTF-8" omit-xml-declaration="yes"
	            include-content-type="no" indent="yes"/>

	<xsl:param name="modulename" as="xs:string" select="string(/ChapterHeadings/@module)"/>

	<xsl:template match="/">
		<xsl:variable name="headings" select="/ChapterHeadings"/>
		<xsl:variable name="name" select="if (normalize-space($modulename)) then $modulename else 'Contents'"/>
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title><xsl:value-of select="$name"/></title>
				<link rel="stylesheet" type="text/css" href="../css/shared/sb_base.css"/>
			</head>
			<body class="sb_contents" data-module="{$modulename}">
				<h1><xsl:value-of select="$name"/></h1>
				<xsl:for-each select="$headings/Section">
					<section class="contents_section" data-section="{@index}">
						<h2>
							<a href="../instructions/{encode-for-uri(@file)}"><xsl:value-of select="@title"/></a>
						</h2>
						<ul class="contents_pages">
							<xsl:for-each select="Page">
								<li data-page="{@file}">
									<a href="../instructions/{encode-for-uri(@file)}"><xsl:value-of select="@title"/></a>
								</li>
							</xsl:for-each>
						</ul>
						<p class="contents_count">
							<xsl:value-of select="count(Page) || (if (count(Page) = 1) then ' page' else ' pages')"/>
						</p>
					</section>
				</xsl:for-each>
			</body>
		</html>
	</xsl:template>

</xsl:stylesheet>
