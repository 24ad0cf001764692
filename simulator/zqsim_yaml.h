// A YAML (and so JSON) text read with yaml-cpp into a compact tree that keeps where every value
// was written, so that a mistake in a hand-written simulated-system file can be reported at its
// line and column. The reader bounds what a hostile text can cost: the nesting depth, the number
// of values (aliases counted as often as they are used) and the characters allowed.
#ifndef SIMULATOR_ZQSIM_YAML_H
#define SIMULATOR_ZQSIM_YAML_H

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace zqsim {

// Nesting deeper than this is refused as soon as the parser reaches it, before it recurses any
// deeper (the simulated-system format needs about ten levels).
const int MaxYamlDepth = 64;
// The most values a text may hold, each alias counted with everything it stands for. Without
// aliases a value takes at least two bytes, so this only ever refuses alias bombs and texts far
// larger than any file the simulator reads.
const int MaxYamlValues = 1 << 20;

// A place in the text, both counted from 1; columns count characters, not bytes.
struct YamlPlace
{
    int line = 1;
    int column = 1;
};

struct YamlNode
{
    enum Type : unsigned char { Null, Scalar, Sequence, Map };
    Type type = Null;
    bool plain = false;     // a scalar written without quotes: it may be a number, true or false
    int offset = 0;         // where the value starts: a byte offset into the text
    std::string text;       // Scalar: its value (UTF-8)
    std::vector<int> items; // Sequence: its items; Map: key, value, key, value, ... in file order
};

// The first byte from `from` on that is not part of UTF-8 text as YAML allows it (tabs and line
// breaks are the only control characters), or -1; *reason says what is wrong there.
int firstUnreadableByte(const QByteArray &text, int from, QString *reason);

class YamlDocument
{
public:
    // Parses text as one YAML document. On failure returns false with the reason and its place.
    // Keys must be texts and may not repeat within one object; tags are refused.
    bool parse(const QByteArray &text, QString *reason, YamlPlace *place);

    // The top value; -1 when the text holds none (only blanks and comments).
    int root() const { return d_root; }
    const YamlNode &node(int index) const { return d_nodes[size_t(index)]; }
    // The value under key in an object, or -1.
    int member(int map, const char *key) const;
    YamlPlace place(int index) const { return placeAt(node(index).offset); }
    YamlPlace placeAt(int offset) const;

private:
    class Builder;

    // The first tab among the indentation of a line that starts at or before the byte offset
    // upTo, in a text of block style; -1 when there is none.
    int indentingTab(int upTo) const;

    QByteArray d_text;
    int d_skip = 0; // a byte-order mark the parser does not count
    std::vector<YamlNode> d_nodes;
    int d_root = -1;
};

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_YAML_H
