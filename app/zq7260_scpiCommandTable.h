// The commands a SCPI session understands, declared as header patterns with their handlers:
//
//     table.add("CONFigure:SCANs", ChangesCard, 1, 1, setScans);
//     table.add("CONFigure:SCANs?", NoFlags, 0, 0, readScans);
//     table.add("SYSTem:ERRor[:NEXT]?", NoFlags, 0, 0, nextError);
//
// A node's capitals are its short form and the whole word its long form; nothing in between
// matches, and case does not matter. A node in brackets may be left out. A node ending in '#'
// takes a numeric suffix from 1 to the digit after the '#' (9 when none), 1 when it is left out.
// A pattern ending in '?' is the query form. ChangesCard marks a command that only the client
// controlling the card may send.
#ifndef APP_ZQ7260_SCPICOMMANDTABLE_H
#define APP_ZQ7260_SCPICOMMANDTABLE_H

#include "zq7260_scpiParser.h"

#include <QByteArray>
#include <QVector>

#include <functional>

class zq7260_scpiCall;

class zq7260_scpiCommandTable
{
public:
    enum Flag { NoFlags = 0, ChangesCard = 1 };
    using Handler = std::function<void(zq7260_scpiCall &)>;

    struct Command
    {
        QByteArray pattern;
        int flags = NoFlags;
        int minParameters = 0;
        int maxParameters = 0;
        Handler handler;
    };

    struct Match
    {
        const Command *command = nullptr; // null: error holds why nothing matched
        int error = 0;
        QByteArray detail;
        QVector<int> suffixes; // per node of the header, 1 where none was written
    };

    // Adds a command; a malformed pattern is a programming error and asserts.
    void add(const char *pattern, int flags, int minParameters, int maxParameters, Handler handler);
    Match find(const zq7260_scpiParser::Unit &unit) const;

private:
    struct Node
    {
        QByteArray shortForm;
        QByteArray longForm;
        int maxSuffix = 0; // 0: no suffix
    };
    struct Variant
    {
        QVector<Node> nodes;
        bool query = false;
        int command = 0;
    };
    QVector<Command> m_commands;
    QVector<Variant> m_variants;
};

#endif // APP_ZQ7260_SCPICOMMANDTABLE_H
