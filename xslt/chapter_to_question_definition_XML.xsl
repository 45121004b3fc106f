<?xml version="1.0" encoding="UTF-8"?>
<!--
  The question definitions of a chapter, in the XML form that
  xml-with-json-to-json.xsl writes as the module's questions JSON file.
  Source: the "Questions" tree of "chapter.xml" (its groups in segments, or
  directly in "Questions").

  Result (types as xml-with-json-to-json.xsl reads them):
    questionDefinitions: groupCount, questionCount,
      groups: [ {name, id, segment, submitType, submitText,
                 predictionFeedback, questions: [ question ]} ]
    question: field, id, kind, text, points, and what it has of modelId,
      image {filename, width, height}, answerDataholder, showStem, action,
      correctFeedback, incorrectFeedback, specificFeedback [ {answer,
      feedback, action} ], then its kind's answer:
        TrueFalse               correctAnswer (boolean), trueLabel, falseLabel
        MultipleChoice          choices [ {label, text, image} ], correctAnswer
        MultipleChoiceCompound  choices [ {label, text, image, correct} ], mode
        Numerical               mode, answerRange, correctAnswer, charWidth,
                                units, correctAnswerStat
        Essay                   rows, columns, rubric [ {label, description, points} ]
        NumericalTable, StringTable
                                showHeadings, tableWidth, correctAnswer (kept
                                as JSON when it holds JSON)
      and correctAnswerDataholder where the kind has one.

  "name" is the group's name on the questions page (its Id with every
  character that is not a letter, digit, mark or "_" written as "_"), and
  "field" the question's there (name, "_", its place in the group from 1).
-->
<xsl:stylesheet version="3.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:m="urn:vornik:module"
                exclude-result-prefixes="xs m">

	<xsl:output method="xml" encoding="UTF-8" indent="yes"/>

	<xsl:template match="/">
		<xsl:variable name="questions" select="(/*/Questions)[1]"/>
		<xsl:variable name="groups" as="element(QuestionGroup)*"
		              select="if ($questions/segment) then $questions/segment/QuestionGroup else $questions/QuestionGroup"/>
		<questionDefinitions>
			<groupCount type="number"><xsl:value-of select="count($groups)"/></groupCount>
			<questionCount type="number"><xsl:value-of select="count($groups/Question)"/></questionCount>
			<groups type="array">
				<xsl:apply-templates select="$groups"/>
			</groups>
		</questionDefinitions>
	</xsl:template>

	<xsl:template match="QuestionGroup">
		<xsl:variable name="name" select="m:group-name(Id)"/>
		<group>
			<name><xsl:value-of select="$name"/></name>
			<id><xsl:value-of select="normalize-space(Id[1])"/></id>
			<segment type="number">
				<xsl:value-of select="if (parent::segment) then count(parent::segment/preceding-sibling::segment) + 1 else 1"/>
			</segment>
			<submitType>
				<xsl:value-of select="if (normalize-space(SubmitType[1])) then normalize-space(SubmitType[1]) else 'Check Answer'"/>
			</submitType>
			<xsl:sequence select="m:text('submitText', SubmitText)"/>
			<xsl:sequence select="m:text('predictionFeedback', PredictionFeedback)"/>
			<questions type="array">
				<xsl:apply-templates select="Question">
					<xsl:with-param name="group" select="$name"/>
				</xsl:apply-templates>
			</questions>
		</group>
	</xsl:template>

	<xsl:template match="Question">
		<xsl:param name="group" as="xs:string"/>
		<xsl:variable name="kind" select="(MultipleChoice, MultipleChoiceCompound, Numerical, TrueFalse, Essay,
		                                   NumericalTable, StringTable)[1]"/>
		<question>
			<field><xsl:value-of select="$group || '_' || position()"/></field>
			<xsl:sequence select="m:value('id', Id)"/>
			<kind><xsl:value-of select="local-name($kind)"/></kind>
			<text><xsl:value-of select="Text[1]"/></text>
			<points type="number">
				<xsl:value-of select="if (normalize-space(Points[1])) then normalize-space(Points[1]) else '0'"/>
			</points>
			<xsl:sequence select="m:value('modelId', ModelId)"/>
			<xsl:apply-templates select="Image[normalize-space(Filename)][1]"/>
			<xsl:sequence select="m:value('answerDataholder', AnswerDataholder)"/>
			<xsl:if test="normalize-space(AnswerDataholder[1])">
				<showStem type="boolean"><xsl:value-of select="matches(normalize-space(ShowStem[1]), '^[Tt]')"/></showStem>
			</xsl:if>
			<xsl:sequence select="m:value('action', Action)"/>
			<xsl:sequence select="m:text('correctFeedback', IfCorrectFeedback)"/>
			<xsl:sequence select="m:text('incorrectFeedback', IfIncorrectFeedback)"/>
			<xsl:if test="SpecificAnswerFeedback">
				<specificFeedback type="array">
					<xsl:for-each select="SpecificAnswerFeedback">
						<item>
							<answer><xsl:value-of select="normalize-space(Answer[1])"/></answer>
							<feedback><xsl:value-of select="Feedback[1]"/></feedback>
							<xsl:sequence select="m:value('action', Action)"/>
						</item>
					</xsl:for-each>
				</specificFeedback>
			</xsl:if>
			<xsl:apply-templates select="$kind"/>
		</question>
	</xsl:template>

	<xsl:template match="Image">
		<image>
			<filename><xsl:value-of select="normalize-space(Filename)"/></filename>
			<width><xsl:value-of select="normalize-space(Width[1])"/></width>
			<height><xsl:value-of select="normalize-space(Height[1])"/></height>
		</image>
	</xsl:template>

	<xsl:template match="TrueFalse">
		<correctAnswer type="boolean"><xsl:value-of select="matches(normalize-space(CorrectAnswer[1]), '^[Tt]')"/></correctAnswer>
		<xsl:sequence select="m:value('correctAnswerDataholder', CorrectAnswerDataholder)"/>
		<trueLabel><xsl:value-of select="if (normalize-space(TrueLabel[1])) then TrueLabel[1] else 'True'"/></trueLabel>
		<falseLabel><xsl:value-of select="if (normalize-space(FalseLabel[1])) then FalseLabel[1] else 'False'"/></falseLabel>
	</xsl:template>

	<xsl:template match="MultipleChoice">
		<xsl:call-template name="choices"/>
		<correctAnswer><xsl:value-of select="normalize-space(CorrectAnswer[1])"/></correctAnswer>
		<xsl:sequence select="m:value('correctAnswerDataholder', CorrectAnswerDataholder)"/>
	</xsl:template>

	<xsl:template match="MultipleChoiceCompound">
		<xsl:call-template name="choices"/>
		<mode><xsl:value-of select="if (normalize-space(Mode[1])) then normalize-space(Mode[1]) else 'EXACT'"/></mode>
	</xsl:template>

	<xsl:template name="choices">
		<choices type="array">
			<xsl:for-each select="Choice">
				<choice>
					<label><xsl:value-of select="normalize-space(Label[1])"/></label>
					<text><xsl:value-of select="Text[1]"/></text>
					<xsl:apply-templates select="Image[normalize-space(Filename)][1]"/>
					<xsl:if test="parent::MultipleChoiceCompound">
						<xsl:sequence select="m:value('answerDataholder', AnswerDataholder)"/>
						<correct type="boolean"><xsl:value-of select="matches(normalize-space(IsCorrect[1]), '^[Tt]')"/></correct>
					</xsl:if>
				</choice>
			</xsl:for-each>
		</choices>
	</xsl:template>

	<xsl:template match="Numerical">
		<mode><xsl:value-of select="if (starts-with(lower-case(normalize-space(Mode[1])), 'm')) then 'MULTIPLY' else 'ADD'"/></mode>
		<answerRange type="number"><xsl:value-of select="normalize-space(AnswerRange[1])"/></answerRange>
		<correctAnswer type="number"><xsl:value-of select="normalize-space(CorrectAnswer[1])"/></correctAnswer>
		<xsl:if test="normalize-space(CharWidth[1])">
			<charWidth type="number"><xsl:value-of select="normalize-space(CharWidth[1])"/></charWidth>
		</xsl:if>
		<xsl:sequence select="m:value('units', Units)"/>
		<xsl:sequence select="m:value('correctAnswerDataholder', CorrectAnswerDataholder)"/>
		<xsl:for-each select="CorrectAnswerStat[1]">
			<correctAnswerStat type="object">
				<xsl:apply-templates select="@* | *" mode="data"/>
			</correctAnswerStat>
		</xsl:for-each>
	</xsl:template>

	<xsl:template match="Essay">
		<xsl:if test="normalize-space(Rows[1])">
			<rows type="number"><xsl:value-of select="normalize-space(Rows[1])"/></rows>
		</xsl:if>
		<xsl:if test="normalize-space(Columns[1])">
			<columns type="number"><xsl:value-of select="normalize-space(Columns[1])"/></columns>
		</xsl:if>
		<rubric type="array">
			<xsl:for-each select="Rubric[1]/Category">
				<category>
					<label><xsl:value-of select="normalize-space(Label[1])"/></label>
					<description><xsl:value-of select="Description[1]"/></description>
					<points type="number"><xsl:value-of select="normalize-space(Points[1])"/></points>
				</category>
			</xsl:for-each>
		</rubric>
	</xsl:template>

	<xsl:template match="NumericalTable | StringTable">
		<xsl:if test="normalize-space(ShowHeadings[1])">
			<showHeadings type="boolean"><xsl:value-of select="matches(normalize-space(ShowHeadings[1]), '^[Tt]')"/></showHeadings>
		</xsl:if>
		<xsl:sequence select="m:value('tableWidth', (NumericalTableWidth, TableColumnWidth)[1])"/>
		<correctAnswer type="json"><xsl:value-of select="CorrectAnswer[1]"/></correctAnswer>
		<xsl:sequence select="m:value('correctAnswerDataholder', CorrectAnswerDataholder)"/>
	</xsl:template>

	<!-- A statistic's settings as plain data: elements keep their names, an
	     attribute becomes a member (one named "type" a child, as "type" marks
	     the value's kind for the JSON writer). -->
	<xsl:template match="*" mode="data">
		<xsl:element name="{local-name()}">
			<xsl:apply-templates select="@* | *" mode="data"/>
			<xsl:if test="not(*)">
				<xsl:value-of select="normalize-space(.)"/>
			</xsl:if>
		</xsl:element>
	</xsl:template>
	<xsl:template match="@type" mode="data">
		<type><xsl:value-of select="."/></type>
	</xsl:template>
	<xsl:template match="@*" mode="data">
		<xsl:copy/>
	</xsl:template>

	<!-- An element with the trimmed text of the first of the elements, when it is not empty. -->
	<xsl:function name="m:value" as="element()?">
		<xsl:param name="name" as="xs:string"/>
		<xsl:param name="source" as="element()*"/>
		<xsl:if test="normalize-space($source[1])">
			<xsl:element name="{$name}"><xsl:value-of select="normalize-space($source[1])"/></xsl:element>
		</xsl:if>
	</xsl:function>

	<!-- The same with the text as written (HTML of the author). -->
	<xsl:function name="m:text" as="element()?">
		<xsl:param name="name" as="xs:string"/>
		<xsl:param name="source" as="element()*"/>
		<xsl:if test="normalize-space($source[1])">
			<xsl:element name="{$name}"><xsl:value-of select="$source[1]"/></xsl:element>
		</xsl:if>
	</xsl:function>

	<xsl:function name="m:group-name" as="xs:string">
		<xsl:param name="id" as="item()*"/>
		<xsl:sequence select="replace(normalize-space(string($id[1])), '[^\p{L}\p{N}\p{M}_]', '_')"/>
	</xsl:function>

</xsl:stylesheet>
