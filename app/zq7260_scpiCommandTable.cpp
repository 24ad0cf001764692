/*
 * Compiles header patterns into flat lists of nodes and looks parsed headers up in them. Adding a
 * command stores it once, plus one variant for each way of leaving out its optional nodes, so that
 * a lookup compares nodes one to one and needs no backtracking. Variants are tried in the order
 * they were added, and the first that fits wins. Flags and parameter counts are stored but not
 * tested by the lookup.
 */
#include "zq7260_scpiCommandTable.h"

#include "zq7260_scpiParser.h"

#include <algorithm>

namespace {

struct PatternNode
{
    QByteArray word;
    bool optional = false;
};

} // namespace

void zq7260_scpiCommandTable::add(const char *pattern, int flags, int minParameters, int maxParameters, Handler handler)
{
    QByteArray text(pattern);
    bool query = false;
    if (text.endsWith('?')) {
        query = true;
        text.chop(1);
    }
    // The nodes, each marked optional when it stands in brackets: "SYSTem:ERRor[:NEXT]".
    QVector<PatternNode> words;
    int i = 0;
    if (text.startsWith(':'))
        ++i;
    while (i < text.size()) {
        PatternNode n;
        // A colon may follow the opening bracket or the closing one, but not stand just before the
        // closing one: [:NEXT] parses, [NEXT:] asserts.
        if (text.at(i) == '[') {
            n.optional = true;
            ++i;
            if (i < text.size() && text.at(i) == ':')
                ++i;
        }
        const int begin = i;
        while (i < text.size() && text.at(i) != ':' && text.at(i) != '[' && text.at(i) != ']')
            ++i;
        n.word = text.mid(begin, i - begin);
        if (n.optional) {
            Q_ASSERT(i < text.size() && text.at(i) == ']');
            ++i;
        }
        if (i < text.size() && text.at(i) == ':')
            ++i;
        Q_ASSERT(!n.word.isEmpty());
        words.append(n);
    }
    Q_ASSERT(!words.isEmpty());
    const int optionalCount =
        int(std::count_if(words.begin(), words.end(), [](const PatternNode &n) { return n.optional; }));
    // The variants double with each optional node, so four of them already make 16.
    Q_ASSERT(optionalCount <= 4);

    // Variants refer to their command by index, because appending to m_commands can move its
    // elements.
    const int command = m_commands.size();
    m_commands.append({QByteArray(pattern), flags, minParameters, maxParameters, std::move(handler)});
    // One variant for each choice of the optional nodes.
    for (int choice = 0; choice < (1 << optionalCount); ++choice) {
        Variant v;
        v.query = query;
        v.command = command;
        int optionalIndex = 0;
        for (const PatternNode &w : words) {
            // Bit k of choice keeps the k-th optional node; the index advances on optional nodes
            // alone. SYSTem:ERRor[:NEXT]? gives SYSTem:ERRor for choice 0 and SYSTem:ERRor:NEXT
            // for choice 1.
            if (w.optional && !(choice & (1 << optionalIndex++)))
                continue;
            Node node;
            QByteArray word = w.word;
            const int hash = word.indexOf('#');
            if (hash >= 0) {
                // A '#' at the end allows suffixes up to 9, and "#4" up to 4; without one
                // maxSuffix stays 0.
                node.maxSuffix = hash + 1 < word.size() ? word.mid(hash + 1).toInt() : 9;
                word.truncate(hash);
            }
            int capitals = 0;
            while (capitals < word.size() && !(word.at(capitals) >= 'a' && word.at(capitals) <= 'z'))
                ++capitals;
            node.shortForm = word.left(capitals);
            node.longForm = word.toUpper();
            v.nodes.append(node);
        }
        m_variants.append(v);
    }
}

zq7260_scpiCommandTable::Match zq7260_scpiCommandTable::find(const zq7260_scpiParser::Unit &unit) const
{
    Match result;
    result.error = -113;
    bool otherForm = false;
    for (const Variant &v : m_variants) {
        if (v.nodes.size() != unit.path.size())
            continue;
        bool named = true;
        for (int n = 0; n < v.nodes.size() && named; ++n) {
            const QByteArray &m = unit.path.at(n).mnemonic;
            named = m == v.nodes.at(n).shortForm || m == v.nodes.at(n).longForm;
        }
        if (!named)
            continue;
        // The search goes on, as the wanted form may be a later variant. If it is not, the error
        // remains -113 and the detail names the form that is missing.
        if (v.query != unit.query) {
            otherForm = true;
            continue;
        }
        QVector<int> suffixes;
        for (int n = 0; n < v.nodes.size(); ++n) {
            const int s = unit.path.at(n).suffix;
            const int max = v.nodes.at(n).maxSuffix;
            // A negative suffix means none was written. A node without '#' has a maximum of 0, so
            // any written suffix gives -114 there, as does 0 on every node.
            if (s >= 0 && (s < 1 || s > max)) {
                result.error = -114;
                result.detail = unit.path.at(n).mnemonic + QByteArray::number(s);
                return result;
            }
            suffixes.append(s < 0 ? 1 : s);
        }
        // Points into m_commands, so a later add() can invalidate the match.
        result.command = &m_commands.at(v.command);
        result.error = 0;
        result.suffixes = suffixes;
        return result;
    }
    if (otherForm)
        result.detail = unit.query ? "the command has no query form" : "the command is a query only";
    return result;
}
