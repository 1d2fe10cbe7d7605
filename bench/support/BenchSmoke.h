#pragma once

// The benches' smoke mode: with QUORLIN_BENCH_SMOKE=1 (scripts/test.sh) every case runs once,
// at sizes that finish in seconds, to show that it still measures: a case that cannot (its
// SkipWithError) fails the run there. Its figures mean nothing; scripts/bench.sh measures.
//
//   BENCHMARK(BM_X)->Iterations(quorlin::bench::runs(15));

#include <cstdlib>
#include <cstring>

namespace quorlin::bench {

inline bool smokeMode()
{
    const char *v = std::getenv("QUORLIN_BENCH_SMOKE");
    return v && *v && std::strcmp(v, "0") != 0;
}

// `full` in a measuring run, 1 in smoke mode.
inline int runs(int full)
{
    return smokeMode() ? 1 : full;
}

// `full` in a measuring run, `small` in smoke mode.
template <typename T>
T sized(T full, T small)
{
    return smokeMode() ? small : full;
}

} // namespace quorlin::bench
