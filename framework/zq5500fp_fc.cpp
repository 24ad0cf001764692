/*
 * Zeroes the stored descriptor and card numbers, and prints the model number in hexadecimal.
 */
#include "zq5500fp_fc.h"

zq5500fp_genFC::zq5500fp_genFC(ViInt32 modelNumber)
    : model(modelNumber), descriptor(), fcNumber()
{
}

zq5500fp_genFC::~zq5500fp_genFC() = default;

QString zq5500fp_genFC::modelText() const
{
    return QStringLiteral("%1").arg(model, 4, 16, QLatin1Char(' '));
}
