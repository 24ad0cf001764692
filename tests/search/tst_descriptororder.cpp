// The order of VISA descriptors in the tree of found instruments.
#include "zq5500fp_app_descriptor.h"

#include "zqtest.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <vector>

// Checks descriptorLessThan, which orders instrument descriptors, against descriptorSameInterface,
// which tells whether two of them share an interface board. Two table-driven tests ask both
// functions about chosen pairs, in both directions. Two more tests draw random descriptors from
// realDescriptors, which records the board each text was built from, so that a sorted list can be
// judged without parsing the texts again. The two functions have to agree: if sorting left one
// board in two separate runs, comparing neighbours would report that board twice.
class tst_descriptororder : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a test slot with the slot of the same name plus _data, runs that one first and
    // then calls the test once per row. Rename both together.
    void lessThan_data();
    void lessThan();
    void sameInterface_data();
    void sameInterface();
    void sortKeepsInterfacesTogether();
    void orderIsStrictWeak();
};

// Expected relation of a to b.
enum Relation { Before, After, Equivalent };
// Lets QTest store a Relation in a table column and QFETCH read it back. It has to stand at file
// scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(Relation)

void tst_descriptororder::lessThan_data()
{
    // Columns are declared before the first row, and each row streams its values in this order.
    // String literals end up as QString, which is the type QFETCH asks for.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<Relation>("relation");

    // Longer than 255 characters, so that a fixed-size name buffer or a cut-off comparison would
    // show up in the rows that use it.
    const QString longName(300, QLatin1Char('A'));

    // As text "10" sorts ahead of "9"; as numbers 9 < 10, which is what this row demands.
    QTest::newRow("address numbers compare as numbers") << "TCPIP0::192.168.2.9::INSTR"
                                                        << "TCPIP0::192.168.2.10::INSTR" << Before;
    QTest::newRow("first address number decides") << "TCPIP0::10.0.0.1::INSTR"
                                                  << "TCPIP0::9.255.255.255::INSTR" << After;
    QTest::newRow("board before address") << "TCPIP0::10.0.0.1::INSTR"
                                          << "TCPIP1::1.0.0.1::INSTR" << Before;
    QTest::newRow("host name reads as four zeros") << "TCPIP0::myhost::INSTR"
                                                   << "TCPIP0::0.0.0.0::INSTR" << Equivalent;
    QTest::newRow("host name before any address") << "TCPIP0::myhost::INSTR"
                                                  << "TCPIP0::0.0.0.1::INSTR" << Before;
    QTest::newRow("no board number: ordered by address") << "TCPIP::192.168.2.100::INSTR"
                                                         << "TCPIP::10.0.0.1::INSTR" << After;
    QTest::newRow("no board number: after a lower address of board 0") << "TCPIP::10.0.0.9::INSTR"
                                                                       << "TCPIP0::10.0.0.1::inst0::INSTR" << After;
    QTest::newRow("no board number: before a higher address of board 0") << "TCPIP::10.0.0.9::INSTR"
                                                                         << "TCPIP0::10.0.0.10::INSTR" << Before;
    // Combines three differences that must not count: the missing board number, the case of the
    // keyword and the inst0 part.
    QTest::newRow("no board number equals board 0 at the same address")
        << "TCPIP::192.168.2.100::INSTR"
        << "tcpip0::192.168.2.100::inst0::INSTR" << Equivalent;
    QTest::newRow("no board number, host name reads as four zeros") << "TCPIP::daq-rack-1::INSTR"
                                                                    << "TCPIP0::0.0.0.0::INSTR" << Equivalent;
    QTest::newRow("no board number before board 1") << "TCPIP::192.168.2.100::INSTR"
                                                    << "TCPIP1::0.0.0.1::INSTR" << Before;
    QTest::newRow("LAN device name not compared") << "TCPIP0::192.168.2.60::inst0::INSTR"
                                                  << "TCPIP0::192.168.2.60::INSTR" << Equivalent;
    QTest::newRow("partial address") << "TCPIP0::192.168::INSTR"
                                     << "TCPIP0::192.168.0.1::INSTR" << Before;
    // Case-sensitive text order would put "TCPIP0" ahead of "tcpip0" whatever the address. Here
    // the lower-case side has the lower address and must win; the next row swaps the roles.
    QTest::newRow("lower-case interface compares numerically") << "tcpip0::1.2.3.4::INSTR"
                                                               << "TCPIP0::1.2.3.5::INSTR" << Before;
    QTest::newRow("lower-case interface compares numerically, other way") << "TCPIP0::1.2.3.3::INSTR"
                                                                          << "tcpip0::1.2.3.4::INSTR" << Before;
    // Equivalent means neither is less than the other, so a sort may leave the two in either
    // order.
    QTest::newRow("VXI: logical address not compared") << "VXI0::1::INSTR"
                                                       << "VXI0::7::INSTR" << Equivalent;
    QTest::newRow("VXI: board decides") << "VXI0::7::INSTR"
                                        << "VXI1::1::INSTR" << Before;
    // Text order would put "VXI10" before "VXI2", since '1' sorts before '2'.
    QTest::newRow("VXI: board as number") << "VXI2::1::INSTR"
                                          << "VXI10::1::INSTR" << Before;
    QTest::newRow("VXI: no board number is board 0") << "VXI::3::INSTR"
                                                     << "VXI0::1::INSTR" << Equivalent;
    QTest::newRow("VXI: lower case") << "vxi0::3::INSTR"
                                     << "VXI0::1::INSTR" << Equivalent;
    QTest::newRow("GPIB: addresses not compared") << "GPIB0::20::INSTR"
                                                  << "GPIB0::3::INSTR" << Equivalent;
    QTest::newRow("GPIB: board decides") << "GPIB1::3::INSTR"
                                         << "GPIB0::20::INSTR" << After;
    // Text order would do the opposite, as '-' sorts before '0' and before ':'. The keyword has to
    // be compared as a whole, with "GPIB" ahead of the longer "GPIB-VXI".
    QTest::newRow("GPIB-VXI kept apart from GPIB") << "GPIB0::20::INSTR"
                                                   << "GPIB-VXI0::3::INSTR" << Before;
    QTest::newRow("GPIB-VXI kept apart from GPIB, no board numbers") << "GPIB::20::INSTR"
                                                                     << "GPIB-VXI::3::INSTR" << Before;
    QTest::newRow("GPIB-VXI: no board number is board 0") << "GPIB-VXI::1::INSTR"
                                                          << "GPIB-VXI0::2::INSTR" << Equivalent;
    QTest::newRow("GPIB-VXI: board as number") << "GPIB-VXI2::1::INSTR"
                                               << "GPIB-VXI10::1::INSTR" << Before;
    QTest::newRow("GPIB-VXI: logical address not compared") << "GPIB-VXI1::200::INSTR"
                                                            << "gpib-vxi1::3::INSTR" << Equivalent;
    // The keyword is decided before the board number: board 0 of GPIB-VXI still follows board 7 of
    // GPIB. Otherwise the boards of the two interfaces would interleave.
    QTest::newRow("GPIB-VXI: a later board after GPIB's boards") << "GPIB-VXI0::1::INSTR"
                                                                 << "GPIB7::1::INSTR" << After;
    QTest::newRow("ASRL by port") << "ASRL2::INSTR"
                                  << "ASRL10::INSTR" << Before;
    QTest::newRow("PXI: device not compared") << "PXI0::14::INSTR"
                                              << "PXI0::3::INSTR" << Equivalent;
    QTest::newRow("SOCKET by board") << "SOCKET0::1::INSTR"
                                     << "SOCKET1::0::INSTR" << Before;
    QTest::newRow("BACKPLANE by board") << "BACKPLANE3::INSTR"
                                        << "BACKPLANE1::INSTR" << After;
    QTest::newRow("TCPIP before VXI") << "TCPIP0::192.168.2.60::INSTR"
                                      << "VXI0::1::INSTR" << Before;
    QTest::newRow("GPIB before TCPIP") << "GPIB0::7::INSTR"
                                       << "TCPIP0::1.2.3.4::INSTR" << Before;
    QTest::newRow("ASRL before GPIB") << "ASRL1::INSTR"
                                      << "GPIB0::7::INSTR" << Before;
    QTest::newRow("interface names by letters") << "PXI0::1::INSTR"
                                                << "GPIB-VXI0::1::INSTR" << After;
    // By character code 't' comes after 'V'; the row holds only if the case of the keyword is
    // ignored between different interfaces too.
    QTest::newRow("lower-case interface among others by its name") << "tcpip0::1.2.3.4::INSTR"
                                                                   << "VXI0::1::INSTR" << Before;
    QTest::newRow("USB: plain string order") << "USB0::0x1234::0x0001::B::INSTR"
                                             << "USB0::0x1234::0x0001::A::INSTR" << After;
    // Unlike the keyword, the rest of a USB descriptor keeps its case: 'a' (0x61) comes after 'B'
    // (0x42).
    QTest::newRow("USB: plain string order, case-sensitive") << "USB0::0x1234::0x0001::a::INSTR"
                                                             << "USB0::0x1234::0x0001::B::INSTR" << After;
    QTest::newRow("USB: a proper prefix first") << "USB0::0x1234::0x0001::A"
                                                << "USB0::0x1234::0x0001::A::INSTR" << Before;
    QTest::newRow("USB: equal") << "USB0::0x1234::1::A::INSTR"
                                << "USB0::0x1234::1::A::INSTR" << Equivalent;
    QTest::newRow("USB: boards") << "USB1::0x0001::1::A::INSTR"
                                 << "USB0::0x9999::1::A::INSTR" << After;

    // Texts that are no VISA descriptors are ordered all the same.
    QTest::newRow("empty") << ""
                           << "" << Equivalent;
    QTest::newRow("empty first") << ""
                                 << "ASRL1::INSTR" << Before;
    // Without a colon the whole text counts as the interface, and the VXI address is not compared,
    // so the two tie. In the next row the interface is not one of the known ones, and the shorter
    // text goes first.
    QTest::newRow("no colon") << "VXI0"
                              << "VXI0::1::INSTR" << Equivalent;
    QTest::newRow("no colon, other interface") << "XYZ0"
                                               << "XYZ0::INSTR" << Before;
    // Text order would put "12" before "3"; as numbers 12 > 3.
    QTest::newRow("leading digits by number") << "12::INSTR"
                                              << "3::INSTR" << After;
    QTest::newRow("leading digits before letters") << "12::INSTR"
                                                   << "ASRL1::INSTR" << Before;
    QTest::newRow("leading colon") << "::INSTR"
                                   << "::INSTR2" << Before;
    // The number does not fit in 64 bits. It still has to rank above 2147483646, one less than the
    // largest 32-bit int, so wrapping round to a small or negative value would fail here.
    QTest::newRow("huge board number") << "VXI99999999999999999999::1::INSTR"
                                       << "VXI2147483646::1::INSTR" << After;
    QTest::newRow("huge negative board number") << "VXI-99999999999999999999::1::INSTR"
                                                << "VXI0::1::INSTR" << Before;
    QTest::newRow("very long interface name") << longName + "0::INSTR" << longName + "0::INSTR2" << Before;
    // Both names have 300 letters and first differ at index 280, 'A' against 'B'. A comparison
    // that stopped after 255 letters would call them equal.
    QTest::newRow("very long names differing after 255 letters")
        << longName + "0::INSTR" << longName.left(280) + "B" + longName.left(19) + "0::INSTR" << Before;
    // The euro sign (0x20AC) ranks above 'A' (0x41). Squeezed into Latin-1 as '?' (0x3F) it would
    // rank below.
    QTest::newRow("characters beyond Latin-1") << QString::fromUtf8("USB0::\u20ac::INSTR") << "USB0::A::INSTR" << After;
}

void tst_descriptororder::lessThan()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(Relation, relation);

    // Asking both ways tells the three relations apart: Before gives true and false, After false
    // and true, Equivalent false twice.
    QCOMPARE(descriptorLessThan(a, b), relation == Before);
    QCOMPARE(descriptorLessThan(b, a), relation == After);
    // No text may be less than itself; std::sort has undefined behaviour with a comparison that
    // breaks this.
    QVERIFY(!descriptorLessThan(a, a));
    QVERIFY(!descriptorLessThan(b, b));
}

void tst_descriptororder::sameInterface_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("same board") << "VXI0::1::INSTR"
                                << "VXI0::7::INSTR" << true;
    QTest::newRow("other board") << "VXI0::1::INSTR"
                                 << "VXI1::1::INSTR" << false;
    // Addresses play no part here: the two differ, yet both belong to board 0 of TCPIP.
    QTest::newRow("board 0 written or not") << "TCPIP::192.168.2.100::INSTR"
                                            << "TCPIP0::1.2.3.4::INSTR" << true;
    QTest::newRow("case of the keyword") << "tcpip0::1.2.3.4::INSTR"
                                         << "TCPIP0::1.2.3.4::INSTR" << true;
    QTest::newRow("GPIB and GPIB-VXI") << "GPIB0::1::INSTR"
                                       << "GPIB-VXI0::1::INSTR" << false;
    QTest::newRow("GPIB-VXI boards") << "GPIB-VXI0::1::INSTR"
                                     << "GPIB-VXI1::1::INSTR" << false;
    QTest::newRow("GPIB-VXI board 0 written or not") << "GPIB-VXI::1::INSTR"
                                                     << "GPIB-VXI0::2::INSTR" << true;
    QTest::newRow("GPIB-VXI case of the keyword") << "gpib-vxi2::1::INSTR"
                                                  << "GPIB-VXI2::9::INSTR" << true;
    // One interface text is a prefix of the other, so a test by prefix would wrongly join boards 2
    // and 20.
    QTest::newRow("GPIB-VXI2 and GPIB-VXI20") << "GPIB-VXI2::1::INSTR"
                                              << "GPIB-VXI20::1::INSTR" << false;
    QTest::newRow("other interfaces") << "VXI0::1::INSTR"
                                      << "PXI0::1::INSTR" << false;
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("no colon") << "ASRL1"
                              << "ASRL1::INSTR" << true;
}

void tst_descriptororder::sameInterface()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(descriptorSameInterface(a, b), same);
    // The answer must not depend on which descriptor comes first.
    QCOMPARE(descriptorSameInterface(b, a), same);
}

// Real descriptor forms, each with the interface board it names.
struct Sample
{
    // The text handed to the functions under test; its prefix may lack the board number or be in
    // lower case.
    QString descriptor;
    QString board; // interface keyword in upper case and board number, e.g. "GPIB-VXI0"
};

// Returns 66 samples, grouped by keyword in the order of the loops below. Callers that need a
// mixed order shuffle them.
static std::vector<Sample> realDescriptors(QRandomGenerator &random)
{
    std::vector<Sample> samples;
    // Gives 0 to bound - 1.
    auto pick = [&random](int bound) { return int(random.bounded(bound)); };
    // Builds one sample. Keyword VXI, board 0 and rest "::5::INSTR" may become "vxi::5::INSTR",
    // while the recorded board stays "VXI0".
    auto add = [&samples, &random](const QString &keyword, int board, const QString &rest, bool boardOptional) {
        QString prefix = keyword + QString::number(board);
        // Only board 0 may lose its number, in about one case in three, because a missing number
        // means board 0. The random number is drawn only when the first two conditions hold.
        if (boardOptional && board == 0 && random.bounded(3) == 0)
            prefix = keyword;
        if (random.bounded(4) == 0)
            prefix = prefix.toLower();
        // The board is put together from the arguments and not from prefix, so it stays the same
        // whichever spelling was chosen.
        samples.push_back({prefix + rest, keyword + QString::number(board)});
    };
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("VXI"), pick(3), QStringLiteral("::%1::INSTR").arg(pick(256)), true);
    for (int i = 0; i < 8; ++i)
        add(QStringLiteral("GPIB"), pick(2), QStringLiteral("::%1::INSTR").arg(pick(31)), true);
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("GPIB"), pick(2), QStringLiteral("::%1::%2::INSTR").arg(pick(31)).arg(96 + pick(31)), true);
    // Board 0 is listed twice to make it more frequent, which gives the spelling without a number
    // more chances. 2 and 10 tell number order from text order. The bound of pick below has to
    // match the length of this array.
    const int gpibVxiBoards[] = {0, 0, 1, 2, 10};
    for (int i = 0; i < 8; ++i)
        add(QStringLiteral("GPIB-VXI"), gpibVxiBoards[pick(5)], QStringLiteral("::%1::INSTR").arg(pick(256)), true);
    // Boards 1 to 12, so one-digit and two-digit numbers meet; the number is never left out.
    for (int i = 0; i < 6; ++i)
        add(QStringLiteral("ASRL"), 1 + pick(12), QStringLiteral("::INSTR"), false);
    for (int i = 0; i < 16; ++i) {
        const QString address =
            QStringLiteral("%1.%2.%3.%4").arg(pick(2) ? 192 : 10).arg(pick(256)).arg(pick(3)).arg(pick(256));
        const QString host = QStringLiteral("daq-rack-%1").arg(pick(9));
        // Covers addresses with and without a device name as well as host names, which carry no
        // address numbers. All five texts are built, then one is picked.
        const QString rests[] = {
            QStringLiteral("::%1::INSTR").arg(address), QStringLiteral("::%1::inst0::INSTR").arg(address),
            QStringLiteral("::%1::hislip0::INSTR").arg(address), QStringLiteral("::%1::INSTR").arg(host),
            QStringLiteral("::%1.example.com::inst0::INSTR").arg(host)};
        add(QStringLiteral("TCPIP"), pick(2), rests[pick(5)], true);
    }
    // The two hexadecimal fields are padded to four digits, so 10 becomes "000a". Only the prefix
    // can turn lower-case; the "MY" part keeps its capitals.
    for (int i = 0; i < 6; ++i)
        add(QStringLiteral("USB"), pick(2),
            QStringLiteral("::0x%1::0x%2::MY%3::INSTR")
                .arg(pick(0x10000), 4, 16, QLatin1Char('0'))
                .arg(pick(0x10000), 4, 16, QLatin1Char('0'))
                .arg(pick(100000)),
            true);
    for (int i = 0; i < 6; ++i)
        add(QStringLiteral("PXI"), pick(3),
            pick(2) ? QStringLiteral("::%1::INSTR").arg(pick(32))
                    : QStringLiteral("::%1::%2::INSTR").arg(pick(32)).arg(pick(8)),
            false);
    return samples;
}

// "GPIB-VXI10" as "GPIB-VXI" and 10.
static QString keywordOf(const QString &board)
{
    // Walks back over the trailing digits: for "GPIB-VXI10" end goes from 10 to 8. The test for
    // end > 0 comes first, so an empty or all-digit text does not read before its start.
    int end = board.size();
    while (end > 0 && board.at(end - 1).isDigit())
        --end;
    return board.left(end);
}

static int boardOf(const QString &board)
{
    // toInt returns 0 for an empty text, so a board without digits counts as 0.
    return board.mid(keywordOf(board).size()).toInt();
}

void tst_descriptororder::sortKeepsInterfacesTogether()
{
    // One generator serves all rounds, so each round sees new samples while the fixed seed keeps a
    // build repeatable. Another compiler or library may produce other samples, as the evaluation
    // order of arguments and the algorithm of std::shuffle are left open.
    QRandomGenerator random(20260214);
    for (int round = 0; round < 100; ++round) {
        std::vector<Sample> samples = realDescriptors(random);
        // The samples arrive grouped by keyword; shuffling makes the sort do the grouping.
        std::shuffle(samples.begin(), samples.end(), random);
        std::sort(samples.begin(), samples.end(),
                  [](const Sample &a, const Sample &b) { return descriptorLessThan(a.descriptor, b.descriptor); });

        // Boards whose run in the sorted list has ended.
        QSet<QString> finished;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample &s = samples[i];
            if (i > 0) {
                const Sample &previous = samples[i - 1];
                // Equivalent neighbours are allowed, so the check is that the later one is not
                // less, rather than that the earlier one is less.
                QVERIFY2(!descriptorLessThan(s.descriptor, previous.descriptor),
                         qPrintable(previous.descriptor + " before " + s.descriptor));
                // The tree opens a new node exactly where the interface board changes.
                QCOMPARE(descriptorSameInterface(previous.descriptor, s.descriptor), previous.board == s.board);
                // The boards of one interface follow one another by number.
                if (keywordOf(previous.board) == keywordOf(s.board))
                    QVERIFY2(boardOf(previous.board) <= boardOf(s.board),
                             qPrintable(previous.board + " before " + s.board));
                // Leaving a board closes it. For the sequence VXI0, PXI0, VXI0 the second step
                // enters VXI0 here, and the third fails the check below. The neighbour checks
                // above would let that sequence pass, since no two neighbours share a keyword.
                if (previous.board != s.board)
                    finished.insert(previous.board);
            }
            QVERIFY2(!finished.contains(s.board), qPrintable(s.board + " split, at " + s.descriptor));
        }
    }
}

// Checks the rules std::sort requires of a comparison for every pair and triple of samples. A
// break of these rules may surface in a sort only with certain inputs, so they are tested
// directly.
void tst_descriptororder::orderIsStrictWeak()
{
    QRandomGenerator random(7260);
    std::vector<Sample> samples = realDescriptors(random);
    // Adds four irregular texts to the mix: empty, without a colon, starting with digits and with
    // a very long name. Their board stays empty because this test does not read it.
    samples.push_back({QString(), QString()});
    samples.push_back({QStringLiteral("VXI0"), QString()});
    samples.push_back({QStringLiteral("12::INSTR"), QString()});
    samples.push_back({QString(300, QLatin1Char('z')) + QStringLiteral("::INSTR"), QString()});
    const int n = int(samples.size());
    // Each ordered pair is compared once and remembered: 70 samples need 4900 calls, while the
    // triple loop below looks at 343000 combinations.
    std::vector<std::vector<bool>> before(size_t(n), std::vector<bool>(size_t(n), false));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            before[size_t(i)][size_t(j)] =
                descriptorLessThan(samples[size_t(i)].descriptor, samples[size_t(j)].descriptor);
    }
    // The elements of a vector of bool are proxy objects; the cast makes the lambda return a plain
    // bool.
    auto less = [&before](int i, int j) { return bool(before[size_t(i)][size_t(j)]); };
    // Violations are added up, each true counting as 1, so the loops run to the end and the result
    // shows how many there are.
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        failures += less(i, i);
        for (int j = 0; j < n; ++j) {
            // Two samples cannot each be less than the other. A violating pair is counted twice,
            // once from either side.
            failures += less(i, j) && less(j, i);
            for (int k = 0; k < n; ++k) {
                // If i is before j and j before k, i must be before k. The next check asks the
                // same of ties: if i ties with j and j with k, then i and k must tie too, or
                // groups of equivalent descriptors would have no clear limits.
                failures += less(i, j) && less(j, k) && !less(i, k);
                // Equivalence is transitive too.
                failures += !less(i, j) && !less(j, i) && !less(j, k) && !less(k, j) && (less(i, k) || less(k, i));
            }
        }
    }
    QCOMPARE(failures, 0);
}

// The .moc file is included below because the Q_OBJECT class is declared in a source file and not
// in a header; it supplies the meta-object through which QTest finds the slots.
ZQ_TEST_MAIN(tst_descriptororder)
#include "tst_descriptororder.moc"
