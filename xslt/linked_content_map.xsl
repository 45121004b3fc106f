<?xml version="1.0" encoding="UTF-8"?>
<!--
  The linked content map of a module: the index of everything its pages are
  and link to. Source: the module's merged "tag-filename_map.xml". Parameter
  "modulepath": the module folder as a file URL ("file:///..."); when it is
  missing or not an absolute file URL, the folder of the source is taken.

  Read below the module folder:
    file_list.xml                 the instruction pages in order, with their
                                  sections (one line per page, no root)
    instructions_source/instructions*.html
                                  the SECTION comments, for section titles
    instructions/, Definitions/, Hints/, References/
                                  the pages, for their titles (first h1 to h3)
    tag-filename_map-extensions.xml
                                  which pages are extensions

  Result:
    <LinkedContentMap module="NAME">
      <Section index="0" tag="Intro" file="Intro.html" title="...">
        <Page index="0" tag="Intro" file="Intro.html" folder="instructions" title="..."/>
        ...
      </Section>
      ...
      <Link type="POPUP|DEFINITION|HINT|REFERENCE" tag="..." file="..." folder="..." title="..."/>
      ...
    </LinkedContentMap>

  Section index is the one the splitter reports (offset included); Page
  index counts the pages of the chapter from 0. Pages of the merged tag map
  that the file list does not hold (the extensions) are POPUP links; the
  pages of the Definitions, Hints and References folders are DEFINITION,
  HINT and REFERENCE links. Without a file list every page of the tag map is
  a page of one untitled section.
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:fn="http://www.w3.org/2005/xpath-functions"
                xmlns:m="urn:vornik:module"
                xmlns:path="urn:vornik:module-paths"
                exclude-result-prefixes="xs fn m path">

	<!-- The module path functions shared with the other stylesheets that read
	     a module's pages; the file lies beside this one. -->
	<xsl:include href="module_paths.xsl"/>

	<xsl:output method="xml" encoding="UTF-8" indent="yes"/>

	<xsl:param name="modulepath" as="xs:string" select="''"/>

	<!-- The module folder's URL, ending in "/". -->
	<xsl:variable name="module" as="xs:string"
	              select="m:module-uri($modulepath, resolve-uri('.', base-uri(/)))"/>

	<!-- One element per line of the file list, numbered from 0. -->
	<xsl:variable name="fileList" as="element(line)*">
		<xsl:for-each select="$fileLines">
			<line n="{position() - 1}">
				<xsl:sequence select="@*"/>
			</line>
		</xsl:for-each>
	</xsl:variable>
	<xsl:variable name="fileLines" as="element(line)*">
		<xsl:variable name="text" select="m:read-text(m:at($module, 'file_list.xml'))"/>
		<xsl:for-each select="tokenize($text, '\r?\n')">
			<xsl:variable name="parts"
			              select="analyze-string(., '&lt;File&gt;(.*?)&lt;/File&gt;\s*&lt;Tag&gt;(.*?)&lt;/Tag&gt;\s*&lt;SectionIndex&gt;(.*?)&lt;/SectionIndex&gt;\s*&lt;SectionName&gt;(.*?)&lt;/SectionName&gt;')/fn:match[1]"/>
			<xsl:choose>
				<xsl:when test="$parts and path:leaves-module($parts/fn:group[@nr = 1])">
					<xsl:message select="'Page name leaves the module folder, left out: ' || $parts/fn:group[@nr = 1]"/>
				</xsl:when>
				<xsl:when test="$parts">
					<line file="{$parts/fn:group[@nr = 1]}" tag="{$parts/fn:group[@nr = 2]}"
					      section="{normalize-space($parts/fn:group[@nr = 3])}" sectionName="{$parts/fn:group[@nr = 4]}"/>
				</xsl:when>
			</xsl:choose>
		</xsl:for-each>
	</xsl:variable>

	<!-- Section tag and title of every SECTION comment of the sources, in
	     their order. A title never runs into the next comment: a SECTION
	     without a tag has no entry. -->
	<xsl:variable name="sectionTitles" as="element(title)*">
		<xsl:variable name="sources"
		              select="string-join(m:files(m:at($module, 'instructions_source'), 'instructions*.html') ! m:read-text(.), '&#10;')"/>
		<xsl:for-each select="analyze-string($sources, '&lt;!--\s*SECTION\s+(\S+)((?:[^&lt;]|&lt;[^!])*?)--&gt;', 's')/fn:match">
			<title tag="{fn:group[@nr = 1]}" text="{normalize-space(m:unescape(replace(fn:group[@nr = 2], '&lt;[^&gt;]*&gt;', '')))}"/>
		</xsl:for-each>
	</xsl:variable>

	<!-- The tag of each section of the file list, in order: the tag of its
	     line whose tag is its section name, or the empty text. -->
	<xsl:variable name="sectionTags" as="xs:string*">
		<xsl:for-each-group select="$fileList" group-adjacent="@section">
			<xsl:sequence select="string(current-group()[@tag = @sectionName][1]/@tag)"/>
		</xsl:for-each-group>
	</xsl:variable>

	<xsl:template match="/">
		<xsl:variable name="entries" select="/*/TagFile[normalize-space(File)][not(path:leaves-module(normalize-space(File)))]"/>
		<xsl:for-each select="/*/TagFile[path:leaves-module(normalize-space(File))]">
			<xsl:message select="'Page name leaves the module folder, left out: ' || normalize-space(File)"/>
		</xsl:for-each>
		<LinkedContentMap module="{m:module-name($modulepath, $module)}">
			<xsl:choose>
				<xsl:when test="exists($fileList)">
					<xsl:for-each-group select="$fileList" group-adjacent="@section">
						<xsl:variable name="sectionLine" select="current-group()[@tag = @sectionName][1]"/>
						<xsl:variable name="tag" select="string($sectionLine/@tag)"/>
						<!-- A tag two sections share (the later one's page renamed)
						     gives each section the title of its own comment. -->
						<xsl:variable name="ordinal" as="xs:integer"
						              select="count(subsequence($sectionTags, 1, position())[. = $tag])"/>
						<xsl:variable name="pages" as="element(Page)*">
							<xsl:for-each select="current-group()">
								<Page index="{@n}" tag="{@tag}" file="{@file}" folder="instructions"
								      title="{m:page-title(m:at($module, 'instructions/' || @file), @tag)}"/>
							</xsl:for-each>
						</xsl:variable>
						<xsl:variable name="given" select="($sectionTitles[@tag = $tag and $tag != ''])[$ordinal]/@text"/>
						<Section index="{current-grouping-key()}" tag="{$tag}" file="{$pages[1]/@file}"
						         title="{if (normalize-space($given)) then $given else $pages[1]/@title}">
							<xsl:sequence select="$pages"/>
						</Section>
					</xsl:for-each-group>
				</xsl:when>
				<xsl:when test="exists($entries)">
					<Section index="0" tag="" file="{normalize-space($entries[1]/File)}" title="">
						<xsl:for-each select="$entries">
							<Page index="{position() - 1}" tag="{normalize-space(Tag)}" file="{normalize-space(File)}"
							      folder="instructions"
							      title="{m:page-title(m:at($module, 'instructions/' || normalize-space(File)), normalize-space(Tag))}"/>
						</xsl:for-each>
					</Section>
				</xsl:when>
			</xsl:choose>

			<xsl:if test="exists($fileList)">
				<xsl:for-each select="$entries[not(normalize-space(File) = $fileList/@file)]">
					<Link type="POPUP" tag="{normalize-space(Tag)}" file="{normalize-space(File)}" folder="instructions"
					      title="{m:page-title(m:at($module, 'instructions/' || normalize-space(File)), normalize-space(Tag))}"/>
				</xsl:for-each>
			</xsl:if>
			<xsl:sequence select="m:folder-links('DEFINITION', 'Definitions')"/>
			<xsl:sequence select="m:folder-links('HINT', 'Hints')"/>
			<xsl:sequence select="m:folder-links('REFERENCE', 'References')"/>
		</LinkedContentMap>
	</xsl:template>

	<!-- A link for every page of a folder of the module, by file name. -->
	<xsl:function name="m:folder-links" as="element(Link)*">
		<xsl:param name="type" as="xs:string"/>
		<xsl:param name="folder" as="xs:string"/>
		<xsl:for-each select="m:files(m:at($module, $folder), '*.html')">
			<xsl:variable name="file" select="m:decode(tokenize(., '/')[last()])"/>
			<xsl:variable name="tag" select="replace($file, '\.html$', '')"/>
			<Link type="{$type}" tag="{$tag}" file="{$file}" folder="{$folder}" title="{m:page-title(., $tag)}"/>
		</xsl:for-each>
	</xsl:function>

	<!-- ===== helpers ===== -->

	<!-- The module URL ending in "/": the parameter when it is an absolute
	     file URL (each path step escaped), else the fallback. -->
	<xsl:function name="m:module-uri" as="xs:string">
		<xsl:param name="param" as="xs:string"/>
		<xsl:param name="fallback" as="xs:string"/>
		<xsl:sequence select="if (starts-with($param, 'file:///'))
		                      then 'file://' || string-join(tokenize(replace(substring-after($param, 'file://'), '/+$', ''), '/') ! encode-for-uri(.), '/') || '/'
		                      else $fallback"/>
	</xsl:function>

	<!-- The module's name: the last step of its folder. -->
	<xsl:function name="m:module-name" as="xs:string">
		<xsl:param name="param" as="xs:string"/>
		<xsl:param name="module" as="xs:string"/>
		<xsl:sequence select="if (starts-with($param, 'file:///'))
		                      then tokenize(replace($param, '/+$', ''), '/')[last()]
		                      else m:decode(tokenize(replace($module, '/+$', ''), '/')[last()])"/>
	</xsl:function>

	<!-- The URL of a path below the module folder. -->
	<xsl:function name="m:at" as="xs:string">
		<xsl:param name="module" as="xs:string"/>
		<xsl:param name="relative" as="xs:string"/>
		<xsl:sequence select="$module || string-join(tokenize($relative, '/') ! encode-for-uri(.), '/')"/>
	</xsl:function>

	<!-- The files of a folder whose names match the pattern, sorted; none
	     when the folder does not exist. -->
	<xsl:function name="m:files" as="xs:string*">
		<xsl:param name="folder" as="xs:string"/>
		<xsl:param name="pattern" as="xs:string"/>
		<xsl:try select="sort(uri-collection($folder || '?select=' || $pattern) ! string(.))">
			<xsl:catch select="()"/>
		</xsl:try>
	</xsl:function>

	<!-- A text file (UTF-8, else Latin-1); empty when it cannot be read. -->
	<xsl:function name="m:read-text" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:sequence select="if (unparsed-text-available($uri)) then unparsed-text($uri)
		                      else if (unparsed-text-available($uri, 'iso-8859-1')) then unparsed-text($uri, 'iso-8859-1')
		                      else ''"/>
	</xsl:function>

	<!-- The text of a page's first h1, h2 or h3, or the fallback. -->
	<xsl:function name="m:page-title" as="xs:string">
		<xsl:param name="uri" as="xs:string"/>
		<xsl:param name="fallback" as="xs:string"/>
		<xsl:variable name="heading"
		              select="analyze-string(m:read-text($uri), '&lt;h[1-3](\s[^&gt;]*)?&gt;(.*?)&lt;/h[1-3]\s*&gt;', 'si')/fn:match[1]/fn:group[@nr = 2]"/>
		<xsl:variable name="text" select="normalize-space(m:unescape(replace(string($heading), '&lt;[^&gt;]*&gt;', '')))"/>
		<xsl:sequence select="if ($text) then $text else $fallback"/>
	</xsl:function>

	<!-- The named entities that titles may hold: the markup characters,
	     Latin-1, Greek letters and the common typographic and mathematical
	     signs; others are kept as written. -->
	<xsl:variable name="entities" as="xs:string"
	              select="' ' || normalize-space('
		                      amp=38 lt=60 gt=62 quot=34 apos=39 nbsp=160 iexcl=161 cent=162 pound=163 curren=164
		                      yen=165 brvbar=166 sect=167 uml=168 copy=169 ordf=170 laquo=171 not=172 shy=173 reg=174
		                      macr=175 deg=176 plusmn=177 sup2=178 sup3=179 acute=180 micro=181 para=182 middot=183 cedil=184
		                      sup1=185 ordm=186 raquo=187 frac14=188 frac12=189 frac34=190 iquest=191 times=215 divide=247 Agrave=192
		                      Aacute=193 Acirc=194 Atilde=195 Auml=196 Aring=197 AElig=198 Ccedil=199 Egrave=200 Eacute=201 Ecirc=202
		                      Euml=203 Igrave=204 Iacute=205 Icirc=206 Iuml=207 ETH=208 Ntilde=209 Ograve=210 Oacute=211 Ocirc=212
		                      Otilde=213 Ouml=214 Oslash=216 Ugrave=217 Uacute=218 Ucirc=219 Uuml=220 Yacute=221 THORN=222 szlig=223
		                      agrave=224 aacute=225 acirc=226 atilde=227 auml=228 aring=229 aelig=230 ccedil=231 egrave=232 eacute=233
		                      ecirc=234 euml=235 igrave=236 iacute=237 icirc=238 iuml=239 eth=240 ntilde=241 ograve=242 oacute=243
		                      ocirc=244 otilde=245 ouml=246 oslash=248 ugrave=249 uacute=250 ucirc=251 uuml=252 yacute=253 thorn=254
		                      yuml=255 Alpha=913 Beta=914 Gamma=915 Delta=916 Epsilon=917 Zeta=918 Eta=919 Theta=920 Iota=921
		                      Kappa=922 Lambda=923 Mu=924 Nu=925 Xi=926 Omicron=927 Pi=928 Rho=929 Sigma=931 Tau=932
		                      Upsilon=933 Phi=934 Chi=935 Psi=936 Omega=937 alpha=945 beta=946 gamma=947 delta=948 epsilon=949
		                      zeta=950 eta=951 theta=952 iota=953 kappa=954 lambda=955 mu=956 nu=957 xi=958 omicron=959
		                      pi=960 rho=961 sigma=963 tau=964 upsilon=965 phi=966 chi=967 psi=968 omega=969 sigmaf=962
		                      ndash=8211 mdash=8212 lsquo=8216 rsquo=8217 sbquo=8218 ldquo=8220 rdquo=8221 bdquo=8222 dagger=8224 Dagger=8225
		                      bull=8226 hellip=8230 permil=8240 prime=8242 Prime=8243 euro=8364 trade=8482 larr=8592 uarr=8593 rarr=8594
		                      darr=8595 harr=8596 minus=8722 le=8804 ge=8805 ne=8800 asymp=8776 infin=8734 radic=8730 sum=8721
		                      prod=8719 part=8706 thinsp=8201 ensp=8194 emsp=8195 zwnj=8204 zwj=8205') || ' '"/>

	<!-- HTML character references and the named entities above. -->
	<xsl:function name="m:unescape" as="xs:string">
		<xsl:param name="text" as="xs:string"/>
		<xsl:variable name="parts" as="xs:string*">
			<xsl:analyze-string select="$text" regex="&amp;(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);">
				<xsl:matching-substring>
					<xsl:variable name="name" select="regex-group(1)"/>
					<xsl:variable name="code" as="xs:integer?"
					              select="if (matches($name, '^#[xX]')) then m:hex(substring($name, 3))
					                      else if (starts-with($name, '#')) then xs:integer(substring($name, 2))
					                      else ()"/>
					<xsl:variable name="named" as="xs:integer?"
					              select="xs:integer(substring-before(substring-after($entities, ' ' || $name || '='), ' ')[.])"/>
					<xsl:sequence select="if (exists($code)) then (if (m:is-char($code)) then codepoints-to-string($code) else '')
					                      else if (exists($named)) then codepoints-to-string($named)
					                      else ."/>
				</xsl:matching-substring>
				<xsl:non-matching-substring>
					<xsl:sequence select="."/>
				</xsl:non-matching-substring>
			</xsl:analyze-string>
		</xsl:variable>
		<xsl:sequence select="string-join($parts, '')"/>
	</xsl:function>

	<xsl:function name="m:is-char" as="xs:boolean">
		<xsl:param name="code" as="xs:integer"/>
		<xsl:sequence select="$code = (9, 10, 13) or ($code ge 32 and $code le 55295)
		                      or ($code ge 57344 and $code le 65533) or ($code ge 65536 and $code le 1114111)"/>
	</xsl:function>

	<!-- The value of hexadecimal digits. -->
	<xsl:function name="m:hex" as="xs:integer">
		<xsl:param name="digits" as="xs:string"/>
		<xsl:variable name="values" as="xs:integer*"
		              select="for $c in string-to-codepoints(lower-case($digits))
		                      return (if ($c ge 97) then $c - 87 else $c - 48)"/>
		<xsl:sequence select="if (empty($values)) then 0
		                      else m:hex(substring($digits, 1, count($values) - 1)) * 16 + $values[last()]"/>
	</xsl:function>

	<xsl:function name="m:power64" as="xs:integer">
		<xsl:param name="exponent" as="xs:integer"/>
		<xsl:sequence select="if ($exponent le 0) then 1 else 64 * m:power64($exponent - 1)"/>
	</xsl:function>

	<!-- A URL step with its %-escapes (UTF-8) decoded. -->
	<xsl:function name="m:decode" as="xs:string">
		<xsl:param name="step" as="xs:string"/>
		<xsl:variable name="parts" as="xs:string*">
			<xsl:analyze-string select="$step" regex="(%[0-9A-Fa-f]{{2}})+">
				<xsl:matching-substring>
					<xsl:sequence select="m:utf8(for $byte in tokenize(substring(., 2), '%') return m:hex($byte))"/>
				</xsl:matching-substring>
				<xsl:non-matching-substring>
					<xsl:sequence select="."/>
				</xsl:non-matching-substring>
			</xsl:analyze-string>
		</xsl:variable>
		<xsl:sequence select="string-join($parts, '')"/>
	</xsl:function>

	<!-- The characters of UTF-8 bytes; a byte that starts no valid sequence
	     gives U+FFFD. -->
	<xsl:function name="m:utf8" as="xs:string">
		<xsl:param name="bytes" as="xs:integer*"/>
		<xsl:variable name="first" select="$bytes[1]"/>
		<xsl:variable name="length" as="xs:integer"
		              select="if (empty($first)) then 0
		                      else if ($first lt 128) then 1
		                      else if ($first ge 194 and $first lt 224) then 2
		                      else if ($first ge 224 and $first lt 240) then 3
		                      else if ($first ge 240 and $first lt 245) then 4
		                      else -1"/>
		<xsl:variable name="tail" select="subsequence($bytes, 2, $length - 1)"/>
		<xsl:choose>
			<xsl:when test="$length = 0">
				<xsl:sequence select="''"/>
			</xsl:when>
			<xsl:when test="$length = 1">
				<xsl:sequence select="codepoints-to-string($first) || m:utf8(subsequence($bytes, 2))"/>
			</xsl:when>
			<xsl:when test="$length gt 1 and count($tail) = $length - 1 and (every $b in $tail satisfies $b ge 128 and $b lt 192)">
				<xsl:variable name="lead" select="$first mod (if ($length = 2) then 32 else if ($length = 3) then 16 else 8)"/>
				<xsl:variable name="code" as="xs:integer"
				              select="$lead * m:power64($length - 1)
				                      + sum(for $i in 1 to $length - 1 return ($tail[$i] mod 64) * m:power64($length - 1 - $i))"/>
				<xsl:sequence select="(if (m:is-char($code)) then codepoints-to-string($code) else '&#xFFFD;')
				                      || m:utf8(subsequence($bytes, $length + 1))"/>
			</xsl:when>
			<xsl:otherwise>
				<xsl:sequence select="'&#xFFFD;' || m:utf8(subsequence($bytes, 2))"/>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:function>

</xsl:stylesheet>
