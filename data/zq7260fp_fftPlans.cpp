#include "zq7260fp_fftPlans.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t Alignment = 64;

struct Entry
{
    int size;
    zq7260fp_fftPlans::Plan plan;
    bool measured;
};

// The planner's lock and the cache, most recently used last; the sizes still to be measured on
// the planning thread.
struct PlanCache
{
    std::mutex lock;
    std::vector<Entry> plans;
    int planned = 0;
    std::vector<int> pending;
    bool measuring = false; // the planning thread is at work
    std::condition_variable idle;
};

// Never destroyed: a spectrum that outlives the others at exit (one held by a static object)
// still releases its plan under the lock.
PlanCache &cache()
{
    static PlanCache *const instance = new PlanCache;
    return *instance;
}

void destroyPlan(fftw_plan plan)
{
    const std::lock_guard<std::mutex> locked(cache().lock);
    fftw_destroy_plan(plan);
}

void *alignedAlloc(size_t bytes)
{
    const size_t rounded = (bytes + Alignment - 1) / Alignment * Alignment;
    return std::aligned_alloc(Alignment, rounded);
}

std::vector<Entry>::iterator findEntry(PlanCache &c, int size)
{
    return std::find_if(c.plans.begin(), c.plans.end(), [size](const Entry &e) { return e.size == size; });
}

// Plans size with flags; the lock is held. FFTW_MEASURE overwrites the arrays it plans with, so
// the planner gets arrays of its own, allocated as the spectra allocate theirs (same alignment).
zq7260fp_fftPlans::Plan makePlan(PlanCache &c, int size, unsigned flags)
{
    double *in = static_cast<double *>(alignedAlloc(sizeof(double) * size_t(size)));
    auto *out = static_cast<fftw_complex *>(alignedAlloc(sizeof(fftw_complex) * (size_t(size) / 2 + 1)));
    fftw_plan made = in && out ? fftw_plan_dft_r2c_1d(size, in, out, flags) : nullptr;
    std::free(in);
    std::free(out);
    if (!made)
        return zq7260fp_fftPlans::Plan();
    ++c.planned;
    return zq7260fp_fftPlans::Plan(made, destroyPlan);
}

// Keeps plan for size, the entry most recently used; a plan dropped beyond MaxPlans goes into
// *dropped, to be released after the lock (its deleter takes the lock).
void keep(PlanCache &c, int size, const zq7260fp_fftPlans::Plan &plan, bool measured, zq7260fp_fftPlans::Plan *dropped)
{
    const auto found = findEntry(c, size);
    if (found != c.plans.end()) {
        *dropped = std::move(found->plan);
        c.plans.erase(found);
    } else if (int(c.plans.size()) >= zq7260fp_fftPlans::MaxPlans) {
        *dropped = std::move(c.plans.front().plan);
        c.plans.erase(c.plans.begin());
    }
    c.plans.push_back({size, plan, measured});
}

// The planning thread: measures the pending sizes one after the other, then ends.
void measurePending()
{
    PlanCache &c = cache();
    std::unique_lock<std::mutex> locked(c.lock);
    while (!c.pending.empty()) {
        const int size = c.pending.front();
        c.pending.erase(c.pending.begin());
        const auto found = findEntry(c, size);
        if (found != c.plans.end() && found->measured)
            continue;
        zq7260fp_fftPlans::Plan plan = makePlan(c, size, zq7260fp_fftPlans::planFlags());
        zq7260fp_fftPlans::Plan dropped;
        if (plan)
            keep(c, size, plan, true, &dropped);
        locked.unlock();
        dropped.reset();
        locked.lock();
    }
    c.measuring = false;
    c.idle.notify_all();
}

} // namespace

void zq7260fp_fftPlans::FftwFree::operator()(void *p) const
{
    std::free(p);
}

unsigned zq7260fp_fftPlans::planFlags()
{
    return FFTW_MEASURE;
}

zq7260fp_fftPlans::Plan zq7260fp_fftPlans::plan(int size)
{
    if (size < 2 || size > MaxSize)
        return Plan();
    PlanCache &c = cache();
    Plan dropped; // released after the lock, as its deleter takes the lock
    std::unique_lock<std::mutex> locked(c.lock);
    const auto found = findEntry(c, size);
    if (found != c.plans.end() && found->measured) {
        std::rotate(found, found + 1, c.plans.end());
        return c.plans.back().plan;
    }
    Plan plan = makePlan(c, size, planFlags());
    if (!plan)
        return Plan();
    keep(c, size, plan, true, &dropped);
    locked.unlock();
    return plan;
}

zq7260fp_fftPlans::Plan zq7260fp_fftPlans::quickPlan(int size, bool *measured)
{
    if (measured)
        *measured = false;
    if (size < 2 || size > MaxSize)
        return Plan();
    PlanCache &c = cache();
    Plan dropped;
    std::unique_lock<std::mutex> locked(c.lock);
    const auto found = findEntry(c, size);
    if (found != c.plans.end()) {
        std::rotate(found, found + 1, c.plans.end());
        if (measured)
            *measured = c.plans.back().measured;
        return c.plans.back().plan;
    }
    Plan plan = makePlan(c, size, FFTW_ESTIMATE);
    if (!plan)
        return Plan();
    keep(c, size, plan, false, &dropped);
    if (std::find(c.pending.begin(), c.pending.end(), size) == c.pending.end())
        c.pending.push_back(size);
    if (!c.measuring) {
        c.measuring = true;
        std::thread(measurePending).detach();
    }
    locked.unlock();
    return plan;
}

zq7260fp_fftPlans::Plan zq7260fp_fftPlans::measuredIfReady(int size)
{
    PlanCache &c = cache();
    std::unique_lock<std::mutex> locked(c.lock, std::try_to_lock);
    if (!locked.owns_lock())
        return Plan();
    const auto found = findEntry(c, size);
    return found != c.plans.end() && found->measured ? found->plan : Plan();
}

void zq7260fp_fftPlans::waitMeasured()
{
    PlanCache &c = cache();
    std::unique_lock<std::mutex> locked(c.lock);
    c.idle.wait(locked, [&c]() { return !c.measuring; });
}

int zq7260fp_fftPlans::cachedCount()
{
    const std::lock_guard<std::mutex> locked(cache().lock);
    return int(cache().plans.size());
}

int zq7260fp_fftPlans::plannedCount()
{
    const std::lock_guard<std::mutex> locked(cache().lock);
    return cache().planned;
}

zq7260fp_fftPlans::RealArray zq7260fp_fftPlans::allocReal(int count)
{
    if (count <= 0)
        return RealArray();
    return RealArray(static_cast<double *>(alignedAlloc(sizeof(double) * size_t(count))));
}

zq7260fp_fftPlans::ComplexArray zq7260fp_fftPlans::allocComplex(int count)
{
    if (count <= 0)
        return ComplexArray();
    return ComplexArray(static_cast<fftw_complex *>(alignedAlloc(sizeof(fftw_complex) * size_t(count))));
}
