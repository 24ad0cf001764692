// Construction, display formats, the format menu and the size rules of the numeric control.
#include "zq5500fp_digitCtrl.h"

#include "zq5500fp_digitCtrl_lineEdit.h"
#include "zq5500fp_digitCtrl_messages.h"
#include "zq5500fp_digitCtrl_pushButton.h"
#include "zq5500fp_digitCtrl_validator.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QResizeEvent>

#include <cmath>
#include <cstdio>

using namespace zq5500fp_digitFormat;

// The kind fields (intMode, MenuFlag) must be set before setUp(), which reads them to choose the
// menu rows and to parse the format.
zq5500fp_digitCtrl::zq5500fp_digitCtrl(double min, double max, double step, const char *formatText, QWidget *parent)
    : QAbstractSpinBox(parent)
    , metrics(font())
{
    stepFlags = 0;
    intMode = 0;
    MenuFlag = Floating;
    isSigned = true;
    bitWidth = 32;
    value = 0.0;
    minimum = min;
    maximum = max;
    stepUp = stepDown = step;
    formatParts.precision = 3;

    // The range is the control's business; the validator only judges the shape of the number.
    // Its locale is C, like the conversions that show and read the text.
    doubleValidator = new zq5500fp_newDoubleValidator(-HUGE_VAL, HUGE_VAL, 3, this);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    doubleValidator->setLocale(c);

    setUp(doubleValidator, formatText);
    setRange(minimum, maximum, stepUp);
    setButtonSymbols(UpDownArrows);
    setReadOnly(false);
}

zq5500fp_digitCtrl::zq5500fp_digitCtrl(IntegerKind kind, int width, const intXXL &min, const intXXL &max,
                                       const intXXL &step, const char *formatText, QWidget *parent)
    : QAbstractSpinBox(parent)
    , metrics(font())
{
    stepFlags = 0;
    intMode = 1;
    isSigned = kind != UnsignedInteger;
    MenuFlag = isSigned ? SignedInteger : UnsignedInteger;
    // The bounds matter to the shifts in the format code: signedMinimum() shifts by bitWidth - 1,
    // which would be negative for a width of 0.
    bitWidth = qBound(1, width, int(intXXL::bitCount));

    // Created without a pattern; buildFormat(), reached through setUp(), fills it in and so needs
    // the object to exist already.
    patternValidator = new QRegularExpressionValidator(this);

    setUp(patternValidator, formatText);
    applyIntegerRange(min, max, step);
    setButtonSymbols(UpDownArrows);
    setReadOnly(false);
}

zq5500fp_digitCtrl::~zq5500fp_digitCtrl() = default;

// Shared part of both constructors. The line edit, menu and button come first and parseFormat()
// last, because it ends in setBase(), which writes the button label and refreshes the text.
void zq5500fp_digitCtrl::setUp(QValidator *validator, const char *formatText)
{
    setWrapping(false);
    rowCount = zq5500fp_digitFormat::rowCount;
    minStep = 1;
    stepFlags = 3;
    menuAction.fill(nullptr);
    menuRow.fill(-1);
    rowMenuPosition.fill(-1);
    formatParts.width = 9;
    formatParts.precision = 9;

    edit = new zq5500fp_newlineEdit(this);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setValidator(validator);
    edit->setCursorPosition(3);
    setLineEdit(edit);

    baseMenu = new QMenu(this);
    baseGroup = new QActionGroup(baseMenu);
    baseGroup->setExclusive(true);
    int position = 0;
    for (int row = 0; row < rowCount; ++row) {
        // Only rows of the control's kind get an action, so menu positions and row numbers differ:
        // a signed control offers rows 0, 2, 3, 4 and 5 at positions 0 to 4, with hexadecimal (row
        // 2) at position 1. The two index arrays translate both ways.
        if (!rowAllowed(row, MenuFlag))
            continue;
        auto *action = new QAction(QString::fromLatin1(formatTable[row].menuText), this);
        action->setCheckable(true);
        baseGroup->addAction(action);
        baseMenu->addAction(action);
        menuAction[position] = action;
        menuRow[position] = row;
        rowMenuPosition[row] = position;
        ++position;
    }

    baseButton = new zq5500fp_newPushButton(edit);
    baseButton->setCursor(Qt::ArrowCursor);
    baseButton->setAutoDefault(false);
    baseButton->setFocusPolicy(Qt::NoFocus);
    edit->setBaseButton(baseButton);
    baseButton->raise();
    baseButton->setPopupMenu(baseMenu);

    // A floating control shows no button, yet its menu is still built and formatMenu() hands it
    // out.
    if (intMode == 0) {
        baseButton->hide();
    } else {
        QMargins margins = edit->textMargins();
        margins.setLeft(margins.left() + baseButton->width());
        edit->setTextMargins(margins);
    }

    // Qt calls slots in the order they were connected, so newText() has already run when
    // retPressed_slot() starts.
    connect(edit, &QLineEdit::returnPressed, this, &zq5500fp_digitCtrl::newText);
    connect(edit, &QLineEdit::returnPressed, this, &zq5500fp_digitCtrl::retPressed_slot);
    connect(baseButton, &QPushButton::clicked, this, &zq5500fp_digitCtrl::setBase_slot);
    connect(baseMenu, &QMenu::triggered, this, &zq5500fp_digitCtrl::menuClicked_slot);

    parseFormat(formatText);
}

void zq5500fp_digitCtrl::parseFormat(const char *text)
{
    const FormatParts parts = parse(text, intMode == 1);
    formatParts = parts;

    // The last menu position whose row has the conversion wins; position 0 otherwise.
    int chosen = 0;
    // Position 0 needs no test, being the fallback: "%d" in an unsigned control matches no offered
    // row and ends at unsigned decimal. A format without a conversion, such as "%8", carries '\0'
    // and so selects the binary row of an integer control.
    for (int position = rowCount - 1; position >= 1; --position) {
        const int row = menuRow[position];
        if (row >= 0 && formatTable[row].conversion == parts.conversion) {
            chosen = position;
            break;
        }
    }
    setBase(menuRow[chosen]);
}

// Derives the printf format from the current base and, for integers, the pattern of admissible
// input, so that display and typing follow the same radix. An early return leaves the previous
// format and pattern in force.
void zq5500fp_digitCtrl::buildFormat()
{
    if (!rowAllowed(base, MenuFlag)) {
        zq5500fp_digitCtrlAsk("missconfiguration! signed variable and conversion flag for only "
                              "unsigned variable (or swapd)");
        return;
    }
    const Row &row = formatTable[base];
    format = PrintfFormat::build(formatParts, row, intMode == 1);
    if (intMode == 1) {
        inputExpression.setPattern(inputPattern(isSigned, bitWidth, row.radix, formatParts.precision));
        patternValidator->setRegularExpression(inputExpression);
    }
}

// A row that does not serve this kind of variable is reported and the old base and label stay; the
// format and text are refreshed in both cases.
void zq5500fp_digitCtrl::setBase(int index)
{
    if (rowAllowed(index, MenuFlag)) {
        base = index;
        baseButton->setText(QString::fromLatin1(formatTable[index].buttonLabel));
    } else {
        // The index may be outside the table here, since rowAllowed() refuses that too, so it is
        // checked before the lookup.
        const int mask = index >= 0 && index < rowCount ? formatTable[index].mask : 0;
        std::printf("base:%d, flag:0x%x, MenuFlag:0x%x\n", index, unsigned(mask), unsigned(MenuFlag));
        std::fflush(stdout);
        zq5500fp_digitCtrlAsk("try missconfigure: non supported new base");
    }
    // The format has to be rebuilt before the text that is shown with it.
    buildFormat();
    updateText();
}

int zq5500fp_digitCtrl::menuActionCount() const
{
    return baseGroup->actions().size();
}

void zq5500fp_digitCtrl::menuClicked_slot(QAction *id)
{
    int position = -1;
    for (int i = 0; i < rowCount; ++i) {
        if (id && menuAction[i] == id) {
            position = i;
            break;
        }
    }
    // For example, "10" typed in the decimal row must count as ten and then appear as "a" in
    // hexadecimal, not be read as sixteen.
    newText(); // the typed text is read in the format it was typed in
    if (position >= 0)
        setBase(menuRow[position]);
}

// Steps to the next offered format and wraps at the end: in a signed control binary is position 4
// of 5, so the next is 0. A base without a menu position gives -1 and also leads to 0.
void zq5500fp_digitCtrl::setBase_slot()
{
    const int current = base >= 0 && base < rowCount ? rowMenuPosition[base] : -1;
    int next = current + 1;
    if (next >= menuActionCount())
        next = 0;
    // Triggering the action takes the same path as a menu choice, through menuClicked_slot(), so
    // typed text is read before the base changes.
    if (QAction *action = menuAction[next])
        action->trigger();
}

QSize zq5500fp_digitCtrl::minimumSizeHint() const
{
    const QSize hint = QAbstractSpinBox::minimumSizeHint();
    int letters = 2;
    if (intMode == 1)
        letters = bitWidth > 80 ? 20 : bitWidth / 4;
    int width = hint.width() + metrics.horizontalAdvance(QString(letters, QLatin1Char('F')));
    if (!baseButton->isHidden())
        width += metrics.horizontalAdvance(QStringLiteral("H"));
    return QSize(width, hint.height());
}

void zq5500fp_digitCtrl::resizeEvent(QResizeEvent *event)
{
    QMargins margins = edit->textMargins();
    // The base class places the line edit first, so that edit->height() below is the new height.
    QAbstractSpinBox::resizeEvent(event);
    if (baseButton->isHidden()) {
        margins.setLeft(margins.bottom());
    } else {
        // Only the left 1.5 W of the button shows, over the full height, its borders clipped.
        const int w = metrics.horizontalAdvance(QStringLiteral("H"));
        // With w = 8 the button spans x = -4 to 12, of which 12 pixels show, and the text margin
        // starts after them. The left margin is computed from the bottom one, not from its old
        // value, so repeated resizes do not add up.
        baseButton->setGeometry(-(w / 2), -10, 2 * w, edit->height() + 20);
        margins.setLeft(w + w / 2 + margins.bottom());
    }
    edit->setTextMargins(margins);
}
