/*
 * Installs and removes triggers that make writes fail, with SQL chosen by engine. The File engine
 * takes a trigger with an inline RAISE(ABORT); otherwise a plpgsql function raises and a row
 * trigger calls it. dropRefusal needs the same name and when that were given to refuseWrites.
 */
#include "tests/support/Refusals.h"

#include "store/Database.h"

namespace {
void run(Database& db, const QString& sql) {
    db.execute(sql.toUtf8().constData());
}
} // namespace

void refuseWrites(Database& db, const QString& name, const QString& when) {
    if (db.engine() == Database::Engine::File) {
        run(db, QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(name, when));
        return;
    }
    run(db, QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql"
                           " AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$")
                .arg(name));
    run(db,
        QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, when));
}

void dropRefusal(Database& db, const QString& name, const QString& when) {
    if (db.engine() == Database::Engine::File) {
        run(db, QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    // The trigger is dropped by the table it sits on: "... ON tblX".
    run(db, QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, when.section(QLatin1Char(' '), -1)));
    // The function is dropped after the trigger, because PostgreSQL refuses to drop a function
    // that a trigger still uses.
    run(db, QStringLiteral("DROP FUNCTION %1()").arg(name));
}
