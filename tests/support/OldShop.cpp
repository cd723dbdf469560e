/*
 * Sets up a temporary owner's folder holding the fixture database as Main_Data.mdb with its key in
 * Quillmere.ini, and offers helpers for comparing before and after the program touches it: file
 * digests, sorted file lists, each table's rows with their storage types, and the whole schema.
 */
#include "tests/support/OldShop.h"

#include "store/Database.h"
#include "store/Statement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>

OldShop::OldShop() {
    QFile::copy(QStringLiteral(QUILLMERE_TEST_FIXTURES "/shop-v0.mdb"), databasePath());
    // QFile::copy keeps the source's permissions, which may be read-only; owner read and write let
    // the program open the copy for writing.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    QSettings ini(QDir(dir()).filePath(QStringLiteral("Quillmere.ini")), QSettings::IniFormat);
    // Stored as Key in the Database group; QSettings writes the file at the latest when ini is
    // destroyed.
    ini.setValue(QStringLiteral("Database/Key"), key());
}

QString OldShop::databasePath() const {
    return QDir(folder_.path()).filePath(QStringLiteral("Main_Data.mdb"));
}

QString OldShop::key() {
    return QStringLiteral("quillmere-test-key-v0");
}

std::unique_ptr<Database> OldShop::open(const QString& path) const {
    return std::make_unique<Database>(path.isEmpty() ? databasePath() : path, key());
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, which no 32-byte SHA-256 digest equals.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

namespace {
QString typed(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
        // 17 significant digits are enough to tell any two doubles apart, so a value changed in
        // its last bits still shows.
        return QStringLiteral("real:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::LongLong:
        return QStringLiteral("integer:") + value.toString();
    case QMetaType::QString:
        return QStringLiteral("text:") + value.toString();
    default:
        // Every other type, SQL NULL among them, shows as "null".
        return QStringLiteral("null");
    }
}
} // namespace

QStringList typedRows(Database& db, const char* table) {
    // ORDER BY 1 sorts by the first column, so the list does not depend on the order rows are
    // stored in.
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY 1";
    Statement query(db, sql.constData());
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int column = 0; column < query.columnCount(); ++column)
            values.append(typed(query.value(column)));
        // A row reads like "integer:5|text:45.50|null".
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList schemaRows(Database& db) {
    Statement query(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
    QStringList rows;
    while (query.next())
        rows.append(QStringList({query.text(0), query.text(1), query.text(2), query.text(3)})
                        .join(QLatin1Char('|')));
    return rows;
}
