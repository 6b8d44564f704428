#include "BenchSchoolFill.h"

#include <QString>

#include "store/uTALVEXDB.h"

void FillSchoolValues(TTALVEXDB& store, int years, int classes) {
  for (int year = 0; year < years; ++year)
    store.ExecDirect(QString("EXECUTE BLOCK AS DECLARE c INTEGER = 0; DECLARE p INTEGER; DECLARE i INTEGER; "
                             "DECLARE o INTEGER; BEGIN WHILE (c < %1) DO BEGIN p = 0; WHILE (p < %2) DO BEGIN "
                             "o = %3 + (%4 * %1 + c) * %2 + p; i = 0; WHILE (i < %5) DO BEGIN "
                             "INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) VALUES "
                             "(%6 + :i, :o, %7 + %4, 1, '01.01.1900', MOD(:i + :p, 10), '10.04.2018'); "
                             "IF (MOD(i, 2) = 0) THEN INSERT INTO TB_INDICATORS "
                             "(IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) VALUES "
                             "(%6 + :i, :o, %7 + %4, 1, '10.04.2018', MOD(:i + :p + 1, 10), '01.04.2018'); "
                             "i = i + 1; END p = p + 1; END c = c + 1; END END")
                         .arg(classes)
                         .arg(TSchoolFill::Pupils)
                         .arg(TSchoolFill::FirstPupil)
                         .arg(year)
                         .arg(TSchoolFill::Indicators)
                         .arg(TSchoolFill::FirstIndicator)
                         .arg(TSchoolFill::Period));
}
