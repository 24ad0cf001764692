// The plans of FFTW's real-to-complex transform, one per size, made once and reused for the run.
// FFTW's planner keeps global state and is not thread-safe: every call that plans or destroys a
// plan goes through here, under one lock. Executing a plan on new arrays (fftw_execute_dft_r2c)
// is thread-safe, so spectra may be computed on several threads at once, each with arrays of its
// own from allocReal() and allocComplex(), which are aligned as the plans expect (to 64 bytes,
// as the planner's own arrays are) and taken without the planner's lock.
//
// A window that must not wait for the planner takes quickPlan(): an estimated plan at once, and
// the measured one made on a thread of its own for the calls after it.
#ifndef DATA_ZQ7260FP_FFTPLANS_H
#define DATA_ZQ7260FP_FFTPLANS_H

#include <fftw3.h>

#include <memory>

class zq7260fp_fftPlans
{
public:
    // A plan shared by whoever uses it: a plan dropped from the cache lives on while a spectrum
    // still holds it.
    using Plan = std::shared_ptr<fftw_plan_s>;

    struct FftwFree
    {
        void operator()(void *p) const;
    };
    using RealArray = std::unique_ptr<double[], FftwFree>;
    using ComplexArray = std::unique_ptr<fftw_complex[], FftwFree>;

    // The largest transform planned: 4 Mi points (the card delivers at most 16384 values).
    static constexpr int MaxSize = 1 << 22;
    // Sizes kept; the least recently used plan is dropped beyond it.
    static constexpr int MaxPlans = 32;

    // The plan of the transform of size real samples into size / 2 + 1 complex bins, out of
    // place; null when size is below 2 or above MaxSize or FFTW cannot plan it. Made with
    // planFlags() on the first call for a size and then taken from the cache.
    static Plan plan(int size);
    // FFTW_MEASURE: the planner times a few ways of the transform once per size and keeps the
    // fastest. The first spectrum of a new size pays for it (about 0.5 s for 16382 points, a
    // few ms for sizes of small factors); every later one runs the fast plan (16382 points in a
    // third of the time an estimated plan takes).
    static unsigned planFlags();

    // A plan of size without waiting for the planner to measure: the measured plan when it is
    // there; otherwise a plan of FFTW_ESTIMATE, made at once (a few ms) and kept, while the
    // measured plan is made on a thread of its own (one size after the other) for the calls
    // after it. *measured, when given, says which of the two it is. A call for another new size
    // while a measurement runs waits for the planner's lock until it ends. Null as plan() is.
    static Plan quickPlan(int size, bool *measured = nullptr);
    // The measured plan of size when it is ready; null while it is still made, when it was not
    // asked for, or while the planner is busy. Never waits.
    static Plan measuredIfReady(int size);
    // Waits until the measurements asked for by quickPlan() are made.
    static void waitMeasured();
    // How many plans the cache holds, and how many plans have been made in the run.
    static int cachedCount();
    static int plannedCount();

    // Arrays aligned to 64 bytes, as the plans expect; null when count is not positive or the
    // memory is not there.
    static RealArray allocReal(int count);
    static ComplexArray allocComplex(int count);
};

#endif // DATA_ZQ7260FP_FFTPLANS_H
