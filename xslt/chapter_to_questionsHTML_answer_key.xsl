<?xml version="1.0" encoding="UTF-8"?>
<!--
  The answer key of a chapter for its teachers: every question group of the
  "Questions" tree of "chapter.xml" with its questions, each with its stem,
  its points and its correct answer (the true/false answer, the correct
  choices, the number with its range and units, the rubric of an essay, the
  answer of a table), and where the answer comes from a data holder or a
  statistic. Stems and choice texts are the author's HTML and are written as
  they stand. The page is XHTML, readable as XML and as HTML.
-->
<xsl:stylesheet version="3.0"
                xmlns="http://www.w3.org/1999/xhtml"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:m="urn:vornik:module"
                exclude-result-prefixes="xs m">

	<xsl:output method="xhtml" html-version="5.0" encoding="UTF-8" omit-xml-declaration="yes" include-content-type="no" indent="yes"/>

	<xsl:template match="/">
		<xsl:variable name="questions" select="(/*/Questions)[1]"/>
		<xsl:variable name="groups" as="element(QuestionGroup)*"
		              select="if ($questions/segment) then $questions/segment/QuestionGroup else $questions/QuestionGroup"/>
		<html>
			<head>
				<meta charset="UTF-8"/>
				<title>Answer key</title>
			</head>
			<body class="answer_key">
				<h1>Answer key</h1>
				<xsl:if test="empty($groups)">
					<p class="no_questions">This chapter has no questions.</p>
				</xsl:if>
				<xsl:apply-templates select="$groups"/>
			</body>
		</html>
	</xsl:template>

	<xsl:template match="QuestionGroup">
		<div class="question_group" data-group="{m:group-name(Id)}">
			<h2><xsl:value-of select="normalize-space(Id[1])"/></h2>
			<ol>
				<xsl:apply-templates select="Question"/>
			</ol>
		</div>
	</xsl:template>

	<xsl:template match="Question">
		<xsl:variable name="kind" select="(MultipleChoice, MultipleChoiceCompound, Numerical, TrueFalse, Essay,
		                                   NumericalTable, StringTable)[1]"/>
		<li class="question" data-kind="{local-name($kind)}">
			<div class="question_stem">
				<xsl:value-of select="Text[1]" disable-output-escaping="yes"/>
			</div>
			<p class="question_points">
				<xsl:text>Points: </xsl:text>
				<xsl:value-of select="if (normalize-space(Points[1])) then normalize-space(Points[1]) else '0'"/>
			</p>
			<div class="question_answer">
				<xsl:apply-templates select="$kind"/>
				<xsl:if test="empty($kind)">
					<p>No answer is defined.</p>
				</xsl:if>
			</div>
		</li>
	</xsl:template>

	<xsl:template match="TrueFalse">
		<xsl:variable name="true" select="matches(normalize-space(CorrectAnswer[1]), '^[Tt]')"/>
		<p>
			<xsl:text>Answer: </xsl:text>
			<strong>
				<xsl:value-of select="if ($true) then (if (normalize-space(TrueLabel[1])) then TrueLabel[1] else 'True')
				                      else (if (normalize-space(FalseLabel[1])) then FalseLabel[1] else 'False')"/>
			</strong>
		</p>
		<xsl:call-template name="dataholder"/>
	</xsl:template>

	<xsl:template match="MultipleChoice">
		<xsl:variable name="correct" select="normalize-space(CorrectAnswer[1])"/>
		<xsl:call-template name="choices">
			<xsl:with-param name="correct" select="Choice[normalize-space(Label[1]) = $correct]"/>
		</xsl:call-template>
		<xsl:call-template name="dataholder"/>
	</xsl:template>

	<xsl:template match="MultipleChoiceCompound">
		<xsl:call-template name="choices">
			<xsl:with-param name="correct" select="Choice[matches(normalize-space(IsCorrect[1]), '^[Tt]')]"/>
		</xsl:call-template>
		<p class="answer_mode">
			<xsl:text>Matching: </xsl:text>
			<xsl:value-of select="if (normalize-space(Mode[1])) then normalize-space(Mode[1]) else 'EXACT'"/>
		</p>
	</xsl:template>

	<xsl:template name="choices">
		<xsl:param name="correct" as="element(Choice)*"/>
		<p>
			<xsl:text>Answer: </xsl:text>
			<strong>
				<xsl:value-of select="if (empty($correct)) then 'none'
				                      else string-join($correct ! normalize-space(Label[1]), ', ')"/>
			</strong>
		</p>
		<ul class="choices">
			<xsl:for-each select="Choice">
				<li class="{if (some $c in $correct satisfies $c is current()) then 'choice correct' else 'choice'}">
					<span class="choice_label"><xsl:value-of select="normalize-space(Label[1])"/></span>
					<xsl:text> </xsl:text>
					<span class="choice_text"><xsl:value-of select="Text[1]" disable-output-escaping="yes"/></span>
				</li>
			</xsl:for-each>
		</ul>
	</xsl:template>

	<xsl:template match="Numerical">
		<xsl:variable name="multiply" select="starts-with(lower-case(normalize-space(Mode[1])), 'm')"/>
		<p>
			<xsl:text>Answer: </xsl:text>
			<strong>
				<xsl:value-of select="normalize-space(CorrectAnswer[1])"/>
				<xsl:if test="normalize-space(Units[1])">
					<xsl:value-of select="' ' || normalize-space(Units[1])"/>
				</xsl:if>
			</strong>
			<xsl:value-of select="' (accepted range ' || (if ($multiply) then 'factor ' else '&#177;')
			                      || normalize-space(AnswerRange[1]) || ')'"/>
		</p>
		<xsl:if test="CorrectAnswerStat">
			<p class="answer_source">The correct answer is computed from a statistic of the lab.</p>
		</xsl:if>
		<xsl:call-template name="dataholder"/>
	</xsl:template>

	<xsl:template match="Essay">
		<p>Answer: graded by the rubric.</p>
		<table class="rubric">
			<tr>
				<th>Category</th>
				<th>Description</th>
				<th>Points</th>
			</tr>
			<xsl:for-each select="Rubric[1]/Category">
				<tr>
					<td><xsl:value-of select="normalize-space(Label[1])"/></td>
					<td><xsl:value-of select="Description[1]" disable-output-escaping="yes"/></td>
					<td><xsl:value-of select="normalize-space(Points[1])"/></td>
				</tr>
			</xsl:for-each>
		</table>
	</xsl:template>

	<xsl:template match="NumericalTable | StringTable">
		<p>
			<xsl:text>Answer: </xsl:text>
			<code><xsl:value-of select="normalize-space(CorrectAnswer[1])"/></code>
		</p>
		<xsl:call-template name="dataholder"/>
	</xsl:template>

	<xsl:template name="dataholder">
		<xsl:if test="normalize-space(CorrectAnswerDataholder[1])">
			<p class="answer_source">
				<xsl:text>The correct answer is read from the data holder </xsl:text>
				<code><xsl:value-of select="normalize-space(CorrectAnswerDataholder[1])"/></code>
				<xsl:text>.</xsl:text>
			</p>
		</xsl:if>
	</xsl:template>

	<xsl:function name="m:group-name" as="xs:string">
		<xsl:param name="id" as="item()*"/>
		<xsl:sequence select="replace(normalize-space(string($id[1])), '[^\p{L}\p{N}\p{M}_]', '_')"/>
	</xsl:function>

</xsl:stylesheet>
