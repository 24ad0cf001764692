// The floor of 100 acquisitions through zq7260 as a whole process: the bare loop of the same
// driver calls and CSV files in a program of its own, which links only the driver and the CSV
// writer. zq7260_bareLoop FOLDER exits 0 when every call and file succeeded.
#include "zq7260_bareLoop.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    return bench::bareLoop(arguments.at(1)) < 0 ? 1 : 0;
}
