// Splits one SCPI program message (a line without its newline) into program message units: the
// header resolved by the compound rules, whether it is a query, and its parameters. It knows no
// command: matching headers to handlers is the command table's work.
#ifndef APP_ZQ7260_SCPIPARSER_H
#define APP_ZQ7260_SCPIPARSER_H

#include <QByteArray>
#include <QVector>

class zq7260_scpiParser
{
public:
    // One node of a header as written: its mnemonic (upper-cased) and its numeric suffix (-1: none).
    struct Node
    {
        QByteArray mnemonic;
        int suffix = -1;
    };

    struct Parameter
    {
        enum Type { Number, Character, String, ChannelList };
        Type type = Number;
        double number = 0.0;
        QByteArray suffix;     // a number's unit as written, upper-cased ("MS", "V"); empty: none
        QByteArray text;       // a number as written (no white space), character data upper-cased, a string's contents
        QVector<int> channels; // a channel list in its order, ranges expanded
    };

    // A program message unit: one command of a message.
    struct Unit
    {
        bool common = false; // an IEEE 488.2 common command (*IDN?): path holds one node
        QVector<Node> path;  // the whole path from the root
        bool query = false;
        QVector<Parameter> parameters;
        int error = 0; // a command error (-1xx) found while parsing this unit; the message ends here
        QByteArray errorDetail;
        QByteArray text; // the unit as written, for error details
    };

    // The most channels a list expands to, and the largest channel number it may name.
    static constexpr int maxChannels = 1024;
    static constexpr int maxChannelNumber = 9999;

    // The units of a message in order, up to and including the first one with an error.
    static QVector<Unit> parse(const QByteArray &message);
};

#endif // APP_ZQ7260_SCPIPARSER_H
