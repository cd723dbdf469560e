#include "store/AppConfig.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }
    void cleanup() { qunsetenv("QUILLMERE_TILL"); }

    // The environment wins over the ini, as for every other setting; a blank name is no name.
    void tillNameComesFromEnvironmentIniOrHost_data() {
        QTest::addColumn<QString>("inIni");
        QTest::addColumn<QString>("inEnvironment");
        QTest::addColumn<QString>("expected");
        const QString host = QSysInfo::machineHostName();
        QTest::newRow("neither") << QString() << QString() << host;
        QTest::newRow("ini") << "Front desk" << QString() << "Front desk";
        QTest::newRow("environment") << QString() << "Till 2"
                                     << "Till 2";
        QTest::newRow("environment wins") << "Front desk"
                                          << "Till 2"
                                          << "Till 2";
        QTest::newRow("blank in ini") << "   " << QString() << host;
        QTest::newRow("spaces around") << "  Back room " << QString() << "Back room";
    }
    void tillNameComesFromEnvironmentIniOrHost() {
        QFETCH(QString, inIni);
        QFETCH(QString, inEnvironment);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        if (!inIni.isNull()) {
            QSettings ini(QDir(folder.path()).filePath(QStringLiteral("Quillmere.ini")),
                          QSettings::IniFormat);
            ini.setValue(QStringLiteral("Till/Name"), inIni);
        }
        if (!inEnvironment.isNull())
            qputenv("QUILLMERE_TILL", inEnvironment.toUtf8());
        QCOMPARE(AppConfig::load(folder.path()).tillName, expected);
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_appconfig.moc"
