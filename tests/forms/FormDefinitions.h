#pragma once
#include <QString>

// Small form definitions over the indicators of p_id1, written the way the
// shipped ones are: pupil attributes, the variant, task columns, derived
// score columns and a two-level merged header.
inline const QString MathDefinition = QStringLiteral(R"(<?xml version="1.0" encoding="windows-1251"?>
<root type="objs" formid="talv_02">
  <groups><objectsgroup name="students" class="objects.EduStudent" relation="is_student_of" anode="" bnode="mainobject"/></groups>
  <columns>
    <column name="idx" caption="№" width="30" align="center" sorted="1"/>
    <column name="code" caption="Код" width="60"/>
    <column name="caption" caption="Фамилия, имя" width="180"/>
    <column name="v" indicator="ind_talvo_2.1." width="90"/>
    <column name="t1" indicator="ind_talvo_2.2.1." width="30" align="center"/>
    <column name="t2" indicator="ind_talvo_2.2.2." width="30" align="center"/>
    <column name="t3" indicator="ind_talvo_2.2.3." width="30" align="center"/>
    <column name="t4" indicator="ind_talvo_2.2.4." width="30" align="center"/>
    <column name="t5" indicator="ind_talvo_2.2.5." width="30" align="center"/>
    <column name="t6" indicator="ind_talvo_2.2.6." width="30" align="center"/>
    <column name="t7" indicator="ind_talvo_2.2.7." width="30" align="center"/>
    <column name="t8" indicator="ind_talvo_2.2.8." width="30" align="center"/>
    <column name="t9" indicator="ind_talvo_2.2.9." width="30" align="center"/>
    <column name="t10" indicator="ind_talvo_2.2.10." width="50" align="center"/>
    <column name="s1" indicator="ind_talvo_2.3.1." width="50" locked="1" align="center"/>
    <column name="s2" indicator="ind_talvo_2.3.2." width="50" locked="1" align="center"/>
    <column name="s3" indicator="ind_talvo_2.3.3." width="50" locked="1" align="center"/>
    <column name="g" indicator="ind_talvo_2.3.4." width="120" locked="1"/>
    <column name="n" indicator="ind_talvo_2.3.5." width="50" locked="1" align="center"/>
    <column name="w" indicator="ind_talvo_7.1." width="60" align="right"/>
  </columns>
  <title fixcol="2" fixrow="1" maincolumn="caption">
    <row idx="№" code="Код" caption="Фамилия, имя" v="Вариант" t1="Задания" s1="Баллы" w="Вес"
         mergecols="t1:t10;s1:n" rowspan="idx:2;code:2;caption:2;v:2;w:2"/>
    <row t1="1" t2="2" t3="3" t4="4" t5="5" t6="6" t7="7" t8="8" t9="9" t10="10" s1="Базовый" s2="Повышенный" s3="Общий" g="Группа" n="Число"/>
  </title>
  <rows><rowsgroup group="students" del_mark="del_mark"/></rows>
</root>
)");

// The class list's summary indicators of the subjects.
inline const QString ClassListDefinition = QStringLiteral(R"(<?xml version="1.0" encoding="windows-1251"?>
<root type="objs" formid="talv_01">
  <columns>
    <column name="idx" caption="№" width="30"/>
    <column name="code" caption="Код" width="60"/>
    <column name="caption" caption="Фамилия, имя" width="180"/>
    <column name="m" indicator="ind_talvo_1.6." width="120"/>
    <column name="r" indicator="ind_talvo_1.7." width="120"/>
  </columns>
  <title fixcol="2" fixrow="0">
    <row idx="№" code="Код" caption="Фамилия, имя" m="Математика" r="Русский язык"/>
  </title>
</root>
)");
