#include "zq5500fp_fc.h"

#include "zq5500fp_fc_opener.h"

zq5500fp_genFC::zq5500fp_genFC(ViInt32 modelNumber)
    : model(modelNumber)
    , descriptor()
    , fcNumber()
{ }

// An open given up may still be running through this description: when it returns, it finds the
// description gone and leaves its session to the end of the process.
zq5500fp_genFC::~zq5500fp_genFC()
{
    zq5500fp_fcOpener::forgetCard(this);
}

QString zq5500fp_genFC::modelText() const
{
    return QStringLiteral("%1").arg(model, 4, 16, QLatin1Char(' '));
}
