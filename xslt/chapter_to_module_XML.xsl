<?xml version="1.0" encoding="UTF-8"?>
<!--
  The module description of a chapter, in the XML form that
  xml-with-json-to-json.xsl writes as the module's JSON file. Source: the
  chapter's "chapter.xml". Parameter "modulepath": the module folder as a
  file URL ("file:///..."); when it is missing or not an absolute file URL,
  the folder above the source's folder is taken.

  Read below the module folder: "linked_content_map.xml" (sections, pages,
  their titles and the linked content) and "html_page_actions.xml" (the
  actions of each page). Without the map the section and link lists are
  empty.

  Result (types as xml-with-json-to-json.xsl reads them):
    module: name, series, featureSet, imageSuite (when set), pageFolder,
      sectionCount, pageCount,
      sections: [ {index, tag, title, file,
                   pages: [ {index, tag, title, file, actions: [...]} ]} ],
      linkedContent: [ {type, tag, title, file, folder} ],
      questionGroups: [ the group names the questions page uses ]
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:m="urn:vornik:module"
                exclude-result-prefixes="xs m">

	<xsl:output method="xml" encoding="UTF-8" indent="yes"/>

	<xsl:param name="modulepath" as="xs:string" select="''"/>

	<xsl:variable name="module" as="xs:string"
	              select="if (starts-with($modulepath, 'file:///'))
	                      then 'file://' || string-join(tokenize(replace(substring-after($modulepath, 'file://'), '/+$', ''), '/') ! encode-for-uri(.), '/') || '/'
	                      else resolve-uri('..', base-uri(/))"/>
	<xsl:variable name="moduleName" as="xs:string"
	              select="if (starts-with($modulepath, 'file:///'))
	                      then tokenize(replace($modulepath, '/+$', ''), '/')[last()]
	                      else replace(tokenize(replace($module, '/+$', ''), '/')[last()], '%20', ' ')"/>

	<xsl:variable name="map" as="element()?"
	              select="if (doc-available($module || 'linked_content_map.xml'))
	                      then doc($module || 'linked_content_map.xml')/LinkedContentMap else ()"/>
	<xsl:variable name="actions" as="element()*"
	              select="if (doc-available($module || 'html_page_actions.xml'))
	                      then doc($module || 'html_page_actions.xml')/*/HtmlPageActions else ()"/>

	<xsl:template match="/">
		<xsl:variable name="chapter" select="/*"/>
		<module>
			<name><xsl:value-of select="$moduleName"/></name>
			<series><xsl:value-of select="normalize-space($chapter/series[1])"/></series>
			<featureSet><xsl:value-of select="normalize-space($chapter/feature_set[1])"/></featureSet>
			<xsl:if test="$chapter/image_suite">
				<imageSuite><xsl:value-of select="normalize-space($chapter/image_suite[1])"/></imageSuite>
			</xsl:if>
			<pageFolder>instructions</pageFolder>
			<sectionCount type="number"><xsl:value-of select="count($map/Section)"/></sectionCount>
			<pageCount type="number"><xsl:value-of select="count($map/Section/Page)"/></pageCount>
			<sections type="array">
				<xsl:for-each select="$map/Section">
					<section>
						<index type="number"><xsl:value-of select="@index"/></index>
						<tag><xsl:value-of select="@tag"/></tag>
						<title><xsl:value-of select="@title"/></title>
						<file><xsl:value-of select="@file"/></file>
						<pages type="array">
							<xsl:for-each select="Page">
								<xsl:variable name="file" select="string(@file)"/>
								<page>
									<index type="number"><xsl:value-of select="@index"/></index>
									<tag><xsl:value-of select="@tag"/></tag>
									<title><xsl:value-of select="@title"/></title>
									<file><xsl:value-of select="$file"/></file>
									<actions type="array">
										<xsl:for-each select="$actions[normalize-space(Page) = $file]">
											<action><xsl:value-of select="normalize-space(Action)"/></action>
										</xsl:for-each>
									</actions>
								</page>
							</xsl:for-each>
						</pages>
					</section>
				</xsl:for-each>
			</sections>
			<linkedContent type="array">
				<xsl:for-each select="$map/Link">
					<link>
						<type><xsl:value-of select="@type"/></type>
						<tag><xsl:value-of select="@tag"/></tag>
						<title><xsl:value-of select="@title"/></title>
						<file><xsl:value-of select="@file"/></file>
						<folder><xsl:value-of select="@folder"/></folder>
					</link>
				</xsl:for-each>
			</linkedContent>
			<questionGroups type="array">
				<xsl:variable name="questions" select="($chapter/Questions)[1]"/>
				<xsl:for-each select="if ($questions/segment) then $questions/segment/QuestionGroup else $questions/QuestionGroup">
					<group><xsl:value-of select="m:group-name(Id)"/></group>
				</xsl:for-each>
			</questionGroups>
		</module>
	</xsl:template>

	<!-- A group's name on the questions page: its Id with every character
	     that is not a letter, digit, mark or "_" written as "_". -->
	<xsl:function name="m:group-name" as="xs:string">
		<xsl:param name="id" as="item()*"/>
		<xsl:sequence select="replace(normalize-space(string($id[1])), '[^\p{L}\p{N}\p{M}_]', '_')"/>
	</xsl:function>

</xsl:stylesheet>
