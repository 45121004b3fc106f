<?xml version="1.0" encoding="UTF-8"?>
<!--
  The media snapshot script of a module: for every page of its linked
  content map ("linked_content_map.xml", the source), in order, the media
  that the page shows (images, videos, audio, embedded objects), so that
  still pictures of them can be saved for the printable instructions.
  Parameter "modulepath": the module folder, a plain path or a file URL (when
  it is missing the folder of the source is taken).

  Result:
    <MediaSnapshotScript module="NAME">
      <Page section="1" tag="Intro" file="Intro.html" folder="instructions">
        <Media kind="img|video|audio|object|embed|iframe" src="../images/a.png" snapshot="Intro_1.png"/>
        ...
      </Page>
      ...
    </MediaSnapshotScript>

  "src" is the address as the page writes it; "snapshot" names the picture
  to save: the page's tag and the number of the medium on the page.
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:fn="http://www.w3.org/2005/xpath-functions"
                xmlns:p="urn:vornik:printable"
                xmlns:path="urn:vornik:module-paths"
                exclude-result-prefixes="xs fn p path">

	<!-- The module path functions shared with the other stylesheets that read
	     a module's pages; the file lies beside this one. -->
	<xsl:include href="module_paths.xsl"/>

	<xsl:output method="xml" encoding="UTF-8" indent="yes"/>

	<xsl:param name="modulepath" as="xs:string" select="''"/>

	<xsl:variable name="module" as="xs:string" select="p:module-uri($modulepath, resolve-uri('.', base-uri(/)))"/>

	<xsl:template match="/">
		<MediaSnapshotScript module="{/LinkedContentMap/@module}">
			<xsl:for-each select="/LinkedContentMap/Section/Page[path:leaves-module(p:folder(.) || '/' || @file)]">
				<xsl:message select="'Page name leaves the module folder, left out: ' || p:folder(.) || '/' || @file"/>
			</xsl:for-each>
			<xsl:for-each select="/LinkedContentMap/Section/Page[not(path:leaves-module(p:folder(.) || '/' || @file))]">
				<xsl:variable name="page" select="."/>
				<xsl:variable name="folder" select="p:folder(.)"/>
				<Page section="{../@index}" tag="{@tag}" file="{@file}" folder="{$folder}">
					<xsl:variable name="text" select="p:read-text(p:at($module, $folder || '/' || @file))"/>
					<xsl:for-each select="analyze-string($text, '&lt;(img|video|audio|source|object|embed|iframe)\s[^&gt;]*?(src|data)\s*=\s*(&quot;([^&quot;]*)&quot;|''([^'']*)'')', 'i')/fn:match">
						<xsl:variable name="src" select="string-join((.//fn:group[@nr = 4], .//fn:group[@nr = 5]), '')"/>
						<xsl:variable name="extension"
						              select="if (lower-case(fn:group[@nr = 1]) = 'img' and matches($src, '\.[A-Za-z0-9]+$'))
						                      then replace($src, '^.*(\.[A-Za-z0-9]+)$', '$1') else '.png'"/>
						<Media kind="{lower-case(fn:group[@nr = 1])}" src="{$src}"
						       snapshot="{($page/@tag, replace($page/@file, '\.html?$', ''))[normalize-space()][1]}_{position()}{$extension}"/>
					</xsl:for-each>
				</Page>
			</xsl:for-each>
		</MediaSnapshotScript>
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

	<!-- The folder of a page of the map, "instructions" when it names none. -->
	<xsl:function name="p:folder" as="xs:string">
		<xsl:param name="page" as="element()"/>
		<xsl:sequence select="if (normalize-space($page/@folder)) then string($page/@folder) else 'instructions'"/>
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

</xsl:stylesheet>
