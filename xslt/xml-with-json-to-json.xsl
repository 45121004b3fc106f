<?xml version="1.0" encoding="UTF-8"?>
<!--
  Writes an XML document as JSON text. The module and question stylesheets
  make their results in this form for the lab runtime.

  An element's value:
    type="array"     an array of its child elements' values
    type="object"    an object (as for an element with children, below)
    type="number"    its text as a number (as a string when not a number)
    type="boolean"   true when its text is "true", "yes" or "1", else false
    type="null"      null
    type="json"      its text, which holds JSON already: written as it
                     stands with keep-json-in-elements="true" (as a string
                     when it does not parse), else as a string
    type="string"    its text as a string
    no type          an object when it has child elements or attributes
                     besides "type", else its text as a string
  An object's members: its attributes besides "type" (strings), then its
  child elements by name in the order of their first occurrence; a name that
  occurs more than once gives an array of the values.

  Parameters:
    keep-json-in-elements   "true": elements of type="json" keep their JSON
    skip-root               "true": the result is the root element's value;
                            otherwise an object with one member named after
                            the root element
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:j="urn:vornik:json"
                exclude-result-prefixes="xs j">

	<xsl:output method="text" encoding="UTF-8"/>

	<xsl:param name="keep-json-in-elements" as="xs:string" select="'false'"/>
	<xsl:param name="skip-root" as="xs:string" select="'false'"/>

	<xsl:variable name="keepJson" as="xs:boolean" select="j:flag($keep-json-in-elements)"/>
	<xsl:variable name="skipRoot" as="xs:boolean" select="j:flag($skip-root)"/>

	<xsl:template match="/">
		<xsl:variable name="root" select="*[1]"/>
		<xsl:value-of select="if ($skipRoot) then j:value($root, 0)
		                      else '{' || j:newline(1) || j:string(local-name($root)) || ': ' || j:value($root, 1)
		                           || j:newline(0) || '}'"/>
		<xsl:text>&#10;</xsl:text>
	</xsl:template>

	<xsl:function name="j:value" as="xs:string">
		<xsl:param name="element" as="element()"/>
		<xsl:param name="depth" as="xs:integer"/>
		<xsl:variable name="type" select="string($element/@type)"/>
		<xsl:variable name="text" select="string($element)"/>
		<xsl:choose>
			<xsl:when test="$type = 'array'">
				<xsl:sequence select="j:array($element/*, $depth)"/>
			</xsl:when>
			<xsl:when test="$type = 'number'">
				<xsl:sequence select="if (j:is-number($text)) then normalize-space($text) else j:string($text)"/>
			</xsl:when>
			<xsl:when test="$type = 'boolean'">
				<xsl:sequence select="string(lower-case(normalize-space($text)) = ('true', 'yes', '1'))"/>
			</xsl:when>
			<xsl:when test="$type = 'null'">
				<xsl:sequence select="'null'"/>
			</xsl:when>
			<xsl:when test="$type = 'json'">
				<xsl:sequence select="if ($keepJson and j:is-json($text)) then replace($text, '^\s+|\s+$', '') else j:string($text)"/>
			</xsl:when>
			<xsl:when test="$type = 'string'">
				<xsl:sequence select="j:string($text)"/>
			</xsl:when>
			<xsl:when test="$type = 'object' or $element/* or $element/@*[local-name() != 'type']">
				<xsl:sequence select="j:object($element, $depth)"/>
			</xsl:when>
			<xsl:otherwise>
				<xsl:sequence select="j:string($text)"/>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:function>

	<xsl:function name="j:object" as="xs:string">
		<xsl:param name="element" as="element()"/>
		<xsl:param name="depth" as="xs:integer"/>
		<xsl:variable name="members" as="xs:string*">
			<xsl:for-each select="$element/@*[local-name() != 'type']">
				<xsl:sequence select="j:string(local-name()) || ': ' || j:string(string(.))"/>
			</xsl:for-each>
			<xsl:for-each-group select="$element/*" group-by="local-name()">
				<xsl:sequence select="j:string(current-grouping-key()) || ': '
				                      || (if (count(current-group()) gt 1) then j:array(current-group(), $depth + 1)
				                          else j:value(current-group(), $depth + 1))"/>
			</xsl:for-each-group>
		</xsl:variable>
		<xsl:sequence select="if (empty($members)) then '{}'
		                      else '{' || j:newline($depth + 1) || string-join($members, ',' || j:newline($depth + 1))
		                           || j:newline($depth) || '}'"/>
	</xsl:function>

	<xsl:function name="j:array" as="xs:string">
		<xsl:param name="items" as="element()*"/>
		<xsl:param name="depth" as="xs:integer"/>
		<xsl:sequence select="if (empty($items)) then '[]'
		                      else '[' || j:newline($depth + 1)
		                           || string-join(for $item in $items return j:value($item, $depth + 1), ',' || j:newline($depth + 1))
		                           || j:newline($depth) || ']'"/>
	</xsl:function>

	<!-- A JSON string literal. -->
	<xsl:function name="j:string" as="xs:string">
		<xsl:param name="text" as="xs:string"/>
		<xsl:variable name="escaped"
		              select="replace(replace(replace(replace(replace($text, '\\', '\\\\'), '&quot;', '\\&quot;'),
		                              '&#10;', '\\n'), '&#13;', '\\r'), '&#9;', '\\t')"/>
		<xsl:sequence select="'&quot;' || $escaped || '&quot;'"/>
	</xsl:function>

	<xsl:function name="j:newline" as="xs:string">
		<xsl:param name="depth" as="xs:integer"/>
		<xsl:sequence select="'&#10;' || string-join(for $i in 1 to $depth return '  ', '')"/>
	</xsl:function>

	<xsl:function name="j:is-number" as="xs:boolean">
		<xsl:param name="text" as="xs:string"/>
		<xsl:sequence select="matches(normalize-space($text), '^-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?$')"/>
	</xsl:function>

	<xsl:function name="j:is-json" as="xs:boolean">
		<xsl:param name="text" as="xs:string"/>
		<xsl:try select="exists(parse-json($text)) or normalize-space($text) = 'null'">
			<xsl:catch select="false()"/>
		</xsl:try>
	</xsl:function>

	<xsl:function name="j:flag" as="xs:boolean">
		<xsl:param name="value" as="xs:string"/>
		<xsl:sequence select="lower-case(normalize-space($value)) = ('true', 'yes', '1')"/>
	</xsl:function>

</xsl:stylesheet>
