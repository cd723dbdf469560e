/*
 * Checks PinStore, which maps PC certificate fingerprints to computer names and saves them as JSON
 * at state/pcs.json. init deletes the file, so each test starts with none. The tests cover reload
 * after a restart, owner-only permissions, one fingerprint per computer, damaged files that are
 * refused and left untouched, and a failed save that leaves the pins as they were.
 */
#include "hub/PinStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using hub::PinStore;

namespace {

// Makes a 32-byte SHA-256 digest of the seed to serve as a certificate fingerprint.
QByteArray print(const char* seed) {
    return QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
}

} // namespace

class TestPinStore : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path() const { return folder.filePath("state/pcs.json"); }

private slots:
    // Runs before each test so none sees pins left by another.
    void init() { QFile::remove(path()); }

    void pinsSurviveARestartInAnOwnerOnlyFile() {
        PinStore store(path());
        QVERIFY(store.load());
        QVERIFY(store.pins().isEmpty());
        QVERIFY(store.pin(print("a"), "3"));
        QVERIFY(store.pin(print("b"), "12"));
        // Qt reports the owner's bits as both the owner and the current-user flags, so both pairs
        // are expected and no group or other flag may appear.
        QCOMPARE(QFile::permissions(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);

        PinStore reopened(path());
        QVERIFY(reopened.load());
        QCOMPARE(reopened.computerOf(print("a")), "3");
        QCOMPARE(reopened.fingerprintOf("12"), print("b"));
        QCOMPARE(reopened.computerOf(print("c")), std::nullopt);

        // Unpins by computer name, and the reopened store confirms that the removal was saved.
        QVERIFY(reopened.unpin("3"));
        PinStore again(path());
        QVERIFY(again.load());
        QCOMPARE(again.pins().size(), 1);
        QCOMPARE(again.computerOf(print("a")), std::nullopt);
    }

    void repairingAComputerForgetsItsOldCertificate() {
        PinStore store(path());
        QVERIFY(store.load());
        // Pinning a second fingerprint to computer "5" replaces the first, leaving one entry.
        QVERIFY(store.pin(print("old"), "5"));
        QVERIFY(store.pin(print("new"), "5"));
        QCOMPARE(store.pins().size(), 1);
        QCOMPARE(store.computerOf(print("old")), std::nullopt);
        QCOMPARE(store.computerOf(print("new")), "5");
    }

    // Keys must be lower-case hex of a full fingerprint, values non-empty strings, and no computer
    // named twice.
    void damagedFileIsRefusedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray hex = print("a").toHex();
        QTest::newRow("not json") << QByteArray("{\"");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("short fingerprint") << QByteArray("{\"abcd\": \"1\"}");
        QTest::newRow("upper-case hex") << "{\"" + hex.toUpper() + "\": \"1\"}";
        QTest::newRow("empty computer") << "{\"" + hex + "\": \"\"}";
        QTest::newRow("number as computer") << "{\"" + hex + "\": 4}";
        QTest::newRow("one computer twice")
            << "{\"" + hex + "\": \"1\", \"" + print("b").toHex() + "\": \"1\"}";
    }
    void damagedFileIsRefusedAndLeftAlone() {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(folder.filePath("state")));
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        PinStore store(path());
        QString error;
        // Load must fail with an error naming the file and no pins kept; the file's bytes are then
        // read back to show they are unchanged.
        QVERIFY(!store.load(&error));
        QVERIFY(error.contains("pcs.json"));
        QVERIFY(store.pins().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void failedSaveKeepsThePinsAsTheyWere() {
        QTemporaryDir blocked;
        // A plain file named state stops the folder from being made. Load still succeeds with no
        // pins file, but saving fails, so pin returns false with an error and keeps nothing in
        // memory.
        QFile blocker(blocked.filePath("state")); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PinStore store(blocked.filePath("state/pcs.json"));
        QVERIFY(store.load());
        QString error;
        QVERIFY(!store.pin(print("a"), "1", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(store.computerOf(print("a")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPinStore)
#include "tst_pinstore.moc"
