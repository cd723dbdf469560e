#include "store/Database.h"
#include "store/StoreError.h"
#include "tests/support/SaveLoop.h"
#include "tests/support/ShopTemplate.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {
constexpr int kFills = 12;
constexpr int kMaxSavesPerFill = 3000;

// A small tmpfs of its own, gone with this object.
class SmallDisk {
public:
    SmallDisk() {
        if (mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                  MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0)
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk() {
        if (error_.isEmpty())
            umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    QString error() const { return error_; }
    QString path(const char* name) const { return QDir(dir_.path()).filePath(QLatin1String(name)); }

private:
    QTemporaryDir dir_;
    QString error_;
};

// Fills the disk, then frees `slack` bytes of it again.
void fillLeaving(QFile& filler, qint64 slack) {
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - slack)));
}
} // namespace

class DiskFullTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    // On a full disk a save fails as a whole and says so; the file stays sound and opens, and
    // once there is room again bills are saved as before. Filled again and again with a little
    // more room left each time, so the disk runs out at different writes.
    void fullDiskFailsTheSaveAndKeepsTheShop() {
        SmallDisk disk;
        if (!disk.error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs to fill (mounting needs "
                                            "root or CAP_SYS_ADMIN): ") +
                             disk.error()));
        const QString path = disk.path("Main_Data.mdb");
        QVERIFY(QFile::copy(shoptemplate::path(), path));
        saveloop::prepare(*std::make_unique<Database>(path, shoptemplate::fastKey()));
        QFile filler(disk.path("filler"));
        int failedInTheBillSave = 0;

        for (int fill = 0; fill < kFills; ++fill) {
            qint64 lastSaved = 0;
            {
                // Open before the disk fills, as a running till is.
                Database db(path, shoptemplate::fastKey());
                db.enableDurableWrites();
                lastSaved = saveloop::lastBill(db);
                fillLeaving(filler, 4096 * (1 + 3 * fill));
                bool failed = false;
                for (int i = 0; i < kMaxSavesPerFill && !failed; ++i) {
                    const qint64 bill = lastSaved + 1;
                    try {
                        saveloop::startUsage(db, bill);
                    } catch (const StoreError&) {
                        failed = true;
                        break;
                    }
                    try {
                        QCOMPARE(saveloop::checkOut(db, bill), billsave::Result::Saved);
                        lastSaved = bill;
                    } catch (const StoreError&) {
                        failed = true;
                        ++failedInTheBillSave;
                    }
                }
                QVERIFY2(failed, "the disk never filled");
                // Nothing of the failed bill, seen by the till and by a second connection while
                // the disk is still full.
                QCOMPARE(saveloop::lastBill(db), lastSaved);
                Database second(path, shoptemplate::fastKey());
                QCOMPARE(saveloop::problems(second), QString());
                QCOMPARE(saveloop::lastBill(second), lastSaved);
            } // closed on the full disk
            QVERIFY(filler.remove());
            Database db(path, shoptemplate::fastKey());
            db.enableDurableWrites();
            QCOMPARE(saveloop::problems(db), QString());
            QCOMPARE(saveloop::lastBill(db), lastSaved);
            QCOMPARE(saveloop::saveBill(db, lastSaved + 1), billsave::Result::Saved);
            QCOMPARE(saveloop::problems(db), QString());
            QCOMPARE(saveloop::lastBill(db), lastSaved + 1);
        }
        QVERIFY2(failedInTheBillSave > 0, "the disk never ran out inside a bill save");
    }
};

QTEST_GUILESS_MAIN(DiskFullTest)
#include "tst_diskfull.moc"
