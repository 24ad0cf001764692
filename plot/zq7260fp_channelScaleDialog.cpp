/*
 * Turns the text of three line edits into a zq7260fp_channelScale and back. showScale() fills the
 * edits; a change of text in one of them runs check(), which parses the two numbers, shows why the
 * entry is refused and enables OK when nothing speaks against it. The edits are the only record of
 * the entry: scale() parses them afresh when asked, in the same way as check().
 */
#include "zq7260fp_channelScaleDialog.h"

#include "zq7260fp_export.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A line edit with the unit it is in beside it.
QHBoxLayout *withUnit(QLineEdit *edit, QLabel *unit)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    row->addWidget(unit);
    return row;
}

} // namespace

zq7260fp_channelScaleDialog::zq7260fp_channelScaleDialog(const QString &channelName, const zq7260fp_channelScale &scale,
                                                         QWidget *parent)
    : QDialog(parent)
    , m_channelName(channelName)
{
    setWindowTitle(tr("Scaling of %1").arg(channelName));
    auto *intro = new QLabel(
        tr("%1 is shown as scale %2 volts + offset, in the unit:").arg(channelName, QString(QChar(0x00D7))), this);
    intro->setWordWrap(true);

    scaleEdit = new QLineEdit(this);
    scaleEdit->setWhatsThis(tr("Units per volt: 100 shows 0.5 V as 50 units. A number other than 0; a negative "
                               "one turns the curve upside down."));
    offsetEdit = new QLineEdit(this);
    offsetEdit->setWhatsThis(tr("Added after the scale, in the unit: with 100 units per volt and an offset of "
                                "-50, 0.5 V is shown as 0."));
    unitEdit = new QLineEdit(this);
    unitEdit->setMaxLength(zq7260fp_channelScale::MaxUnitLength);
    unitEdit->setWhatsThis(tr("The unit of the scaled values, as the plot, its readout and statistics and the "
                              "saved files name it: \"%1C\", \"bar\", \"A\".")
                               .arg(QChar(0x00B0)));
    m_scaleUnit = new QLabel(this);
    m_offsetUnit = new QLabel(this);

    auto *form = new QFormLayout;
    form->addRow(tr("&Scale:"), withUnit(scaleEdit, m_scaleUnit));
    form->addRow(tr("O&ffset:"), withUnit(offsetEdit, m_offsetUnit));
    form->addRow(tr("&Unit:"), unitEdit);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = m_buttons->button(QDialogButtonBox::Ok);
    cancelButton = m_buttons->button(QDialogButtonBox::Cancel);
    // ResetRole neither accepts nor rejects, so the dialog stays open and the button needs its own
    // connection below.
    voltsButton = m_buttons->addButton(tr("Volts"), QDialogButtonBox::ResetRole);
    voltsButton->setToolTip(tr("Shows the channel in volts as they are: 1 V/V, offset 0, unit V"));
    // The member is called through this-> because the constructor's parameter scale, the scaling
    // passed in, hides it here.
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        if (this->scale())
            accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(voltsButton, &QPushButton::clicked, this, [this] { showScale(zq7260fp_channelScale()); });
    for (QLineEdit *edit : {scaleEdit, offsetEdit, unitEdit})
        connect(edit, &QLineEdit::textChanged, this, &zq7260fp_channelScaleDialog::check);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(m_buttons);

    // Comes last: it runs check(), which writes to the message, the unit labels and the OK button,
    // so those must exist by now.
    showScale(scale);
}

void zq7260fp_channelScaleDialog::showScale(const zq7260fp_channelScale &scale)
{
    scaleEdit->setText(zq7260fp_export::number(scale.scale()));
    offsetEdit->setText(zq7260fp_export::number(scale.offset()));
    unitEdit->setText(scale.unit());
    // setText signals only when the text differs, so this call brings the message and the button
    // up to date whatever the edits held before.
    check();
}

std::optional<double> zq7260fp_channelScaleDialog::parseNumber(const QString &text)
{
    // The desktop's locale is tried first, then the C locale: on a German desktop "0,5" passes the
    // first try, and "0.5", refused there, the second. A text that both accept has the locale's
    // meaning. Empty or blank text fails both and gives no value.
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<zq7260fp_channelScale> zq7260fp_channelScaleDialog::scale() const
{
    const std::optional<double> scale = parseNumber(scaleEdit->text());
    const std::optional<double> offset = parseNumber(offsetEdit->text());
    if (!scale || !offset)
        return std::nullopt;
    return zq7260fp_channelScale::make(*scale, *offset, unitEdit->text());
}

QString zq7260fp_channelScaleDialog::message() const
{
    return m_message->text();
}

void zq7260fp_channelScaleDialog::check()
{
    const std::optional<double> scale = parseNumber(scaleEdit->text());
    const std::optional<double> offset = parseNumber(offsetEdit->text());
    QString why;
    // One reason is shown at a time, the scale's before the offset's; the scaling's own check
    // needs two numbers, so it is asked last.
    if (!scale)
        why = tr("The scale is not a number.");
    else if (!offset)
        why = tr("The offset is not a number.");
    else
        why = zq7260fp_channelScale::check(*scale, *offset, unitEdit->text());
    m_message->setText(why);
    m_message->setVisible(!why.isEmpty());
    okButton->setEnabled(why.isEmpty());
    // The labels follow the unit even while the entry is refused: "bar" with blanks around it
    // gives "bar/V" beside the scale and "bar" beside the offset.
    const QString unit = unitEdit->text().trimmed();
    m_scaleUnit->setText(tr("%1/V").arg(unit));
    m_offsetUnit->setText(unit);
}
