#include "store/BillTally.h"

#include "store/Database.h"

#include <QByteArrayList>

namespace {

// The bill fields counted per value; their columns compare without regard to letter case, and
// so does the tally's Value. Dates are not counted here: a day's bills are few.
const QByteArrayList kFields = {"Cashier", "CustomerName", "ComputerNo", "Package"};

// One statement per field, `pattern` with %1 the field and %2 the row (NEW or OLD).
QByteArray eachField(const char* pattern, const char* row) {
    QByteArray sql;
    for (const QByteArray& field : kFields)
        sql += QByteArray(pattern).replace("%1", field).replace("%2", row);
    return sql;
}

QByteArray addRows(const char* row) {
    QByteArray sql = "INSERT OR IGNORE INTO tblBillTally (Field, Value, Bills) SELECT 'All', '', 0";
    sql += eachField(" UNION ALL SELECT '%1', %2.%1, 0 WHERE %2.%1 IS NOT NULL", row);
    return sql + ";";
}

QByteArray countAll(const char* sign) {
    return QByteArray(" UPDATE tblBillTally SET Bills = Bills ") + sign +
           " 1 WHERE Field = 'All' AND Value = '';";
}

const char* const kCountUp = " UPDATE tblBillTally SET Bills = Bills + 1"
                             " WHERE Field = '%1' AND Value = %2.%1;";
const char* const kCountDown = " UPDATE tblBillTally SET Bills = Bills - 1"
                               " WHERE Field = '%1' AND Value = %2.%1;";
// A value no bill carries any more is dropped, so renamed customers leave nothing behind.
const char* const kDropEmpty = " DELETE FROM tblBillTally"
                               " WHERE Field = '%1' AND Value = %2.%1 AND Bills = 0;";

} // namespace

namespace billtally {

void create(Database& db) {
    db.execute("CREATE TABLE tblBillTally (Field TEXT NOT NULL, Value TEXT COLLATE NOCASE NOT NULL,"
               " Bills INTEGER NOT NULL, PRIMARY KEY (Field, Value))");
    db.execute("CREATE INDEX idxBillsNo ON tblBills (BillNo)");
    const QByteArray inserted =
        "CREATE TRIGGER trgBillTallyInsert AFTER INSERT ON tblBills BEGIN " + addRows("NEW") +
        countAll("+") + eachField(kCountUp, "NEW") + " END";
    const QByteArray deleted = "CREATE TRIGGER trgBillTallyDelete AFTER DELETE ON tblBills BEGIN" +
                               countAll("-") + eachField(kCountDown, "OLD") +
                               eachField(kDropEmpty, "OLD") + " END";
    const QByteArray changed = "CREATE TRIGGER trgBillTallyUpdate AFTER UPDATE OF " +
                               kFields.join(", ") + " ON tblBills BEGIN" +
                               eachField(kCountDown, "OLD") + " " + addRows("NEW") +
                               eachField(kCountUp, "NEW") + eachField(kDropEmpty, "OLD") + " END";
    for (const QByteArray& sql : {inserted, deleted, changed})
        db.execute(sql.constData());
}

void fill(Database& db) {
    db.execute("DELETE FROM tblBillTally");
    db.execute("INSERT INTO tblBillTally (Field, Value, Bills)"
               " SELECT 'All', '', COUNT(*) FROM tblBills");
    db.execute(eachField(" INSERT INTO tblBillTally (Field, Value, Bills)"
                         " SELECT '%1', %1, COUNT(*) FROM tblBills"
                         " WHERE %1 IS NOT NULL GROUP BY %1;",
                         "")
                   .constData());
}

} // namespace billtally
