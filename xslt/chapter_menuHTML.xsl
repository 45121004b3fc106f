<?xml version="1.0" encoding="UTF-8"?>
<!--
  The chapter menu of a module: its sections, each linking to its first page,
  with their pages below. Source: the chapter heading map
  ("chapter_headings.xml"). The menu is an XHTML page in the module's "html"
  folder, readable as XML and as HTML.
-->
<xsl:stylesheet version="3.0"
                xmlns="http://www.w3.org/1999/xhtml"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                exclude-result-prefixes="xs">

	<xsl:output method="xhtml" html-version="5.0" encoding="UTF-8" omit-xml-declaration="yes"
	            include-content-type="no" indent="yes"/>

	<xsl:template match="/">
		<xsl:variable name="headings" select="/ChapterHeadings"/>
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title>Chapter menu</title>
				<link rel="stylesheet" type="text/css" href="../css/shared/contents_menu_drawer.css"/>
			</head>
			<body class="chapter_menu" data-module="{$headings/@module}">
				<nav class="chapter_menu">
					<ul class="sections">
						<xsl:for-each select="$headings/Section">
							<li class="section" data-section="{@index}">
								<a class="section_link" href="../instructions/{encode-for-uri(@file)}">
									<xsl:value-of select="@title"/>
								</a>
								<ul class="pages">
									<xsl:for-each select="Page">
										<li class="page" data-page="{@file}">
											<a href="../instructions/{encode-for-uri(@file)}"><xsl:value-of select="@title"/></a>
										</li>
									</xsl:for-each>
								</ul>
							</li>
						</xsl:for-each>
					</ul>
				</nav>
			</body>
		</html>
	</xsl:template>

</xsl:stylesheet>
