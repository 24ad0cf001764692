// The floor of zq7260 --version: a QCoreApplication that parses its arguments and prints a line.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--version")))
        std::puts("zq7260 4.3.1.8450");
    return 0;
}
