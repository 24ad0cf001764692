#include "zq7260fp_fftPlans.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The planner's lock and the cache, most recently used last.
struct PlanCache
{
    std::mutex lock;
    std::vector<std::pair<int, zq7260fp_fftPlans::Plan>> plans;
    int planned = 0;
};

// Never destroyed: a spectrum that outlives the others at exit (one held by a static object)
// still releases its plan and arrays under the lock.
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

} // namespace

void zq7260fp_fftPlans::FftwFree::operator()(void *p) const
{
    if (!p)
        return;
    const std::lock_guard<std::mutex> locked(cache().lock);
    fftw_free(p);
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
    const auto found = std::find_if(c.plans.begin(), c.plans.end(), [size](const auto &e) { return e.first == size; });
    if (found != c.plans.end()) {
        std::rotate(found, found + 1, c.plans.end());
        return c.plans.back().second;
    }
    // FFTW_MEASURE overwrites the arrays it plans with, so the planner gets arrays of its own,
    // allocated as the spectra allocate theirs (same alignment).
    double *in = fftw_alloc_real(size_t(size));
    fftw_complex *out = fftw_alloc_complex(size_t(size) / 2 + 1);
    fftw_plan made = in && out ? fftw_plan_dft_r2c_1d(size, in, out, planFlags()) : nullptr;
    fftw_free(in);
    fftw_free(out);
    if (!made)
        return Plan();
    ++c.planned;
    Plan plan(made, destroyPlan);
    if (int(c.plans.size()) >= MaxPlans) {
        dropped = std::move(c.plans.front().second);
        c.plans.erase(c.plans.begin());
    }
    c.plans.emplace_back(size, plan);
    locked.unlock();
    return plan;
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
    const std::lock_guard<std::mutex> locked(cache().lock);
    return RealArray(fftw_alloc_real(size_t(count)));
}

zq7260fp_fftPlans::ComplexArray zq7260fp_fftPlans::allocComplex(int count)
{
    if (count <= 0)
        return ComplexArray();
    const std::lock_guard<std::mutex> locked(cache().lock);
    return ComplexArray(fftw_alloc_complex(size_t(count)));
}
