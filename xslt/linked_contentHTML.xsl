<?xml version="1.0" encoding="UTF-8"?>
<!--
  A link list of a module: the links of one kind of its linked content map
  ("linked_content_map.xml", the source). Parameters: "LinkType", the kind
  (DEFINITION, HINT or POPUP; also REFERENCE); "modulepath", the module
  folder as a file URL; "modulename", the module's name. Definitions are
  listed by title, the others in the order of the map. Each entry links to
  its page from the module's "html" folder. The list is an XHTML page,
  readable as XML and as HTML.
-->
<xsl:stylesheet version="3.0"
                xmlns="http://www.w3.org/1999/xhtml"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                exclude-result-prefixes="xs">

	<xsl:output method="xhtml" html-version="5.0" encoding="UTF-8" omit-xml-declaration="yes"
	            include-content-type="no" indent="yes"/>

	<xsl:param name="LinkType" as="xs:string" select="'DEFINITION'"/>
	<xsl:param name="modulepath" as="xs:string" select="''"/>
	<xsl:param name="modulename" as="xs:string" select="string(/LinkedContentMap/@module)"/>

	<xsl:variable name="type" select="upper-case(normalize-space($LinkType))"/>
	<xsl:variable name="heading"
	              select="if ($type = 'DEFINITION') then 'Definitions'
	                      else if ($type = 'HINT') then 'Hints'
	                      else if ($type = 'POPUP') then 'Extensions'
	                      else if ($type = 'REFERENCE') then 'References'
	                      else 'Links'"/>

	<xsl:template match="/">
		<xsl:variable name="links" select="/LinkedContentMap/Link[upper-case(@type) = $type]"/>
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title><xsl:value-of select="$heading"/></title>
				<link rel="stylesheet" type="text/css" href="../css/shared/library.css"/>
			</head>
			<body class="link_list" data-module="{$modulename}" data-link-type="{$type}">
				<h1><xsl:value-of select="$heading"/></h1>
				<xsl:choose>
					<xsl:when test="empty($links)">
						<p class="no_links">
							<xsl:value-of select="'This module has no ' || lower-case($heading) || '.'"/>
						</p>
					</xsl:when>
					<xsl:otherwise>
						<ul class="links">
							<xsl:for-each select="$links">
								<xsl:sort select="if ($type = 'DEFINITION') then lower-case(@title) else ''"/>
								<li data-tag="{@tag}">
									<a href="../{encode-for-uri(@folder)}/{encode-for-uri(@file)}" data-link-type="{$type}">
										<xsl:value-of select="@title"/>
									</a>
								</li>
							</xsl:for-each>
						</ul>
					</xsl:otherwise>
				</xsl:choose>
			</body>
		</html>
	</xsl:template>

</xsl:stylesheet>
