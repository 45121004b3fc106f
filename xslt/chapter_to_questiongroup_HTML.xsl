<?xml version="1.0" encoding="UTF-8"?>
<!--
  The questions page of a chapter: from the "Questions" tree of chapter.xml,
  one marker comment "<!- - QUESTIONGROUP name - ->" (without the blanks
  between the dashes) per question group, on a line of its own, followed by
  the group's HTML; the page ends with "</body>". The instruction splitter
  reads this page and puts each group's HTML where an instruction source
  holds the group's marker.

  The marker name is the group's Id with every character that is not a
  letter, digit, mark or "_" written as "_" (a marker name is one word).
  Question stems and choice texts are the author's HTML and are written as
  they stand. Correct answers are not written into the page.
-->
<xsl:stylesheet version="2.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                exclude-result-prefixes="xs">

	<xsl:output method="html" version="5.0" encoding="UTF-8" indent="no"/>

	<xsl:variable name="nl" select="'&#10;'"/>

	<xsl:template match="/">
		<html>
			<xsl:value-of select="$nl"/>
			<head>
				<xsl:value-of select="$nl"/>
				<title>Questions</title>
				<xsl:value-of select="$nl"/>
			</head>
			<xsl:value-of select="$nl"/>
			<body>
				<xsl:variable name="questions" select="(/*/Questions)[1]"/>
				<xsl:variable name="groups"
				              select="if ($questions/segment) then $questions/segment/QuestionGroup
				                      else $questions/QuestionGroup"/>
				<xsl:apply-templates select="$groups"/>
				<xsl:value-of select="$nl"/>
			</body>
			<xsl:value-of select="$nl"/>
		</html>
		<xsl:value-of select="$nl"/>
	</xsl:template>

	<xsl:template match="QuestionGroup">
		<xsl:variable name="name" select="replace(normalize-space(Id), '[^\p{L}\p{N}\p{M}_]', '_')"/>
		<xsl:value-of select="$nl"/>
		<xsl:comment>
			<xsl:value-of select="concat(' QUESTIONGROUP ', $name, ' ')"/>
		</xsl:comment>
		<xsl:value-of select="$nl"/>
		<div class="question_group" data-group="{$name}">
			<xsl:if test="normalize-space(SubmitType)">
				<xsl:attribute name="data-submit-type" select="normalize-space(SubmitType)"/>
			</xsl:if>
			<xsl:value-of select="$nl"/>
			<xsl:apply-templates select="Question">
				<xsl:with-param name="group" select="$name"/>
			</xsl:apply-templates>
			<div class="question_submit">
				<button type="button" class="question_submit_button">
					<xsl:value-of select="if (normalize-space(SubmitText)) then SubmitText
					                      else if (normalize-space(SubmitType)) then normalize-space(SubmitType)
					                      else 'Check Answer'"/>
				</button>
			</div>
			<xsl:value-of select="$nl"/>
		</div>
	</xsl:template>

	<xsl:template match="Question">
		<xsl:param name="group"/>
		<xsl:variable name="field" select="concat($group, '_', position())"/>
		<xsl:variable name="kind"
		              select="(MultipleChoice, MultipleChoiceCompound, Numerical, TrueFalse, Essay,
		                       NumericalTable, StringTable)[1]"/>
		<div class="question" data-question="{$field}" data-kind="{local-name($kind)}">
			<xsl:if test="normalize-space(Id)">
				<xsl:attribute name="data-id" select="normalize-space(Id)"/>
			</xsl:if>
			<xsl:if test="normalize-space(Points)">
				<xsl:attribute name="data-points" select="normalize-space(Points)"/>
			</xsl:if>
			<xsl:if test="normalize-space(AnswerDataholder)">
				<xsl:attribute name="data-answer-dataholder" select="normalize-space(AnswerDataholder)"/>
			</xsl:if>
			<xsl:value-of select="$nl"/>
			<div class="question_stem">
				<xsl:value-of select="Text" disable-output-escaping="yes"/>
			</div>
			<xsl:value-of select="$nl"/>
			<xsl:apply-templates select="Image"/>
			<div class="question_answer">
				<xsl:apply-templates select="$kind">
					<xsl:with-param name="field" select="$field"/>
				</xsl:apply-templates>
			</div>
			<xsl:value-of select="$nl"/>
		</div>
		<xsl:value-of select="$nl"/>
	</xsl:template>

	<xsl:template match="Image">
		<xsl:if test="normalize-space(Filename)">
			<img class="question_image" src="{normalize-space(Filename)}" alt="">
				<xsl:if test="normalize-space(Width)">
					<xsl:attribute name="width" select="normalize-space(Width)"/>
				</xsl:if>
				<xsl:if test="normalize-space(Height)">
					<xsl:attribute name="height" select="normalize-space(Height)"/>
				</xsl:if>
			</img>
			<xsl:value-of select="$nl"/>
		</xsl:if>
	</xsl:template>

	<xsl:template match="TrueFalse">
		<xsl:param name="field"/>
		<label><input type="radio" name="{$field}" value="true"/>
			<xsl:value-of select="if (normalize-space(TrueLabel)) then TrueLabel else 'True'"/>
		</label>
		<label><input type="radio" name="{$field}" value="false"/>
			<xsl:value-of select="if (normalize-space(FalseLabel)) then FalseLabel else 'False'"/>
		</label>
	</xsl:template>

	<xsl:template match="MultipleChoice | MultipleChoiceCompound">
		<xsl:param name="field"/>
		<xsl:variable name="type" select="if (self::MultipleChoice) then 'radio' else 'checkbox'"/>
		<xsl:for-each select="Choice">
			<xsl:value-of select="$nl"/>
			<label class="question_choice">
				<input type="{$type}" name="{$field}" value="{normalize-space(Label)}"/>
				<span class="question_choice_label"><xsl:value-of select="normalize-space(Label)"/></span>
				<xsl:text> </xsl:text>
				<span class="question_choice_text"><xsl:value-of select="Text" disable-output-escaping="yes"/></span>
				<xsl:apply-templates select="Image"/>
			</label>
		</xsl:for-each>
		<xsl:value-of select="$nl"/>
	</xsl:template>

	<xsl:template match="Numerical">
		<xsl:param name="field"/>
		<input type="text" class="question_number" name="{$field}">
			<xsl:if test="normalize-space(CharWidth)">
				<xsl:attribute name="size" select="normalize-space(CharWidth)"/>
			</xsl:if>
		</input>
		<xsl:if test="normalize-space(Units)">
			<xsl:text> </xsl:text>
			<span class="question_units"><xsl:value-of select="Units"/></span>
		</xsl:if>
	</xsl:template>

	<xsl:template match="Essay">
		<xsl:param name="field"/>
		<textarea class="question_essay" name="{$field}">
			<xsl:if test="normalize-space(Rows)">
				<xsl:attribute name="rows" select="normalize-space(Rows)"/>
			</xsl:if>
			<xsl:if test="normalize-space(Columns)">
				<xsl:attribute name="cols" select="normalize-space(Columns)"/>
			</xsl:if>
		</textarea>
	</xsl:template>

	<!-- The tables are laid out by the lab runtime. -->
	<xsl:template match="NumericalTable | StringTable">
		<xsl:param name="field"/>
		<div class="question_table" data-field="{$field}"/>
	</xsl:template>

</xsl:stylesheet>
