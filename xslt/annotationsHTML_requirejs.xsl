<?xml version="1.0" encoding="UTF-8"?>
<!--
  The annotations page of a module: the student's notes, one field per
  instruction page, grouped by section, each headed by a link to its page.
  Source: the chapter heading map ("chapter_headings.xml"). The page's
  script is loaded through RequireJS ("js/lib/require.js", main module
  "js/app/annotations"), which keeps the notes. The page is XHTML in the
  module's "html" folder, readable as XML and as HTML.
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
				<title>Annotations</title>
				<link rel="stylesheet" type="text/css" href="../css/shared/annotations.css"/>
				<script data-main="../js/app/annotations" src="../js/lib/require.js"></script>
			</head>
			<body class="annotations" data-module="{$headings/@module}">
				<h1>Annotations</h1>
				<xsl:for-each select="$headings/Section">
					<section class="annotation_section" data-section="{@index}">
						<h2><xsl:value-of select="@title"/></h2>
						<xsl:for-each select="Page">
							<div class="annotation" data-page="{@file}">
								<h3><a href="../instructions/{encode-for-uri(@file)}"><xsl:value-of select="@title"/></a></h3>
								<textarea class="annotation_text" name="{@file}" rows="4" cols="60"></textarea>
							</div>
						</xsl:for-each>
					</section>
				</xsl:for-each>
			</body>
		</html>
	</xsl:template>

</xsl:stylesheet>
