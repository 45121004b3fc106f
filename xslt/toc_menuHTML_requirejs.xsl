<?xml version="1.0" encoding="UTF-8"?>
<!--
  The table of contents menu of a module: its sections, numbered, each with
  its numbered pages, every entry a link to its page. Source: the chapter
  heading map ("chapter_headings.xml"). Parameter "modulename": the module's
  name, given to the menu's script. The script is loaded through RequireJS
  ("js/lib/require.js", main module "js/app/tocMenu"). The menu is an XHTML
  page in the module's "html" folder, readable as XML and as HTML.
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
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title>Contents</title>
				<link rel="stylesheet" type="text/css" href="../css/shared/contents_menu_drawer.css"/>
				<script data-main="../js/app/tocMenu" src="../js/lib/require.js"></script>
			</head>
			<body class="toc_menu" data-module="{$modulename}">
				<nav class="toc_menu">
					<ol class="sections">
						<xsl:for-each select="$headings/Section">
							<li class="section" data-section="{@index}">
								<a class="section_link" href="../instructions/{encode-for-uri(@file)}">
									<span class="toc_number"><xsl:value-of select="@number"/></span>
									<xsl:text> </xsl:text>
									<span class="toc_title"><xsl:value-of select="@title"/></span>
								</a>
								<ol class="pages">
									<xsl:for-each select="Page">
										<li class="page" data-page="{@file}" data-page-index="{@index}">
											<a href="../instructions/{encode-for-uri(@file)}">
												<span class="toc_number"><xsl:value-of select="../@number || '.' || @number"/></span>
												<xsl:text> </xsl:text>
												<span class="toc_title"><xsl:value-of select="@title"/></span>
											</a>
										</li>
									</xsl:for-each>
								</ol>
							</li>
						</xsl:for-each>
					</ol>
				</nav>
			</body>
		</html>
	</xsl:template>

</xsl:stylesheet>
