<?xml version="1.0" encoding="UTF-8"?>
<!--
  The chapter heading map: one entry per section with its pages, each with
  its title and file; the menus, the contents page and the annotations page
  are made from it. Source: the module's merged "tag-filename_map.xml".
  Parameters: "modulepath", the module folder as a file URL ("file:///...";
  when it is missing or not an absolute file URL, the folder of the source
  is taken), and "sectioncount", the number of sections the instruction
  splitter counted.

  The sections and pages come from the module's "linked_content_map.xml".
  Without it, the pages of the tag map make one section, titled by their tags.

  Result:
    <ChapterHeadings module="NAME" sectionCount="N" pageCount="P">
      <Section index="0" number="1" tag="Intro" file="Intro.html" title="...">
        <Page index="0" number="1" tag="Intro" file="Intro.html" title="..."/>
        ...
      </Section>
      ...
    </ChapterHeadings>
  Section index is the splitter's, number counts the sections from 1; Page
  index counts the pages of the chapter from 0, number the pages of their
  section from 1. sectionCount is the splitter's count when given, else the
  number of sections.
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                exclude-result-prefixes="xs">

	<xsl:output method="xml" encoding="UTF-8" indent="yes"/>

	<xsl:param name="modulepath" as="xs:string" select="''"/>
	<xsl:param name="sectioncount" as="xs:string" select="''"/>

	<xsl:variable name="module" as="xs:string"
	              select="if (starts-with($modulepath, 'file:///'))
	                      then 'file://' || string-join(tokenize(replace(substring-after($modulepath, 'file://'), '/+$', ''), '/') ! encode-for-uri(.), '/') || '/'
	                      else resolve-uri('.', base-uri(/))"/>
	<xsl:variable name="moduleName" as="xs:string"
	              select="if (starts-with($modulepath, 'file:///'))
	                      then tokenize(replace($modulepath, '/+$', ''), '/')[last()]
	                      else replace(tokenize(replace($module, '/+$', ''), '/')[last()], '%20', ' ')"/>

	<xsl:template match="/">
		<xsl:variable name="map" as="element()?"
		              select="if (doc-available($module || 'linked_content_map.xml'))
		                      then doc($module || 'linked_content_map.xml')/LinkedContentMap else ()"/>
		<xsl:variable name="sections" as="element(Section)*">
			<xsl:choose>
				<xsl:when test="exists($map)">
					<xsl:sequence select="$map/Section"/>
				</xsl:when>
				<xsl:when test="/*/TagFile[normalize-space(File)]">
					<Section index="0" tag="" file="{normalize-space((/*/TagFile/File[normalize-space()])[1])}" title="">
						<xsl:for-each select="/*/TagFile[normalize-space(File)]">
							<Page index="{position() - 1}" tag="{normalize-space(Tag)}" file="{normalize-space(File)}"
							      title="{normalize-space(Tag)}"/>
						</xsl:for-each>
					</Section>
				</xsl:when>
			</xsl:choose>
		</xsl:variable>
		<ChapterHeadings module="{$moduleName}"
		                 sectionCount="{if (matches(normalize-space($sectioncount), '^[0-9]+$')) then normalize-space($sectioncount)
		                                else count($sections)}"
		                 pageCount="{count($sections/Page)}">
			<xsl:for-each select="$sections">
				<xsl:variable name="title"
				              select="if (normalize-space(@title)) then normalize-space(@title)
				                      else if (normalize-space(@tag)) then normalize-space(@tag)
				                      else 'Section ' || position()"/>
				<Section index="{@index}" number="{position()}" tag="{@tag}" file="{@file}" title="{$title}">
					<xsl:for-each select="Page">
						<Page index="{@index}" number="{position()}" tag="{@tag}" file="{@file}"
						      title="{if (normalize-space(@title)) then normalize-space(@title) else @file}"/>
					</xsl:for-each>
				</Section>
			</xsl:for-each>
		</ChapterHeadings>
	</xsl:template>

</xsl:stylesheet>
