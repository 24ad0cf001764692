#include "zqsim_yaml.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <new>
#include <sstream>
#include <unordered_map>

namespace zqsim {

namespace {

// A refusal of the reader itself, thrown out of the parser's callbacks.
struct Refusal
{
    int offset;
    QString reason;
};

} // namespace

int firstUnreadableByte(const QByteArray &text, int from, QString *reason)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
    const int n = text.size();
    for (int i = from; i < n;) {
        const unsigned c = bytes[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
                *reason = QStringLiteral("control character 0x%1 (a text holds none but tabs and line breaks)")
                              .arg(c, 2, 16, QLatin1Char('0'));
                return i;
            }
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        }
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            const unsigned next = bytes[i + k];
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!ok) {
            *reason = QStringLiteral("byte 0x%1 is not part of UTF-8 text (is this a text file?)")
                          .arg(c, 2, 16, QLatin1Char('0'));
            return i;
        }
        if ((code >= 0x80 && code <= 0x9F && code != 0x85) || code == 0xFFFE || code == 0xFFFF) {
            *reason = QStringLiteral("control character U+%1 (a text holds none but tabs and line breaks)")
                          .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
            return i;
        }
        i += length;
    }
    return -1;
}

// Builds the tree from the parser's events, checking depth, size, keys and tags on the way.
class YamlDocument::Builder : public YAML::EventHandler
{
public:
    Builder(std::vector<YamlNode> &nodes, int skip, const YamlDocument &document)
        : d_nodes(nodes)
        , d_skip(skip)
        , d_document(document)
    { }

    int root = -1;
    // The first refusal. From then on the tree is no longer built, but the parser reads on, so that
    // a syntax error further on (the likelier fault of a broken file) is what is reported; only
    // the depth is still watched, and going too deep stops the parser with a Stop.
    bool refused = false;
    Refusal refusal{0, QString()};
    // Ends the parse at once, with a refusal reported before any earlier one: nesting too deep, a
    // second document, a parser that would not come to an end.
    struct Stop
    {
        Refusal refusal;
    };

    void OnDocumentStart(const YAML::Mark &mark) override
    {
        // The parser reads no further than that: it may find an empty document there again and
        // again (after a "," that follows the system, for one).
        if (++d_documents > 1)
            throw Stop{
                Refusal{offset(mark), QStringLiteral("text after the end of the system (a file holds one document)")}};
    }
    void OnDocumentEnd() override { }

    void OnNull(const YAML::Mark &mark, YAML::anchor_t anchor) override
    {
        guard(0, [&] { finish(newNode(YamlNode::Null, mark), anchor, 1); });
    }

    void OnAlias(const YAML::Mark &mark, YAML::anchor_t anchor) override
    {
        guard(0, [&] {
            if (anchor >= d_anchors.size() || d_anchors[anchor].node < 0)
                throw Refusal{offset(mark), QStringLiteral("an alias to an unknown anchor")};
            const Anchor &target = d_anchors[anchor];
            if (target.size < 0)
                throw Refusal{offset(mark), QStringLiteral("an alias inside the value it refers to")};
            count(offset(mark), target.size);
            attach(target.node, offset(mark));
            grow(target.size);
        });
    }

    void OnScalar(const YAML::Mark &mark, const std::string &tag, YAML::anchor_t anchor,
                  const std::string &value) override
    {
        guard(0, [&] {
            checkTag(tag, mark);
            if (value.find('\0') != std::string::npos)
                throw Refusal{offset(mark), QStringLiteral("a text must not contain the character NUL")};
            finish(newNode(YamlNode::Scalar, mark, value, tag == "?"), anchor, 1);
        });
    }

    void OnSequenceStart(const YAML::Mark &mark, const std::string &tag, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override
    {
        d_lastOffset = offset(mark);
        guard(1, [&] { open(YamlNode::Sequence, mark, tag, anchor); });
    }
    void OnSequenceEnd() override
    {
        guard(-1, [&] { close(); });
    }

    void OnMapStart(const YAML::Mark &mark, const std::string &tag, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override
    {
        d_lastOffset = offset(mark);
        guard(1, [&] { open(YamlNode::Map, mark, tag, anchor); });
    }
    void OnMapEnd() override
    {
        guard(-1, [&] { close(); });
    }

private:
    struct Frame
    {
        int node;
        YAML::anchor_t anchor;
        long long size;                            // values, itself included, aliases expanded
        std::unordered_map<std::string, int> keys; // Map: key -> offset of its first use
    };
    struct Anchor
    {
        int node = -1;
        long long size = -1; // -1 while the value is still open
    };

    int offset(const YAML::Mark &mark) const { return mark.pos + d_skip; }

    void count(int at, long long values)
    {
        d_values += values;
        if (d_values > MaxYamlValues)
            throw Refusal{
                at, QStringLiteral("more than %1 values (aliases count as often as they are used)").arg(MaxYamlValues)};
    }

    void checkTag(const std::string &tag, const YAML::Mark &mark) const
    {
        if (tag != "?" && tag != "!")
            throw Refusal{offset(mark),
                          QStringLiteral("tags such as \"%1\" are not supported").arg(QString::fromStdString(tag))};
    }

    // A new value, placed in the open list or object; text is a scalar's.
    int newNode(YamlNode::Type type, const YAML::Mark &mark, const std::string &text = std::string(),
                bool plain = false)
    {
        count(offset(mark), 1);
        const int index = int(d_nodes.size());
        d_nodes.emplace_back();
        YamlNode &node = d_nodes.back();
        node.type = type;
        node.offset = offset(mark);
        node.text = text;
        node.plain = plain;
        attach(index, offset(mark));
        return index;
    }

    // Places a value in the open list or object, or as the document's value.
    void attach(int index, int at)
    {
        if (d_frames.empty()) {
            root = index;
            return;
        }
        Frame &frame = d_frames.back();
        YamlNode &parent = d_nodes[size_t(frame.node)];
        if (parent.type == YamlNode::Map && parent.items.size() % 2 == 0) {
            const YamlNode &key = d_nodes[size_t(index)];
            if (key.type != YamlNode::Scalar)
                throw Refusal{at, QStringLiteral("a key must be a text")};
            const auto first = frame.keys.emplace(key.text, at);
            if (!first.second)
                throw Refusal{at, QStringLiteral("duplicate key \"%1\" (first at line %2)")
                                      .arg(QString::fromStdString(key.text))
                                      .arg(d_document.placeAt(first.first->second).line)};
        }
        parent.items.push_back(index);
    }

    void grow(long long values)
    {
        if (!d_frames.empty())
            d_frames.back().size += values;
    }

    void finish(int index, YAML::anchor_t anchor, long long size)
    {
        if (anchor) {
            if (anchor >= d_anchors.size())
                d_anchors.resize(anchor + 1);
            d_anchors[anchor].node = index;
            d_anchors[anchor].size = size;
        }
        grow(size);
    }

    void open(YamlNode::Type type, const YAML::Mark &mark, const std::string &tag, YAML::anchor_t anchor)
    {
        checkTag(tag, mark);
        if (d_frames.size() >= size_t(MaxYamlDepth))
            throw Stop{tooDeep(offset(mark))};
        const int index = newNode(type, mark);
        if (anchor) {
            if (anchor >= d_anchors.size())
                d_anchors.resize(anchor + 1);
            d_anchors[anchor].node = index;
        }
        d_frames.push_back(Frame{index, anchor, 1, {}});
    }

    void close()
    {
        const Frame frame = std::move(d_frames.back());
        d_frames.pop_back();
        if (frame.anchor)
            d_anchors[frame.anchor].size = frame.size;
        grow(frame.size);
    }

    std::vector<YamlNode> &d_nodes;
    const int d_skip;
    const YamlDocument &d_document;
    // Runs the work of one event until the first refusal; depth is what the event does to the
    // nesting, for the watch that goes on after it.
    template<typename Work>
    void guard(int depth, Work &&work)
    {
        // However the parser goes on, it must come to an end: a text cannot hold more events than
        // its values twice (a start and an end each).
        if (++d_events > 2LL * MaxYamlValues + 2)
            throw Stop{Refusal{d_lastOffset, QStringLiteral("more than %1 values").arg(MaxYamlValues)}};
        if (!refused) {
            try {
                work();
                return;
            } catch (const Refusal &r) {
                refusal = r;
                refused = true;
            }
        }
        d_depthAfterRefusal += depth;
        if (int(d_frames.size()) + d_depthAfterRefusal > MaxYamlDepth)
            throw Stop{tooDeep(d_lastOffset)};
    }

    static Refusal tooDeep(int at)
    {
        return Refusal{at, QStringLiteral("nested more than %1 levels deep").arg(MaxYamlDepth)};
    }

    std::vector<Frame> d_frames;
    int d_depthAfterRefusal = 0;
    int d_lastOffset = 0; // where the last list or object began
    long long d_events = 0;
    std::vector<Anchor> d_anchors;
    long long d_values = 0;
    int d_documents = 0;
};

bool YamlDocument::parse(const QByteArray &text, QString *reason, YamlPlace *place)
{
    d_text = text;
    d_nodes.clear();
    d_root = -1;
    d_skip = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const int bad = firstUnreadableByte(text, d_skip, reason);
    if (bad >= 0) {
        *place = placeAt(bad);
        return false;
    }
    int at = 0;
    Builder builder(d_nodes, d_skip, *this);
    try {
        std::istringstream in(std::string(text.constData() + d_skip, size_t(text.size() - d_skip)));
        YAML::Parser parser(in);
        while (parser.HandleNextDocument(builder)) { }
        if (!builder.refused) {
            d_root = builder.root;
            return true;
        }
        at = builder.refusal.offset;
        *reason = builder.refusal.reason;
    } catch (const Builder::Stop &stop) {
        at = stop.refusal.offset;
        *reason = stop.refusal.reason;
    } catch (const YAML::Exception &e) {
        at = e.mark.pos + d_skip;
        *reason = QStringLiteral("syntax error: %1").arg(QString::fromStdString(e.msg));
        // YAML indents with spaces only: a tab among the indentation is the likelier fault than
        // what the parser stumbled on after it.
        const int tab = indentingTab(at);
        if (tab >= 0) {
            *reason = QStringLiteral("a tab indents line %1: YAML indents with spaces only (%2)")
                          .arg(placeAt(tab).line)
                          .arg(*reason);
            at = tab;
        }
    } catch (const std::bad_alloc &) {
        *reason = QStringLiteral("not enough memory to read the text");
    }
    d_nodes.clear();
    d_root = -1;
    *place = placeAt(at);
    return false;
}

int YamlDocument::indentingTab(int upTo) const
{
    // Only in block style: a text in flow style (JSON) may be indented with tabs.
    const int n = d_text.size();
    int first = d_skip;
    while (first < n) {
        const char c = d_text.at(first);
        if (c == '#') {
            while (first < n && d_text.at(first) != '\n')
                ++first;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++first;
        } else {
            break;
        }
    }
    if (first < n && (d_text.at(first) == '{' || d_text.at(first) == '['))
        return -1;
    for (int line = d_skip; line < n && line <= upTo;) {
        int i = line, tab = -1;
        while (i < n && (d_text.at(i) == ' ' || d_text.at(i) == '\t')) {
            if (d_text.at(i) == '\t' && tab < 0)
                tab = i;
            ++i;
        }
        // A line of blanks, or of a comment alone, indents nothing.
        const bool content = i < n && d_text.at(i) != '\n' && d_text.at(i) != '\r' && d_text.at(i) != '#';
        if (tab >= 0 && content)
            return tab;
        const int end = d_text.indexOf('\n', i);
        if (end < 0)
            break;
        line = end + 1;
    }
    return -1;
}

int YamlDocument::member(int map, const char *key) const
{
    const YamlNode &m = node(map);
    for (size_t i = 0; i + 1 < m.items.size(); i += 2) {
        if (node(m.items[i]).text == key)
            return m.items[i + 1];
    }
    return -1;
}

YamlPlace YamlDocument::placeAt(int offset) const
{
    YamlPlace place;
    const int end = qBound(0, offset, d_text.size());
    for (int i = d_skip; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(d_text.at(i));
        if (c == '\n' || (c == '\r' && (i + 1 >= d_text.size() || d_text.at(i + 1) != '\n'))) {
            ++place.line;
            place.column = 1;
        } else if ((c & 0xC0) != 0x80 && c != '\r') {
            ++place.column;
        }
    }
    return place;
}

} // namespace zqsim
