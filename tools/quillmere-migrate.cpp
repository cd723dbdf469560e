// Copies a shop file into an empty database on a PostgreSQL server, in one transaction that is
// committed only once every row on the server has been checked against the file. The file is
// only read; a till must not be running on it meanwhile.
#include "shell/TillLock.h"
#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/PgConnect.h"
#include "store/ShopTransfer.h"
#include "store/StoreError.h"
#include "tools/ServerTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <memory>

namespace {

// Printed after every message that fail writes, whatever the exit code.
constexpr const char* kNothingCopied = "Nothing was copied: the file and the server's database are "
                                       "as they were.";

// Exit code 1: the copy was refused or failed; 2: the command line itself was wrong.
int fail(const QString& message, int exitCode = 1) {
    // qPrintable's bytes live only until this call returns.
    std::fprintf(stderr, "quillmere-migrate: %s\n%s\n", qPrintable(message), kNothingCopied);
    return exitCode;
}

// Where the file's key was taken from, for a message: never the key itself.
QString keySource(const QString& folder) {
    // Checks QUILLMERE_DB_KEY first, then a Database/Key entry in Quillmere.ini, the same order
    // the usage text names.
    if (!qEnvironmentVariableIsEmpty("QUILLMERE_DB_KEY"))
        return QStringLiteral("the key in QUILLMERE_DB_KEY");
    const QString ini = QDir(folder).filePath(QStringLiteral("Quillmere.ini"));
    // contains is true for a key that is present even with an empty value.
    if (QSettings(ini, QSettings::IniFormat).contains(QStringLiteral("Database/Key")))
        return QStringLiteral("the key in %1").arg(QDir::toNativeSeparators(ini));
    return QStringLiteral("the key of earlier releases (no QUILLMERE_DB_KEY, no Key in a "
                          "Quillmere.ini beside the file)");
}

void printSummary(const QString& file, const QString& place, const shoptransfer::Summary& summary) {
    // %-18s pads the table name to 18 characters on the left, and %12s right-aligns each row count
    // in 12, so names and counts line up under the header.
    std::printf("Copied %s to %s (schema version %d):\n  %-18s %12s\n", qPrintable(file),
                qPrintable(place), summary.version, "table", "rows");
    for (const shoptransfer::TableRows& table : summary.tables)
        std::printf("  %-18s %12lld\n", qPrintable(table.table),
                    static_cast<long long>(table.rows));
    std::printf("Every row, the row counts and the sums of the money columns were checked on the "
                "server before the copy was committed.\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Three arguments are the program, FILE and URL; a wrong count exits 2, as a refused URL does.
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillmere-migrate FILE postgresql://user@host:port/dbname\n"
                             "Copies the shop file FILE into the empty database at the URL. The "
                             "file's key comes from QUILLMERE_DB_KEY, else from Quillmere.ini "
                             "beside the file; the server's password from QUILLMERE_DB_PASSWORD "
                             "or ~/.pgpass, its certificate authority from QUILLMERE_DB_CA.\n");
        return 2;
    }
    // fromLocal8Bit decodes the argument in the system's own encoding.
    const QFileInfo info(QString::fromLocal8Bit(argv[1]));
    const QString shown = QDir::toNativeSeparators(info.filePath());
    QString refusal;
    // The URL is judged before the file is looked at, so a URL holding a password exits 2 even
    // when the file is missing.
    const std::optional<ServerAddress> address =
        serverTarget(QString::fromLocal8Bit(argv[2]), refusal);
    if (!address)
        return fail(refusal, 2);
    if (!info.isFile())
        return fail(QStringLiteral("there is no shop file %1").arg(shown));

    // A till saving bills meanwhile would leave them out of the copy.
    TillLock::Outcome outcome;
    // Only HeldElsewhere stops the copy; any other outcome goes on, and whatever lock was taken
    // stays held in `lock` until main returns.
    const std::unique_ptr<TillLock> lock = TillLock::tryTake(info.absoluteFilePath(), outcome);
    if (outcome == TillLock::Outcome::HeldElsewhere)
        return fail(QStringLiteral("a till is running on %1; close it first").arg(shown));

    // The folder beside the file, where AppConfig and keySource look for Quillmere.ini.
    const QString folder = info.absolutePath();
    std::unique_ptr<Database> file;
    try {
        // ReadOnly keeps the file unchanged; a wrong key or a file that is not a shop throws
        // StoreError, and the message names where the key came from.
        file = std::make_unique<Database>(
            info.absoluteFilePath(), AppConfig::load(folder).databaseKey, Database::Mode::ReadOnly);
    } catch (const StoreError& error) {
        return fail(QStringLiteral("cannot open %1 with %2: it is not a shop file, or the key is "
                                   "wrong (%3)")
                        .arg(shown, keySource(folder), QString::fromUtf8(error.what())));
    }
    // Computed outside the try so both catch blocks can name the server in their messages.
    const QString place = pgconnect::placeOf(address->url);
    try {
        // Connecting can throw StoreError, which the last catch reports with exit 1.
        Database server(*address);
        std::printf("Copying %s to %s; a shop of a million bills takes about a minute.\n",
                    qPrintable(shown), qPrintable(place));
        // Flushed so the progress line shows before the long copy starts.
        std::fflush(stdout);
        const shoptransfer::Summary summary = shoptransfer::copy(*file, server);
        printSummary(shown, place, summary);
        return 0;
    } catch (const shoptransfer::Refused& refused) {
        // A non-empty target gets its own message naming the server; every other refusal is
        // reported against the file.
        if (refused.reason() == shoptransfer::Refusal::TargetNotEmpty)
            return fail(QStringLiteral("the database at %1 is not empty; a shop is copied only "
                                       "into an empty one")
                            .arg(place));
        return fail(QStringLiteral("%1: %2").arg(shown, QString::fromUtf8(refused.what())));
    } catch (const StoreError& error) {
        return fail(QString::fromUtf8(error.what()));
    }
}
