// The hardware id from SMBIOS tables built here: which of UUID, board serial and system serial
// wins, the UUID's byte order by version, and damaged tables that must end in "" without reading
// past the data. The folder form (entry point and DMI) is read as the kernel lays it out.

#include "hardwareid.h"
#include "win32/firmwaretable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

using Bytes = QByteArray;

// One structure: type, the formatted part after the 4-byte header, then its strings.
Bytes structure(quint8 type, const Bytes &formatted, const QList<Bytes> &strings = {})
{
    // Builds one structure: a type byte, a length byte of 4 plus the formatted part, and two zero
    // handle bytes. A board's 4-byte formatted part therefore gives a length of 8.
    Bytes s;
    s += char(type);
    s += char(4 + formatted.size());
    s += Bytes("\x00\x00", 2);
    s += formatted;
    // With no strings the set is still closed by two NULs. With strings, each is NUL-terminated
    // and one more NUL closes the set, so {"A"} ends as A, NUL, NUL.
    if (strings.isEmpty())
        s += Bytes("\0\0", 2);
    for (const Bytes &text : strings)
        s += text + '\0';
    if (!strings.isEmpty())
        s += '\0';
    return s;
}

// Sixteen bytes counting up from first, so the default 00..0F makes any reordering visible: stored
// 00 01 02 03, read swapped, becomes 03020100.
Bytes uuidBytes(int first = 0)
{
    Bytes u;
    for (int i = 0; i < 16; ++i)
        u += char(first + i);
    return u;
}

// Type 1: serial string 1 at offset 7, UUID at 8..23.
Bytes system(const Bytes &uuid, const Bytes &serial, int length = 27)
{
    // Offsets 4 to 6 hold string index 0. Offset 7 holds the serial's index (1, or 0 when serial
    // is null), followed by the UUID and three padding bytes: 23 formatted bytes, 27 in all. A
    // length of 20 keeps formatted offsets 4 to 19, so the serial index stays and the UUID is cut
    // after 12 bytes.
    Bytes formatted = Bytes("\x00\x00\x00", 3) + char(serial.isNull() ? 0 : 1) + uuid + Bytes(3, '\0');
    formatted.truncate(length - 4);
    return structure(1, formatted, serial.isNull() ? QList<Bytes>{} : QList<Bytes>{serial});
}

Bytes board(const Bytes &serial)
{
    // String indexes 1 to 3 sit at offsets 4 to 6, and index 4 at offset 7 makes the serial the
    // fourth string, after the three fixed ones.
    return structure(2, Bytes("\x01\x02\x03", 3) + char(4), {"Valdor", "Placa", "1.0", serial});
}

Bytes raw(const Bytes &table, quint8 major = 2, quint8 minor = 8, int declared = -1)
{
    // Prepends an 8-byte header: byte 1 is the major version, byte 2 the minor, and bytes 4 to 7
    // the table length, little-endian. A declared 100000 (0x186A0) is stored as A0 86 01 00.
    Bytes header(8, '\0');
    header[1] = char(major);
    header[2] = char(minor);
    // A negative declared uses the real size; any other value lets a row claim a length shorter or
    // longer than the bytes that follow.
    const quint32 length = declared < 0 ? quint32(table.size()) : quint32(declared);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char(length >> (8 * i));
    return header + table;
}

QByteArray id(const Bytes &data)
{
    // A copy of exactly the data's size, so that a read past it is seen by the sanitizers.
    std::vector<quint8> buffer(data.begin(), data.end());
    // The pointer and size cover the 8-byte header as well as the table, so a row with fewer than
    // 8 bytes tests the header check itself.
    return HardwareIdFromRaw(buffer.data(), buffer.size());
}

} // namespace

class TestHardwareId : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void placeholders_data();
    void placeholders();
    void strings();
    void folder_data();
    void folder();
    void fixtureGivesTheSameIdInTwoProcesses();
};

void TestHardwareId::walk_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    // An end structure: type 127, length 4, no formatted part and two NULs, six bytes in all.
    const Bytes end = structure(127, {});
    // Only the header version differs between these three rows: 2.8 and 3.0 show the first three
    // groups reversed, while 2.5 shows the bytes as stored.
    QTest::newRow("2.8 swaps the first three groups")
        << raw(system(uuidBytes(), "SN1") + end) << QByteArray("03020100-0504-0706-0809-0A0B0C0D0E0F");
    QTest::newRow("2.5 keeps the stored order")
        << raw(system(uuidBytes(), "SN1") + end, 2, 5) << QByteArray("00010203-0405-0607-0809-0A0B0C0D0E0F");
    QTest::newRow("3.0 swaps") << raw(system(uuidBytes(), "SN1") + end, 3, 0)
                               << QByteArray("03020100-0504-0706-0809-0A0B0C0D0E0F");
    // These rows prove the order: a usable UUID alone, else the board serial with BB-, else the
    // system serial with SN-. All-zero, all-FF and the listed UUID pattern count as unusable.
    QTest::newRow("zero UUID falls to the board")
        << raw(system(Bytes(16, '\0'), "SN1") + board("Placa01") + end) << QByteArray("BB-Placa01");
    QTest::newRow("all-FF UUID falls to the system serial")
        << raw(system(Bytes(16, '\xFF'), "SN1") + end) << QByteArray("SN-SN1");
    QTest::newRow("firmware placeholder UUID")
        << raw(system(Bytes::fromHex("00020003000400050006000700080009"), "abc") + end) << QByteArray("SN-abc");
    QTest::newRow("length 20: serial but no UUID") << raw(system(uuidBytes(), "SN20", 20) + end) << QByteArray("SN-SN20");
    QTest::newRow("board serial case kept") << raw(board("AbC-12") + end) << QByteArray("BB-AbC-12");
    QTest::newRow("a later type 2 replaces the earlier")
        << raw(board("Primeira") + board("Segunda") + end) << QByteArray("BB-Segunda");
    // Reading stops at type 127, so a board after it never counts and nothing usable has been
    // seen.
    QTest::newRow("type 127 ends the walk") << raw(end + board("Depois")) << QByteArray();
    // A structure whose length byte is 3, shorter than its own header, stops the walk before the
    // board.
    QTest::newRow("structure length below 4 stops")
        << raw(Bytes("\x02\x03\x00\x00", 4) + board("X")) << QByteArray();
    // Only 10 bytes of a board remain: its header, its formatted part and two bytes of its first
    // string. Serial index 4 is therefore never reached.
    QTest::newRow("formatted part past the end") << raw(board("X").left(10)) << QByteArray();
    // chopped(2) removes both closing NULs, so the only string ends at the end of the table
    // without a terminator, and it is still read.
    QTest::newRow("strings run to the end of the table")
        << raw(structure(2, Bytes("\x01\x02\x03", 3) + char(1), {"Ultima"}).chopped(2)) << QByteArray("BB-Ultima");
    // Declared as 4 bytes, the table holds only the end structure's header, and the board lies
    // outside it.
    QTest::newRow("declared length shorter than the data")
        << raw(end + board("Fora"), 2, 8, 4) << QByteArray();
    // The walk is bounded by the buffer, not by the declared length. Without an end structure it
    // still reports the board it saw.
    QTest::newRow("declared length beyond the buffer")
        << raw(board("Dentro"), 2, 8, 100000) << QByteArray("BB-Dentro");
    QTest::newRow("empty table") << raw(Bytes()) << QByteArray();
    QTest::newRow("header only, short") << Bytes("\x00\x02\x08", 3) << QByteArray();
    // Spaces and tabs around a serial are trimmed. A serial left empty after trimming counts as
    // absent, so the system serial wins in the next row.
    QTest::newRow("trimmed serial") << raw(board(" \tXYZ \t") + end) << QByteArray("BB-XYZ");
    QTest::newRow("blank serial") << raw(board(" \t ") + system(Bytes(16, '\0'), "S") + end) << QByteArray("SN-S");
}

void TestHardwareId::walk()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    QCOMPARE(id(data), expected);
}

void TestHardwareId::placeholders_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<bool>("usable");
    // Each of these serials is refused whatever its case and surrounding spaces, so the system
    // serial wins.
    for (const char *placeholder : {"To Be Filled By O.E.M.", " Default string ", "System Serial Number", "Not Specified",
                                    "NOT APPLICABLE", "None", "N/A", "0", "00000000", "0123456789", "123456789"})
        QTest::newRow(placeholder) << QByteArray(placeholder) << false;
    // Matching is on the whole text: "0" and "00000000" are refused but "00" is kept, "123456789"
    // is refused but "1234567890" is kept, and "none1" is kept.
    QTest::newRow("00") << QByteArray("00") << true;
    QTest::newRow("1234567890") << QByteArray("1234567890") << true;
    QTest::newRow("none with a suffix") << QByteArray("none1") << true;
}

void TestHardwareId::placeholders()
{
    QFETCH(QByteArray, serial);
    QFETCH(bool, usable);
    // The zero UUID leaves the decision to the board serial; when that serial is refused, the
    // system serial is next.
    const Bytes table = board(serial) + system(Bytes(16, '\0'), "Sistema") + structure(127, {});
    QCOMPARE(id(raw(table)), usable ? "BB-" + serial.trimmed() : QByteArray("SN-Sistema"));
}

void TestHardwareId::strings()
{
    // Two strings, then the closing NUL. Index 0, and any index past the last string, give an
    // empty result.
    const Bytes set("um\0dois\0\0", 9);
    const auto *p = reinterpret_cast<const quint8 *>(set.constData());
    QCOMPARE(SmbiosString(p, p + set.size(), 0), QByteArray());
    QCOMPARE(SmbiosString(p, p + set.size(), 1), QByteArray("um"));
    QCOMPARE(SmbiosString(p, p + set.size(), 2), QByteArray("dois"));
    QCOMPARE(SmbiosString(p, p + set.size(), 3), QByteArray());
    QCOMPARE(SmbiosString(p, p + 5, 2), QByteArray("do")); // cut by the end of the table
    // The end falls before the first string's NUL, so the second string is never found.
    QCOMPARE(SmbiosString(p, p + 2, 2), QByteArray());
}

void TestHardwareId::folder_data()
{
    QTest::addColumn<QByteArray>("entryPoint");
    QTest::addColumn<bool>("writeDmi");
    QTest::addColumn<QByteArray>("expected");

    // Entry points as the rows need them: the _SM3_ form is 24 bytes with version 3.2 at offsets 7
    // and 8, and the _SM_ form is 31 bytes with version 2.5 at offsets 6 and 7.
    Bytes sm3(24, '\0');
    sm3.replace(0, 5, "_SM3_");
    sm3[7] = 3;
    sm3[8] = 2;
    Bytes sm2(31, '\0');
    sm2.replace(0, 4, "_SM_");
    sm2[6] = 2;
    sm2[7] = 5;
    QTest::newRow("SMBIOS 3 swaps") << sm3 << true << QByteArray("03020100-0504-0706-0809-0A0B0C0D0E0F");
    QTest::newRow("SMBIOS 2.5 keeps the order") << sm2 << true << QByteArray("00010203-0405-0607-0809-0A0B0C0D0E0F");
    QTest::newRow("no entry point") << QByteArray() << true << QByteArray();
    QTest::newRow("unknown entry point") << QByteArray("_DMI_1234567890") << true << QByteArray();
    QTest::newRow("entry point too short") << QByteArray("_SM3_12") << true << QByteArray();
    QTest::newRow("no DMI") << sm3 << false << QByteArray();
}

void TestHardwareId::folder()
{
    QFETCH(QByteArray, entryPoint);
    QFETCH(bool, writeDmi);
    QFETCH(QByteArray, expected);
    // Every row writes the same DMI table, a type 1 with the counting UUID, so only the entry
    // point decides the byte order.
    QTemporaryDir dir;
    if (!entryPoint.isNull()) {
        QFile file(dir.filePath("smbios_entry_point"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entryPoint);
    }
    if (writeDmi) {
        QFile file(dir.filePath("DMI"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(system(uuidBytes(), "S") + structure(127, {}));
    }
    qputenv("QUILLO_SMBIOS_DIR", dir.path().toUtf8());
    QCOMPARE(GetHardwareId(), expected);

    // An empty DMI gives "" too.
    if (writeDmi && !expected.isEmpty()) {
        QFile file(dir.filePath("DMI"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        QCOMPARE(GetHardwareId(), QByteArray());
    }
    qunsetenv("QUILLO_SMBIOS_DIR");
}

void TestHardwareId::fixtureGivesTheSameIdInTwoProcesses()
{
    // This test program, run again, reads the demo fixture in a process of its own.
    if (qEnvironmentVariableIsSet("HARDWAREID_PRINT")) {
        // The "id " prefix lets the parent pick this line out of the test log printed on the same
        // output.
        std::fputs(("id " + GetHardwareId()).constData(), stdout);
        std::fputs("\n", stdout);
        return;
    }
    QStringList ids;
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HARDWAREID_PRINT", "1");
        environment.insert("QUILLO_SMBIOS_DIR", QStringLiteral(HOST_DEMO_SMBIOS_DIR));
        child.setProcessEnvironment(environment);
        // The child runs only this function, by name, with the print variable set and the folder
        // pointed at the demo fixture.
        child.start(QCoreApplication::applicationFilePath(), {"fixtureGivesTheSameIdInTwoProcesses"});
        QVERIFY(child.waitForFinished(30000));
        for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split('\n'))
            if (line.startsWith("id "))
                ids << line.mid(3);
    }
    QCOMPARE(ids.size(), 2);
    // Both runs must give this same fixed text for the demo fixture.
    QCOMPARE(ids[0], QStringLiteral("44454C4C-5A00-1035-804C-B2C04F543132"));
    QCOMPARE(ids[1], ids[0]);
}

QTEST_GUILESS_MAIN(TestHardwareId)
#include "tst_hardwareid.moc"
