// The legend's entries paint from a picture of themselves, drawn again when their look changes:
// on the screen they look exactly as the library's own entries with the same data and state,
// unchecked and checked, after a new title and a new icon, and in another font.
#include "zq7260fp_plotLegend.h"

#include "zqtest.h"

#include <qwt_graphic.h>
#include <qwt_legend_data.h>
#include <qwt_legend_label.h>
#include <qwt_text.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QVariant>

namespace {

// An entry's data as a curve gives it: its title and an icon in its colour.
QwtLegendData entryData(const QString &title, const QColor &colour)
{
    QwtGraphic icon;
    icon.setDefaultSize(QSizeF(8, 8));
    QPainter painter(&icon);
    painter.fillRect(QRectF(0, 0, 8, 8), colour);
    painter.end();
    QwtLegendData data;
    data.setValue(QwtLegendData::TitleRole, QVariant::fromValue(QwtText(title)));
    data.setValue(QwtLegendData::IconRole, QVariant::fromValue(icon));
    return data;
}

// The picture of what is on the screen where the widget is, once it has been painted there and
// anything it left for later is done.
QImage onScreen(QWidget *widget)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_plotlegend : public QObject
{
    Q_OBJECT

private slots:
    void entriesLookAsTheLibrarys();
};

void tst_plotlegend::entriesLookAsTheLibrarys()
{
    zq7260fp_plotLegend legend(QStringList{QStringLiteral("Ch 1"), QStringLiteral("Ch 25")});
    legend.setDefaultItemMode(QwtLegendData::Checkable);
    const QVariant item = QVariant::fromValue(QStringLiteral("curve"));
    legend.updateLegend(item, {entryData(QStringLiteral("Ch 1"), Qt::blue)});
    legend.resize(300, 80);
    legend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&legend));
    const QList<QWidget *> entries = legend.legendWidgets(item);
    QCOMPARE(entries.size(), 1);
    auto *entry = qobject_cast<QwtLegendLabel *>(entries.first());
    QVERIFY(entry);

    // The library's entry, in the same state, at the same size.
    QwtLegendLabel library;
    library.setAutoFillBackground(true);
    library.setItemMode(QwtLegendData::Checkable);
    const auto libraryPicture = [&]() {
        library.setFont(entry->font());
        library.resize(entry->size());
        return library.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    library.setData(entryData(QStringLiteral("Ch 1"), Qt::blue));
    const QImage unchecked = onScreen(entry);
    QCOMPARE(unchecked, libraryPicture());

    entry->setChecked(true);
    library.setChecked(true);
    const QImage checked = onScreen(entry);
    QVERIFY(checked != unchecked);
    QCOMPARE(checked, libraryPicture());

    entry->setChecked(false);
    QCOMPARE(onScreen(entry), unchecked);
    library.setChecked(false);

    legend.updateLegend(item, {entryData(QStringLiteral("Ch 25"), Qt::red)});
    library.setData(entryData(QStringLiteral("Ch 25"), Qt::red));
    const QImage renamed = onScreen(entry);
    QVERIFY(renamed != unchecked);
    QCOMPARE(renamed, libraryPicture());

    QFont larger = entry->font();
    larger.setPointSize(larger.pointSize() + 6);
    entry->setFont(larger);
    entry->resize(entry->sizeHint());
    QCOMPARE(onScreen(entry), libraryPicture());
}

ZQ_TEST_MAIN(tst_plotlegend)
#include "tst_plotlegend.moc"
