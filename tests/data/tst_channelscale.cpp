// The scaling of a channel into its sensor's unit: applied and inverted, its label, and the
// scales, offsets and units refused with their reasons; the scaling of all channels in its plain
// form (per channel name: scale, offset, unit) through JSON and back, and the plain forms refused.
#include "zq7260fp_channelScale.h"
#include "zq7260fp_channelScales.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <vector>

// Checks that volts are turned into a sensor's unit as scale times volts plus offset, that the
// conversion can be undone, and that unusable settings are turned down with an exact message. Most
// of the checks are table driven: a slot whose name ends in _data fills columns, and Qt Test runs
// the slot of the same name without that ending once per row, fetching the columns by name. Single
// scalings come from make, which yields an empty optional on refusal. The plain form is checked on
// the set of all channels, indexed from 0, by way of real JSON text. The slots share no state, so
// they can run alone or in any order.
class tst_channelscale : public QObject
{
    Q_OBJECT

private slots:
    void identity();
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void plainForm();
    void plainFormRefused_data();
    void plainFormRefused();
};

// Volts as they are, labelled as the saved files label volts.
void tst_channelscale::identity()
{
    // A default-constructed scaling must equal the one made explicitly from scale 1, offset 0 and
    // unit V; a channel nobody has scaled depends on that.
    const zq7260fp_channelScale volts;
    QVERIFY(volts.isIdentity());
    QCOMPARE(volts.label(QStringLiteral("Ch 1")), QStringLiteral("Ch 1 [V]"));
    QCOMPARE(volts.apply(-9.75), -9.75);
    QCOMPARE(volts.invert(3.5), 3.5);
    const std::optional<zq7260fp_channelScale> same = zq7260fp_channelScale::make(1, 0, QStringLiteral("V"));
    QVERIFY(same);
    QVERIFY(same->isIdentity());
    QCOMPARE(*same, volts);
    // The unit counts too: scale 1 and offset 0 labelled mV change no number but do change the
    // label, so this is not the identity.
    QVERIFY(!zq7260fp_channelScale::make(1, 0, QStringLiteral("mV"))->isIdentity());
}

// Each row gives a scaling, one input in volts, and the value and label worked out by hand, so
// that the formula is checked against numbers and not against itself.
void tst_channelscale::roundTrip_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    // 100 * 0.5 - 50 = 0: the offset is in the sensor's unit and is added after the scaling. Added
    // to the volts first, it would give -4950.
    QTest::newRow("100 degC/V, -50 degC")
        << 100.0 << -50.0 << QString::fromUtf8("°C") << 0.5 << 0.0 << QString::fromUtf8("Ch 1 [°C]");
    QTest::newRow("100 degC/V at 1 V") << 100.0 << -50.0 << QString::fromUtf8("°C") << 1.0 << 50.0
                                       << QString::fromUtf8("Ch 1 [°C]");
    QTest::newRow("probe x10") << 10.0 << 0.0 << QStringLiteral("V") << -9.5 << -95.0 << QStringLiteral("Ch 1 [V]");
    // A negative scale is allowed and reverses the direction: -2.5 * 4 + 101.325 = 91.325.
    QTest::newRow("negative, pressure") << -2.5 << 101.325 << QStringLiteral("kPa") << 4.0 << 91.325
                                        << QStringLiteral("Ch 1 [kPa]");
    QTest::newRow("small scale") << 1e-9 << 0.0 << QString::fromUtf8("µm") << 7.0 << 7e-9
                                 << QString::fromUtf8("Ch 1 [µm]");
    // Scale and offset both sit on their upper limits, which are still accepted: 1e12 * 10 + 1e15
    // = 1.01e15. The rows just beyond are in refused_data.
    QTest::newRow("large scale") << 1e12 << 1e15 << QStringLiteral("Pa") << 10.0 << 1.01e15
                                 << QStringLiteral("Ch 1 [Pa]");
    QTest::newRow("percent") << 10.0 << 0.0 << QStringLiteral("%") << 5.0 << 50.0 << QStringLiteral("Ch 1 [%]");
    // Exactly 16 characters, the longest unit accepted; spaces and a slash inside the unit are
    // allowed.
    QTest::newRow("unit of 16 characters")
        << 1.0 << 0.0 << QStringLiteral("kcounts/s per mV") << 1.0 << 1.0 << QStringLiteral("Ch 1 [kcounts/s per mV]");
}

// Volts to the unit and back: the value of the formula, and the volts again within rounding.
void tst_channelscale::roundTrip()
{
    QFETCH(double, scale);
    QFETCH(double, offset);
    QFETCH(QString, unit);
    QFETCH(double, volts);
    QFETCH(double, value);
    QFETCH(QString, label);
    QString error;
    const std::optional<zq7260fp_channelScale> s = zq7260fp_channelScale::make(scale, offset, unit, &error);
    QVERIFY2(s, qPrintable(error));
    QCOMPARE(s->scale(), scale);
    QCOMPARE(s->offset(), offset);
    QCOMPARE(s->unit(), unit);
    QCOMPARE(s->label(QStringLiteral("Ch 1")), label);
    // The tolerance is relative for values above 1 and absolute below: 1.01e15 may be off by 1010,
    // 7e-9 by 1e-12.
    QVERIFY(std::fabs(s->apply(volts) - value) <= 1e-12 * std::max(1.0, std::fabs(value)));
    // Adding a large offset rounds away low digits of the scaled volts, and invert cannot bring
    // them back. The second term allows for that loss, expressed in volts: offset 1e15 over scale
    // 1e12 is 1000 V, which adds 1e-12 V.
    QVERIFY(std::fabs(s->invert(s->apply(volts)) - volts)
            <= 1e-12 * std::max(1.0, std::fabs(volts)) + std::fabs(offset / scale) * 1e-15);
    // Over the card's range, in place.
    std::vector<double> v;
    // 201 points in steps of 0.1 V, both ends of the range included.
    for (int j = 0; j <= 200; ++j)
        v.push_back(-10.0 + 0.1 * j);
    std::vector<double> scaled(v.size());
    // The array form writes to a separate buffer first, which leaves v as the volts that the loop
    // below needs for comparison.
    s->apply(v.data(), int(v.size()), scaled.data());
    for (size_t j = 0; j < v.size(); ++j) {
        QCOMPARE(scaled[j], s->apply(v[j]));
        QVERIFY(std::fabs(s->invert(scaled[j]) - v[j]) <= 1e-12 * 10 + std::fabs(offset / scale) * 1e-15);
    }
    // Input and output are the same buffer here. This has to come after the loop, since it
    // overwrites the volts in v; the result must equal the separate-buffer result exactly.
    s->apply(v.data(), int(v.size()), v.data());
    QVERIFY(v == scaled);
}

// The rows also fix which reason wins when a value breaks several rules, because each expects one
// exact text. A plain string literal is stored in these columns as a QString, by Qt's own
// overload.
void tst_channelscale::refused_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("error");
    const QString zero = QStringLiteral("The scale must be a number other than 0.");
    const QString size = QStringLiteral("The scale's size must be from 1e-12 to 1e+12 units per volt.");
    const QString offset = QStringLiteral("The offset must be a number from -1e+15 to 1e+15.");
    QTest::newRow("scale 0") << 0.0 << 0.0 << "V" << zero;
    QTest::newRow("scale -0") << -0.0 << 0.0 << "V" << zero;
    // NaN and infinity get the message for 0, not the one about size, so the test for a usable
    // number has to come before the test of the range.
    QTest::newRow("scale NaN") << qQNaN() << 0.0 << "V" << zero;
    QTest::newRow("scale infinite") << -qInf() << 0.0 << "V" << zero;
    QTest::newRow("scale too small") << 1e-13 << 0.0 << "V" << size;
    // A denormal is not 0, so it passes the first test and is refused for its size.
    QTest::newRow("scale denormal") << 1e-310 << 0.0 << "V" << size;
    // The limit applies to the magnitude: -2e12 is refused as too large, not as too small.
    QTest::newRow("scale too large") << -2e12 << 0.0 << "V" << size;
    QTest::newRow("offset NaN") << 1.0 << qQNaN() << "V" << offset;
    QTest::newRow("offset too large") << 1.0 << -1e16 << "V" << offset;
    QTest::newRow("unit empty") << 1.0 << 0.0 << ""
                                << "The unit is empty.";
    QTest::newRow("unit of 17 characters") << 1.0 << 0.0 << "abcdefghijklmnopq"
                                           << "The unit has more than 16 characters.";
    QTest::newRow("unit with a space before") << 1.0 << 0.0 << " V"
                                              << "The unit begins or ends with a space.";
    // The tab is also a control character, yet the message is the one about spaces: the ends of
    // the unit are checked before the characters inside it.
    QTest::newRow("unit with a tab after") << 1.0 << 0.0 << "V\t"
                                           << "The unit begins or ends with a space.";
    QTest::newRow("unit with a control character")
        << 1.0 << 0.0 << QString::fromUtf8("m\x01V") << "The unit holds a character that cannot be shown (U+0001).";
    QTest::newRow("unit with a line feed") << 1.0 << 0.0 << "m\nV"
                                           << "The unit holds a character that cannot be shown (U+000a).";
    QTest::newRow("unit with a bracket")
        << 1.0 << 0.0 << "V]"
        << "The unit must not hold ]: it would break the column titles of saved files.";
    QTest::newRow("unit with a comma") << 1.0 << 0.0 << "m,V"
                                       << "The unit must not hold ,: it would break the column titles of saved files.";
    QTest::newRow("unit with a semicolon")
        << 1.0 << 0.0 << "m;V"
        << "The unit must not hold ;: it would break the column titles of saved files.";
    QTest::newRow("unit with a quote") << 1.0 << 0.0 << "\"V"
                                       << "The unit must not hold \": it would break the column titles of saved files.";
    // One lone UTF-16 surrogate is not a character, so it is refused like a control character,
    // with its code in the message.
    QTest::newRow("unit with half a surrogate pair")
        << 1.0 << 0.0 << QString(QChar(0xD800)) << "The unit holds a character that cannot be shown (U+d800).";
}

// Refused with the reason, and no scaling made.
void tst_channelscale::refused()
{
    QFETCH(double, scale);
    QFETCH(double, offset);
    QFETCH(QString, unit);
    QFETCH(QString, error);
    // check returns only the reason, make passes the same reason out through its last argument;
    // both must agree for each row.
    QCOMPARE(zq7260fp_channelScale::check(scale, offset, unit), error);
    QString why;
    QVERIFY(!zq7260fp_channelScale::make(scale, offset, unit, &why));
    QCOMPARE(why, error);
}

// Only the scaled channels are in the plain form; JSON's text of it reads back the same scaling.
void tst_channelscale::plainForm()
{
    zq7260fp_channelScales scales;
    QVERIFY(scales.isIdentity());
    QVERIFY(scales.toVariant().isEmpty());
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape for
    // the second byte would swallow it.
    const QString celsius = QString::fromUtf8("\xc2\xb0"
                                              "C");
    QVERIFY(scales.set(0, *zq7260fp_channelScale::make(100, -50, celsius)));
    // -1/3 has no finite decimal form, so the JSON text must carry enough digits for the scale to
    // come back.
    QVERIFY(scales.set(25, *zq7260fp_channelScale::make(-1.0 / 3, 1e-7, "mbar")));
    QVERIFY(scales.set(3, zq7260fp_channelScale()));
    // Channels run from 0 to 25; set reports an index outside that range with false and the
    // scalings stay as they were, as the two keys below confirm.
    QVERIFY(!scales.set(26, *zq7260fp_channelScale::make(2, 0, "A")));
    QVERIFY(!scales.set(-1, *zq7260fp_channelScale::make(2, 0, "A")));
    QVERIFY(!scales.isIdentity());
    const QVariantMap plain = scales.toVariant();
    // Channel 3 was set to the identity and is therefore absent. A QVariantMap keeps its keys
    // sorted, which makes the order of this list dependable.
    QCOMPARE(plain.keys(), (QStringList{"Ch 1", "Vref"}));
    QCOMPARE(plain.value("Ch 1").toMap(), (QVariantMap{{"scale", 100.0}, {"offset", -50.0}, {"unit", celsius}}));

    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(plain)).toJson();
    const std::optional<zq7260fp_channelScales> back =
        zq7260fp_channelScales::fromVariant(QJsonDocument::fromJson(json).object().toVariantMap());
    QVERIFY(back);
    QVERIFY(*back == scales);
    QCOMPARE(back->of(25).scale(), -1.0 / 3);
    QVERIFY(back->of(1).isIdentity());
    // Reading is more lenient than setting: of gives the identity for an index outside the card's
    // channels instead of failing.
    QVERIFY(back->of(99).isIdentity());

    // Set back to volts, a channel leaves the plain form.
    QVERIFY(scales.set(0, zq7260fp_channelScale()));
    QVERIFY(scales.set(25, zq7260fp_channelScale()));
    QVERIFY(scales.isIdentity());
    QVERIFY(scales == zq7260fp_channelScales());
    // A missing offset is 0, a missing unit "V"; a number may be written as text (YAML).
    const auto partial = zq7260fp_channelScales::fromVariant(QVariantMap{{"Gnd", QVariantMap{{"scale", "2.5"}}}});
    QVERIFY(partial);
    QCOMPARE(partial->of(24).scale(), 2.5);
    QCOMPARE(partial->of(24).offset(), 0.0);
    QCOMPARE(partial->of(24).unit(), QString("V"));
}

void tst_channelscale::plainFormRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // Ch 25 is not a name of the card: index 24 goes by Gnd and index 25 by Vref.
    QTest::newRow("unknown channel") << QByteArray(R"({"Ch 25": {"scale": 2}})")
                                     << "The scaling names no channel of the card: \"Ch 25\".";
    QTest::newRow("not a map") << QByteArray(R"({"Ch 1": 2})")
                               << "The scaling of Ch 1 is not a map of scale, offset and unit.";
    QTest::newRow("no scale") << QByteArray(R"({"Ch 1": {"unit": "A"}})") << "The scaling of Ch 1 has no scale.";
    QTest::newRow("scale not a number") << QByteArray(R"({"Ch 1": {"scale": "x"}})")
                                        << "The scale of Ch 1 is not a number.";
    QTest::newRow("offset not a number") << QByteArray(R"({"Ch 1": {"scale": 1, "offset": [1]}})")
                                         << "The offset of Ch 1 is not a number.";
    // A number is not turned into a unit text, although a text holding a number is accepted as a
    // scale.
    QTest::newRow("unit not text") << QByteArray(R"({"Ch 1": {"scale": 1, "unit": 5}})")
                                   << "The unit of Ch 1 is not text.";
    // Unknown entries are refused instead of being skipped, so a misspelt key cannot silently
    // leave a default in place.
    QTest::newRow("unknown entry") << QByteArray(R"({"Ch 1": {"scale": 1, "gain": 5}})")
                                   << "The scaling of Ch 1 has an unknown entry \"gain\".";
    // The reason from the single scaling's check is passed on, with the channel's name put before
    // it.
    QTest::newRow("scale 0") << QByteArray(R"({"Ch 1": {"scale": 0}})")
                             << "The scaling of Ch 1: The scale must be a number other than 0.";
}

void tst_channelscale::plainFormRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!zq7260fp_channelScales::fromVariant(QJsonDocument::fromJson(json).object().toVariantMap(), &why));
    QCOMPARE(why, error);
}

QTEST_GUILESS_MAIN(tst_channelscale)
#include "tst_channelscale.moc"
