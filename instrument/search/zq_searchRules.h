#ifndef INSTRUMENT_SEARCH_ZQ_SEARCHRULES_H
#define INSTRUMENT_SEARCH_ZQ_SEARCHRULES_H

#include <visa.h>

// How a search for function cards asks VISA, the same for the panel's Auto Find and for
// zq7260 --scan: which resources it lists, how long an open of one may wait, and how many
// network carriers are asked at once.
namespace zq_searchRules {

// Every instrument resource the resource manager knows.
constexpr const char *ResourceExpression = "?*INSTR";

// The open timeout of a probe: none, a resource that is busy or locked is passed over rather than
// waited for, so that one carrier cannot hold up the search.
constexpr ViUInt32 ProbeOpenTimeout = 0;

// At most this many network carriers are probed at the same time; each mostly waits for its
// answer, so a search of N of them takes about ceil(N / ParallelProbes) times the slowest.
constexpr int ParallelProbes = 128;

} // namespace zq_searchRules

#endif // INSTRUMENT_SEARCH_ZQ_SEARCHRULES_H
